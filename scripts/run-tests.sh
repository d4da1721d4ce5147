#!/bin/sh
# Runs a build's whole test suite quietly: ctest's full output goes to
# BUILD/test.log; the terminal gets one line per failing test and a summary:
# "Tests: N passed, N failed" (", N skipped" when a test skipped itself),
# alone on its line as test runners end, then the time and the log's name.
# With SHOW_FAILURES=1 (CI sets it) each failing test's output follows its
# line, cut to its last 60 lines, so a CI log shows why without the log file.
# Further arguments go to ctest. Fails when a test fails.
#
#   scripts/run-tests.sh BUILD_DIR JOBS [ctest arguments...]
set -u
build=$1
jobs=$2
shift 2
log=$build/test.log
cd "$build" || exit 1
start=$(date +%s)
ctest --output-on-failure -j "$jobs" "$@" >test.log 2>&1
status=$?
seconds=$(( $(date +%s) - start ))

# ctest ends with "The following tests FAILED:" and a line per test:
# "	 12 - Suite.Name (Failed)".
failed=$(sed -n '/^The following tests FAILED:/,$p' test.log |
  sed -n 's/^[[:space:]]*[0-9][0-9]* - \(.*\)$/\1/p')
total=$(sed -n 's/.* tests failed out of \([0-9][0-9]*\)$/\1/p' test.log | tail -n 1)
# Tests that skipped themselves (a missing locale, a sanitized build): ctest
# names them under "The following tests did not run:".
skipped=$(sed -n '/^The following tests did not run:/,/^$/p' test.log | grep -c ' (Skipped)$')
count=0
[ -n "$failed" ] && count=$(printf '%s\n' "$failed" | wc -l)

# The summary; the passed count is only known when ctest ran to its end.
summary() {
  skip_part=
  [ "$skipped" -gt 0 ] && skip_part=", $skipped skipped"
  if [ -n "$total" ]; then
    echo "Tests: $((total - count - skipped)) passed, $count failed$skip_part"
  else
    echo "Tests: ? passed, $count failed$skip_part"
  fi
  echo "Ran in ${seconds}s; the whole output is in $log"
}
if [ -n "$failed" ]; then
  printf '%s\n' "$failed" | while IFS= read -r line; do
    echo "FAILED $line"
    if [ "${SHOW_FAILURES:-0}" = 1 ]; then
      name=${line% (*}
      # The test's output: from its result line to the next test's start
      # or result line.
      awk -v name="$name" '
        /^ *Start +[0-9]+: / || /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
          if (inside) exit
          if ($0 ~ /Test +#[0-9]+: / && index($0, ": " name " ") > 0) inside = 1
          next
        }
        /^[0-9]+% tests passed/ { if (inside) exit }
        inside' test.log | tail -n 60 | sed 's/^/    /'
    fi
  done
  summary
  exit 1
fi
if [ "$status" -ne 0 ] || [ "${total:-0}" -eq 0 ]; then
  # No test failed, yet ctest did (a bad argument...) or ran none.
  tail -n 20 test.log
  echo "ctest failed; the whole output is in $log"
  exit 1
fi
summary
