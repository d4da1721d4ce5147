#!/bin/sh
# Runs the fuzz targets of a sanitized build (scripts/sanitized-build.sh)
# for the given seconds each, one after the other: the seeds are made
# first (fuzz_seeds, from data/ and the build's game data, plus the hand-made
# ones of tests/fuzz/seeds/), the corpus each target grows is kept in
# BUILD/fuzz/<target>/corpus for the next run, and an input that crashes or
# fails a check is saved in BUILD/fuzz/<target>/ and shown.
# Usage: scripts/fuzz.sh build-directory seconds [target ...]
set -e
build=$1
seconds=$2
shift 2
cd "$(dirname "$0")/.."
if [ ! -x "$build/fuzz_seeds" ]; then
  echo "No fuzz targets in $build: they need clang++ (Debian's clang and libclang-rt-14-dev)." >&2
  exit 1
fi
# Absolute paths: the targets that read game files work in a temporary
# directory of their own.
build=$(cd "$build" && pwd)
work="$build/fuzz"
rm -rf "$work/seeds"
"$build/fuzz_seeds" "$work/seeds" . "$build/gamedata"

targets="$*"
[ -n "$targets" ] || targets=$(cd "$build" && ls *_fuzz)
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
status=0
for target in $targets; do
  target=${target%.cc}
  binary="$build/$target"
  if [ ! -x "$binary" ]; then
    echo "$target: no such fuzz target in $build" >&2
    status=1
    continue
  fi
  mkdir -p "$work/$target/corpus" "$work/seeds/$target"
  seed_dirs="$work/seeds/$target"
  [ -d "tests/fuzz/seeds/$target" ] && seed_dirs="$seed_dirs $(pwd)/tests/fuzz/seeds/$target"
  # -timeout: an input that runs for 20 s is a hang; -rss_limit_mb: one
  # that needs 2 GB is a fault of its own.
  if "$binary" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -max_len=65536 -artifact_prefix="$work/$target/" \
      "$work/$target/corpus" $seed_dirs > "$work/$target/log" 2>&1; then
    echo "$target: $(grep -o '#[0-9]*.*DONE.*' "$work/$target/log" | tail -1 | cut -c1-60)"
  else
    status=1
    echo "$target: FAILED (log: $work/$target/log)"
    grep -E -A12 'ERROR|fuzz check failed|Test unit written' "$work/$target/log" | head -40
  fi
done
exit $status
