#!/usr/bin/env bash
# Installs the build into a scratch folder as the package does (prefix /usr) and
# checks what lands there: exactly the expected files; a desktop entry, AppStream
# metadata and manual pages that their own validators pass without a remark; an
# icon of the size its folder names; programs that run from there.
#
#   check_install.sh BUILD_DIR APP_ID VERSION WITH_ORVCTL(0|1)
set -euo pipefail
build=$1 id=$2 version=$3 with_orvctl=$4

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in desktop-file-validate appstreamcli man groff readelf; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh installs it)"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
usr=$root/usr

programs=(orv orv-sim)
[ "$with_orvctl" = 1 ] && programs+=(orvctl)
expected=(
  "share/applications/$id.desktop"
  "share/metainfo/$id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$id.svg"
  "share/icons/hicolor/256x256/apps/$id.png"
)
for p in "${programs[@]}"; do
  expected+=("bin/$p" "share/man/man1/$p.1.gz")
done
[ "$with_orvctl" = 1 ] && expected+=("lib/systemd/user/orv-collect.service" "lib/systemd/user/orv-collect.timer")
# Everything installed is a regular file under /usr, and nothing else comes along.
diff -u <(printf '%s\n' "${expected[@]}" | sort) \
        <(cd "$usr" && find . ! -type d | sed 's|^\./||' | sort) ||
  fail "installed files differ from the expected list (- expected, + installed)"
[ "$(find "$root" -mindepth 1 -maxdepth 1)" = "$usr" ] || fail "files installed outside /usr"

# The programs run from where they are installed, with no path of the build in them.
for p in "${programs[@]}"; do
  [ -x "$usr/bin/$p" ] || fail "$p is not executable"
  ! readelf -d "$usr/bin/$p" | grep -qE 'RPATH|RUNPATH' || fail "$p keeps a library search path"
done
[ "$("$usr/bin/orv" --version)" = "ORV $version" ] || fail "orv --version does not print ORV $version"
[ "$("$usr/bin/orv-sim" --version)" = "orv-sim $version" ] || fail "orv-sim --version does not print orv-sim $version"
"$usr/bin/orv-sim" --help | grep -q -- '--dump-records' || fail "orv-sim --help lists no options"
if [ "$with_orvctl" = 1 ]; then
  "$usr/bin/orvctl" --help >/dev/null || fail "orvctl --help fails"
fi

# The desktop entry: valid without a remark, starting a program and naming an
# icon that are installed.
desktop=$usr/share/applications/$id.desktop
out=$(desktop-file-validate --no-hints "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Name)" = "ORV Reader Utility" ] || fail "the desktop entry's Name is '$(key Name)'"
[ "$(key Categories)" = "Utility;Development;" ] || fail "the desktop entry's Categories are '$(key Categories)'"
[ -x "$usr/bin/$(key Exec | cut -d' ' -f1)" ] || fail "the desktop entry starts '$(key Exec)', which is not installed"
[ "$(key Icon)" = "$id" ] || fail "the desktop entry's icon is '$(key Icon)', not $id"

# The metainfo file alone and with the tree it describes (its desktop entry).
for check in "validate --no-net $usr/share/metainfo/$id.metainfo.xml" "validate-tree --no-net $root"; do
  # shellcheck disable=SC2086
  out=$(appstreamcli $check 2>&1) || fail "appstreamcli $check: $out"
  ! grep -qE '^[EWI]:' <<<"$out" || fail "appstreamcli $check: $out"
done

# The 256 px icon is 256 by 256 (the PNG header's width and height).
png=$usr/share/icons/hicolor/256x256/apps/$id.png
[ "$(od -An -tx1 -N8 "$png" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
[ "$(od -An -tu4 --endian=big -j16 -N8 "$png" | tr -s ' ')" = " 256 256" ] || fail "$png is not 256 by 256"

# The manual pages, every one the build makes (orvctl's too) and those
# installed: groff and man find nothing to warn about, and each names its
# program and the version.
for page in "$build"/packaging/man/*.1.gz "$usr"/share/man/man1/*.1.gz; do
  name=$(basename "$page" .1.gz)
  out=$(zcat "$page" | groff -man -ww -z 2>&1) || fail "groff on $page: $out"
  [ -z "$out" ] || fail "groff on $page: $out"
  text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>"$root/man.err") || fail "man -l $page fails"
  [ ! -s "$root/man.err" ] || fail "man -l $page: $(cat "$root/man.err")"
  grep -qE "^ *$name +- " <<<"$text" || fail "$page has no NAME line for $name"
  grep -q "ORV $version" <<<"$text" || fail "$page does not show the version $version"
done
echo "installed tree checked: ${#expected[@]} files"
