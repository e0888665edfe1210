#!/usr/bin/env bash
# Runs the whole suite many times on two busy CPUs: the smallest machine the
# README allows, with other work competing for it. It builds first (the plain
# build, or with --sanitize the sanitizer build), then runs ctest -j2 RUNS
# times (10 by default) pinned to two CPUs with taskset, while a busy loop on
# each of those CPUs takes its share of them. One line per run, then the count
# of failed runs; the exit status is 1 when any run failed. The log of each run
# is kept in the build folder under stress/.
#
#   scripts/stress-test.sh [--sanitize] [RUNS]
#
# ORV_STRESS_CPUS names the two CPUs (e.g. 4,5; by default the first two this
# script may use); ORV_JOBS sets the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: scripts/stress-test.sh [--sanitize] [RUNS]" >&2; exit 2; }
sanitize=0
runs=10
for arg in "$@"; do
  case "$arg" in
    --sanitize) sanitize=1 ;;
    ''|*[!0-9]*) usage ;;
    *) runs=$arg ;;
  esac
done
[ "$runs" -ge 1 ] || usage

# The two CPUs: the first two of this process's affinity list, unless named.
if [ -n "${ORV_STRESS_CPUS:-}" ]; then
  cpus=$ORV_STRESS_CPUS
else
  allowed=$(taskset -pc $$ | sed 's/.*: //')
  expanded=()
  IFS=, read -ra parts <<<"$allowed"
  for part in "${parts[@]}"; do
    if [[ $part == *-* ]]; then
      for ((c = ${part%-*}; c <= ${part#*-}; c++)); do expanded+=("$c"); done
    else
      expanded+=("$part")
    fi
  done
  [ ${#expanded[@]} -ge 2 ] || { echo "stress test: needs two CPUs, has ${#expanded[@]}" >&2; exit 1; }
  cpus="${expanded[0]},${expanded[1]}"
fi

build=scripts/build.sh
dir=build
if [ "$sanitize" = 1 ]; then
  build=scripts/build-sanitize.sh
  dir=build-asan
fi
logs="$dir/stress"
mkdir -p "$logs"
echo "stress test: building with $build (log: $logs/build.log)"
"$build" >"$logs/build.log" 2>&1 || { tail -30 "$logs/build.log"; echo "stress test: the build failed" >&2; exit 1; }
if [ "$sanitize" = 1 ]; then source scripts/sanitizer-env.sh; fi

# One busy loop per CPU, at the suite's own priority, for as long as the script
# runs.
hogs=()
stop_hogs() {
  for pid in "${hogs[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap stop_hogs EXIT
trap 'exit 130' INT TERM
IFS=, read -ra hog_cpus <<<"$cpus"
for c in "${hog_cpus[@]}"; do
  taskset -c "$c" bash -c 'while :; do :; done' &
  hogs+=($!)
done

echo "stress test: $runs runs of the suite in $dir on CPUs $cpus (ctest -j2), each CPU also busy with a loop of its own"
failed=0
for ((i = 1; i <= runs; i++)); do
  log="$logs/run-$i.log"
  start=$SECONDS
  if taskset -c "$cpus" ctest --test-dir "$dir" --output-on-failure -j2 >"$log" 2>&1; then
    echo "run $i/$runs: passed in $((SECONDS - start)) s"
  else
    failed=$((failed + 1))
    names=$(sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) .*/\1/p' "$log" | tr '\n' ' ')
    echo "run $i/$runs: FAILED in $((SECONDS - start)) s: ${names:-see the log} ($log)"
  fi
done
echo "stress test: $failed of $runs runs failed"
[ "$failed" -eq 0 ]
