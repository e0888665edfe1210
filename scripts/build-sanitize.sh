#!/usr/bin/env bash
# Installs what is missing (clang among it), then configures and builds the
# tests with AddressSanitizer and UndefinedBehaviorSanitizer into ./build-asan.
set -euo pipefail
cd "$(dirname "$0")/.."
ORV_WITH_CLANG=1 scripts/deps.sh
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DORV_SANITIZE=address,undefined -DORV_BUILD_BENCH=OFF
cmake --build build-asan -j"${ORV_JOBS:-$(nproc)}"
