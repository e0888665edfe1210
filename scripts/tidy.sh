#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy over every source file of src/
# (orvctl's src/cli included) and sim/, on a compilation database of its own in
# ./build-tidy (clang). Ends with status 1 on any finding, listing them.
set -euo pipefail
cd "$(dirname "$0")/.."
ORV_WITH_TIDY=1 scripts/deps.sh
jobs=${ORV_JOBS:-$(nproc)}
cmake -S . -B build-tidy -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORV_BUILD_BENCH=OFF > build-tidy.log
# The sources include what moc and uic generate: only those are built.
mapfile -t generated < <(cmake --build build-tidy --target help | sed -n 's/^\.\.\. \(.*_autogen\)$/\1/p' | grep -v '^tst_')
cmake --build build-tidy -j"$jobs" --target "${generated[@]}" >> build-tidy.log
report=build-tidy/findings.txt
git ls-files 'src/*.cpp' 'sim/*.cpp' | xargs -P"$jobs" -n4 clang-tidy -p build-tidy --quiet > "$report" 2> build-tidy/stderr.txt || true
if grep -q -E '(warning|error):' "$report"; then
  grep -E '(warning|error):' "$report" | sort -u
  echo "clang-tidy: $(grep -c -E '(warning|error):' "$report") findings (details in $report)"
  exit 1
fi
echo "clang-tidy: no findings in $(git ls-files 'src/*.cpp' 'sim/*.cpp' | wc -l) files"
