#!/bin/sh
# `make check`: builds the whole project and its tests with AddressSanitizer
# and UndefinedBehaviorSanitizer into their own build directory, runs the
# whole test suite under them with every report fatal, then runs each fuzz
# target for a few seconds.
# Usage: scripts/check.sh [build directory] [jobs] [seconds per fuzz target]
set -e
build=${1:-build-check}
jobs=${2:-$(nproc)}
seconds=${3:-5}
cd "$(dirname "$0")/.."

scripts/sanitized-build.sh "$build" "$jobs"

# halt_on_error: the first UBSan report ends the program with a failure,
# so a test that hits undefined behaviour fails.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# The end-to-end tests start the sanitized game with libfaketime in
# LD_PRELOAD. With g++ the ASan runtime is a shared library, and it refuses
# to start behind a preloaded one ("ASan runtime does not come first in
# initial library list") unless verify_asan_link_order=0; libfaketime only
# wraps the clock calls, so ASan's own interceptors stay intact. clang links
# the runtime into the program, where the order does not matter.
# allocator_release_to_os_interval_ms=-1: ASan's allocator reads the
# monotonic clock while it holds its own lock when it first fills a size
# class; behind libfaketime that read goes through dlsym, which allocates,
# and the program hangs at its first screen (whether it happens depends on
# the binary's layout). Without releases to the system it never reads it.
export ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:abort_on_error=0:strict_string_checks=1:allocator_release_to_os_interval_ms=-1
# Sanitized code starts and runs several times slower: the end-to-end
# harness multiplies the limits of its waits by this, and ctest's own limit
# is far longer, so a loaded machine does not fail the suite on a clock.
export ZELVINA_TEST_WAIT_SCALE=4
scripts/run-tests.sh "$build" "$jobs" --timeout 600

scripts/fuzz.sh "$build" "$seconds"
