#!/usr/bin/env bash
# Access list download and upload and the log upload (1,000 records each), and
# with --sched 99 a full schedule file, at 19200 baud through a pseudo-terminal,
# in both network modes: wall time against the protocol floor and CPU per wall
# second, and how late a 100 ms timer ticks during each download.
# Takes about sixteen minutes (about three more with --sched 99).
#   bench/run_transfer.sh [--mode off|on|both] [--down N] [--up N] [--log N] [--sched LINES]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake --build "$BUILD_DIR" --target bench_transfer >/dev/null
"$BUILD_DIR"/bench_transfer "$@"
