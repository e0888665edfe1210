#!/usr/bin/env bash
# Builds, then starts the program with a simulated reader on port 1.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec build/orv --simulate "$@"
