#!/usr/bin/env bash
# An access list download of 200 records through a serial server (ser2net
# serving the simulated reader's pseudo-terminal, the program on rfc2217://)
# against the same download on the pseudo-terminal itself, in one run, at
# 19200 baud with the paced simulated reader: both walls and their ratio
# (target <= 1.02). Takes about two minutes per network mode.
#   bench/run_serial_server.sh [--mode off|on|both] [--server N]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake --build "$BUILD_DIR" --target bench_transfer >/dev/null
"$BUILD_DIR"/bench_transfer --server 200 "$@"
