#!/bin/sh
# Builds a configured build directory with the compiler's chatter kept in
# BUILD/build.log: on success one line, on failure the errors in full
# without the progress lines around them. Further arguments name targets.
#
#   scripts/quiet-build.sh BUILD_DIR JOBS [targets...]
set -u
build=$1
jobs=$2
shift 2
log=$build/build.log
targets=
[ $# -gt 0 ] && targets="--target $*"
echo "Building in $build ..."
# shellcheck disable=SC2086
if ! cmake --build "$build" -j "$jobs" $targets >"$log" 2>&1; then
  grep -v -e '^\[ *[0-9]*%\]' -e 'Entering directory' -e 'Leaving directory' \
    -e '^Consolidate compiler generated dependencies' "$log" >&2
  echo "The build failed; its whole output is in $log." >&2
  exit 1
fi
