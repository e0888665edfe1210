#!/usr/bin/env bash
# CPU cost of an idle main window and of a wait on a silent reader.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target bench_idle_cpu >/dev/null
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} build/bench_idle_cpu "${1:-10}"
