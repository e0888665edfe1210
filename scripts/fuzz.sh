#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) into ./build-fuzz and runs each for SECONDS
# (default 30) on its seed corpus in fuzz/corpus/<target>. A crash, a sanitizer
# report or a broken rule fails the run and leaves the input that caused it in
# build-fuzz/findings/<target>/.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_accesslist fuzz_accesscsv fuzz_reply fuzz_schedule fuzz_profile fuzz_rfc2217 fuzz_telnet fuzz_netbuffer fuzz_netaddress fuzz_site)
jobs="${ORV_JOBS:-$(nproc)}"

ORV_WITH_CLANG=1 scripts/deps.sh
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DORV_FUZZ=ON -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCH=OFF
cmake --build build-fuzz -j"$jobs" --target "${targets[@]}"
source scripts/sanitizer-env.sh

for t in "${targets[@]}"; do
  # New inputs go to a scratch folder, so the corpus in the repository stays
  # the small seed set it is.
  work="build-fuzz/corpus/$t"
  findings="build-fuzz/findings/$t"
  mkdir -p "$work" "$findings"
  echo "== $t: ${seconds}s"
  build-fuzz/"$t" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$findings/" "$work" "fuzz/corpus/$t"
done
