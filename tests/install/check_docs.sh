#!/usr/bin/env bash
# The simulated reader's options as its users read about them: every option
# `orv-sim --help` lists is described in orv-sim(1), and every --sim- option
# that `orv --help` lists is in the README.
#
#   check_docs.sh SOURCE_DIR ORV_SIM ORV
set -euo pipefail
src=$1 sim=$2 orv=$3
fail=0
options() { sed -n 's/^  *\(--[a-z][a-z0-9-]*\).*/\1/p' | grep -v -x -e --help -e --version | sort -u; }

while read -r option; do
  escaped=${option//-/\\-}
  grep -qF -- "$escaped" "$src/packaging/man/orv-sim.1" ||
    { echo "orv-sim(1) does not describe $option"; fail=1; }
done < <("$sim" --help | options)

sim_options=$(QT_QPA_PLATFORM=offscreen "$orv" --help | options | grep '^--sim-' || true)
[ -n "$sim_options" ] || { echo "orv --help lists no --sim- option"; fail=1; }
while read -r option; do
  [ -n "$option" ] || continue
  grep -qF -- "\`$option" "$src/README.md" || { echo "the README does not describe $option"; fail=1; }
done <<<"$sim_options"
[ "$fail" = 0 ] && echo "every option of orv-sim is in orv-sim(1), every --sim- option in the README"
exit "$fail"
