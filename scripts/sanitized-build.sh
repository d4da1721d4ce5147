#!/bin/sh
# Configures and builds the sanitized build of `make check` and `make fuzz`:
# clang++ with AddressSanitizer, UBSan and libFuzzer's instrumentation
# (the fuzz targets need clang; with g++ only the tests are sanitized).
# Usage: scripts/sanitized-build.sh build-directory jobs
set -e
build=$1
jobs=$2
compiler=clang++
command -v clang++ >/dev/null 2>&1 || compiler=g++
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER="$compiler" -DZELVINA_SANITIZE=ON \
  -DZELVINA_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
scripts/quiet-build.sh "$build" "$jobs"
