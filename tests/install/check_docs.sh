#!/usr/bin/env bash
# The simulated reader's options as its users read about them: every option
# `orv-sim --help` lists is described in orv-sim(1), and every --sim- option
# that `orv --help` lists is in the README; every option and command that
# `orvctl --help` and `orvctl COMMAND --help` list is in orvctl(1).
#
#   check_docs.sh SOURCE_DIR ORV_SIM ORV [ORVCTL]
set -euo pipefail
src=$1 sim=$2 orv=$3 ctl=${4:-}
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
if [ -n "$ctl" ]; then
  page="$src/packaging/man/orvctl.1"
  # The commands: the lines of the help's command list, two words at most.
  commands=$("$ctl" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z]\+\( [a-z]\+\)\?\) .*/\1/p' | sed 's/ [A-Z].*//')
  [ -n "$commands" ] || { echo "orvctl --help lists no command"; fail=1; }
  while read -r command; do
    [ -n "$command" ] || continue
    grep -qE "^\.(B|BR|BI) \"?${command// /\\s}" "$page" ||
      grep -qF -- ".B $command" "$page" || grep -qF -- ".BR \"$command" "$page" ||
      grep -qF -- ".BI \"$command" "$page" ||
      { echo "orvctl(1) does not describe the command $command"; fail=1; }
    # shellcheck disable=SC2086
    while read -r option; do
      escaped=${option//-/\\-}
      grep -qF -- "$escaped" "$page" || { echo "orvctl(1) does not describe $option (orvctl $command)"; fail=1; }
    done < <("$ctl" $command --help | options)
  done <<<"$commands"
fi
[ "$fail" = 0 ] && echo "every option of orv-sim is in orv-sim(1), every --sim- option in the README, every option of orvctl in orvctl(1)"
exit "$fail"
