#!/usr/bin/env bash
# Installs what building and testing need on Debian 12, when it is missing.
set -euo pipefail
pkgs=(cmake g++ make qt6-base-dev qt6-serialport-dev libgl-dev)
# The printing tests read the PDFs they print with pdftotext and pdffonts.
pkgs+=(poppler-utils)
# Installing and packaging: the icon's PNG is drawn with rsvg-convert; the
# installed tree is checked with desktop-file-validate, appstreamcli, man and
# groff; the Debian package's dependencies are found by dpkg-shlibdeps.
pkgs+=(librsvg2-bin desktop-file-utils appstream man-db groff-base dpkg-dev)
# The serial server tests serve the simulated reader through ser2net.
pkgs+=(ser2net)
# The remote line tests put a delaying proxy (a Python script) in front of it.
pkgs+=(python3)
# The scheduled collection's user units are checked with systemd-analyze verify.
pkgs+=(systemd)
[ "${ORV_WITH_XVFB:-0}" = 1 ] && pkgs+=(xvfb xauth)
# The sanitizer and fuzz builds: clang, its sanitizer and libFuzzer runtimes, and
# the symbolizer that puts file names and lines into their reports.
[ "${ORV_WITH_CLANG:-0}" = 1 ] && pkgs+=(clang libclang-rt-14-dev llvm)
# The static checks of scripts/tidy.sh.
[ "${ORV_WITH_TIDY:-0}" = 1 ] && pkgs+=(clang clang-tidy)
# The house style of scripts/format.sh.
[ "${ORV_WITH_FORMAT:-0}" = 1 ] && pkgs+=(clang-format)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi
