#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer (clang)
# into ./build-asan and runs all of them there. The first report ends its test
# program, so any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
ORV_WITH_CLANG=1 scripts/deps.sh
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DORV_SANITIZE=address,undefined -DORV_BUILD_BENCH=OFF
cmake --build build-asan -j"${ORV_JOBS:-$(nproc)}"
source scripts/sanitizer-env.sh
ctest --test-dir build-asan --output-on-failure -j"${ORV_JOBS:-$(nproc)}"
