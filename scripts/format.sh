#!/usr/bin/env bash
# Formats every C++ file the repository tracks with the project's .clang-format
# (clang-format 14, Debian 12's). With --check it changes nothing and ends
# with status 1 when a file strays from the house style, naming the files.
set -euo pipefail
cd "$(dirname "$0")/.."
ORV_WITH_FORMAT=1 scripts/deps.sh
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --check ]; then
  strays=()
  for f in "${files[@]}"; do
    clang-format --style=file "$f" | cmp -s - "$f" || strays+=("$f")
  done
  if [ ${#strays[@]} -gt 0 ]; then
    printf '  %s\n' "${strays[@]}"
    echo "clang-format: ${#strays[@]} files stray from .clang-format (scripts/format.sh formats them)"
    exit 1
  fi
  echo "clang-format: ${#files[@]} files in the house style"
  exit 0
fi
clang-format --style=file -i "${files[@]}"
