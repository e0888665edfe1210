#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh), installs it on this machine
# with apt-get, runs the installed programs, removes the package again and
# checks that none of its files is left behind.
#
# It installs system-wide, so it is not part of ctest (whose tests run side by
# side and as any user): .ci/run calls it after the tests. It needs root or sudo
# without a password, and skips, saying why, without them. It leaves alone a
# machine where the package is installed already (it would replace and then
# remove someone's installation), and runs one at a time (a lock file).
set -euo pipefail
cd "$(dirname "$0")/.."

skip() { echo "package test skipped: $*"; exit 0; }
fail() { echo "package test FAILED: $*" >&2; exit 1; }

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2>/dev/null || skip "it installs a package, which needs root or sudo without a password"
  sudo="sudo -n"
fi
exec 9>"${TMPDIR:-/tmp}/orv-package-test.lock"
flock 9
installed() { dpkg-query -W -f='${Status}' orv 2>/dev/null | grep -q "install ok installed"; }
installed && skip "the package orv is installed on this machine already; remove it to run this test"

scripts/package.sh
debs=(build-package/orv_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one package in build-package, found ${#debs[@]}"
deb=$PWD/${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt6core6 libqt6widgets6 libqt6serialport6; do
  grep -q "\b$lib\b" <<<"$depends" || fail "the package does not depend on $lib: $depends"
done

# The package's paths, and which of them exist before it is installed (the
# shared folders such as /usr/bin): those must still be there afterwards, all
# others gone.
mapfile -t paths < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' | grep -v '^\.\?$')
before=()
for p in "${paths[@]}"; do [ -e "$p" ] && before+=("$p"); done

apt=(env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300)
cleanup() { if installed; then $sudo "${apt[@]}" purge orv >/dev/null || true; fi; }
trap cleanup EXIT
$sudo "${apt[@]}" install "$deb"
installed || fail "apt-get did not install the package"

# What dpkg lists as installed is what the package holds.
diff -u <(printf '%s\n' "${paths[@]}" | sort) <(dpkg -L orv | grep -v '^/\.$' | sort) ||
  fail "dpkg -L orv differs from the package's contents (- package, + dpkg)"
[ "$(/usr/bin/orv --version)" = "ORV $version" ] || fail "/usr/bin/orv --version does not print ORV $version"
/usr/bin/orv-sim --help >/dev/null || fail "/usr/bin/orv-sim --help fails"
if [ -e /usr/bin/orvctl ]; then
  /usr/bin/orvctl --help >/dev/null || fail "/usr/bin/orvctl --help fails"
fi
[ "$(man -w orv)" = /usr/share/man/man1/orv.1.gz ] || fail "man does not find orv(1)"

$sudo "${apt[@]}" purge orv
! installed || fail "apt-get did not remove the package"
left=()
for p in "${paths[@]}"; do
  [ -e "$p" ] || continue
  printf '%s\n' "${before[@]}" | grep -qxF -- "$p" || left+=("$p")
done
[ ${#left[@]} -eq 0 ] || fail "left behind after removal: ${left[*]}"
for p in "${before[@]}"; do [ -e "$p" ] || fail "the removal took $p, which was there before"; done
echo "package test: orv $version installed, ran and removed (${#paths[@]} paths checked)"
