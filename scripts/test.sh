#!/usr/bin/env bash
# Configures, builds and runs every test (ctest). The exit code is ctest's.
#
#   bash scripts/test.sh            (after bash scripts/setup.sh)
#
# SITECLIENT_BUILD_DIR chooses another build folder (default: build); CTEST_PARALLEL_LEVEL runs
# tests in parallel.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
BUILD_DIR="${SITECLIENT_BUILD_DIR:-build}"

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR"
cd "$BUILD_DIR"
exec ctest --output-on-failure
