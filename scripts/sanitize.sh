#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer (clang)
# into ./build-asan and runs all of them there. The first report ends its test
# program, so any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-sanitize.sh
source scripts/sanitizer-env.sh
ctest --test-dir build-asan --output-on-failure -j"${ORV_JOBS:-$(nproc)}"
