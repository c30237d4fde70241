#!/usr/bin/env bash
# Configures, builds and runs every test (ctest). The exit code is ctest's.
#
#   bash scripts/test.sh              (after bash scripts/setup.sh)
#   bash scripts/test.sh --sanitize   the whole suite under AddressSanitizer and UBSan, in its own
#                                     build folder (build-sanitize); leaks of system libraries
#                                     that we cannot fix are listed in tests/sanitizer/lsan.supp
#
# SITECLIENT_BUILD_DIR chooses another build folder; CTEST_PARALLEL_LEVEL runs tests in parallel.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
SANITIZE=0
[ "${1:-}" = "--sanitize" ] && SANITIZE=1

if [ "$SANITIZE" = 1 ]; then
  BUILD_DIR="${SITECLIENT_BUILD_DIR:-build-sanitize}"
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSITECLIENT_SANITIZE=ON \
    -DSITECLIENT_BENCH=OFF
  # Full stacks on allocation, so that a leak is matched by the library that made it.
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0"
  export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$PWD/tests/sanitizer/ubsan.supp"
else
  BUILD_DIR="${SITECLIENT_BUILD_DIR:-build}"
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD_DIR"
cd "$BUILD_DIR"
exec ctest --output-on-failure
