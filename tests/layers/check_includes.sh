#!/bin/bash
# Runs the include check on a scratch source tree: a tree whose includes stand
# on the floors passes, one include per broken rule fails with its line.
# Usage: check_includes.sh CMAKE CHECK_SCRIPT
set -u
cmake=$1
script=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail=0

mkdir -p "$dir"/src/{text,disk,link,widgets,files/ui,config/ui,transfer/ui,mainwin,app,cli}
put() { printf '%s\n' "${@:2}" > "$dir/src/$1"; }
put text/t.h '#pragma once'
put disk/d.h '#pragma once' '#include "text/t.h"'
put link/l.h '#pragma once' '#include "disk/d.h"'
put widgets/k.h '#pragma once' '#include "link/l.h"' '#include <QWidget>'
put files/f.h '#pragma once' '#include "link/l.h"'
put files/ui/editor.h '#pragma once' '#include "widgets/k.h"'
put config/c.h '#pragma once' '#include "files/f.h"'
put config/ui/screen.h '#pragma once' '#include "config/c.h"' '#include "widgets/k.h"'
put transfer/x.h '#pragma once' '#include "files/f.h"'
put transfer/ui/util.cpp '#include "files/ui/editor.h"' '#include "transfer/x.h"'
put mainwin/w.h '#pragma once' '#include "config/ui/screen.h"'
put app/main.cpp '#include "mainwin/w.h"' '#include "simline.h"'
put cli/r.cpp '#include "config/c.h"' '#include "transfer/x.h"'

core="$dir/src/text/t.h;$dir/src/disk/d.h;$dir/src/link/l.h;$dir/src/files/f.h;$dir/src/config/c.h"
core="$core;$dir/src/transfer/x.h;$dir/src/cli/r.cpp"
ui="$dir/src/widgets/k.h;$dir/src/files/ui/editor.h;$dir/src/config/ui/screen.h;$dir/src/transfer/ui/util.cpp"
ui="$ui;$dir/src/mainwin/w.h;$dir/src/app/main.cpp"
cat > "$dir/lists.cmake" <<LISTS
set(CORE_SOURCES "$core")
set(UI_SOURCES "$ui")
set(FLOORS "text disk link;widgets;files config transfer;mainwin;app")
set(ON_THE_CORE "cli")
set(UI_FOLDERS "widgets;mainwin;app")
LISTS
check() {
    rm -f "$dir/stamp"
    "$cmake" -DLISTS="$dir/lists.cmake" -DROOT="$dir/src" -DTOP="$dir" -DSTAMP="$dir/stamp" -P "$script" \
        > "$dir/out" 2>&1
}

if ! check || [ ! -f "$dir/stamp" ]; then
    echo "FAIL: a tree on its floors was refused:"; cat "$dir/out"; fail=1
fi

# One include that breaks each rule.
put disk/d.h '#pragma once' '#include "link/l.h"'
put link/l.h '#pragma once' '#include "widgets/k.h"'
put files/ui/editor.h '#pragma once' '#include "transfer/x.h"'
put config/c.h '#pragma once' '#include "config/ui/screen.h"'
put transfer/x.h '#pragma once' '#include <QtWidgets/QLabel>'
put widgets/k.h '#pragma once' '#include "ui/k.h"'
put cli/r.cpp '#include "mainwin/w.h"'
put app/main.cpp '#include "cli/r.h"'
# A header below a ui folder that no target lists yet is still a UI header.
put files/f.h '#pragma once' '#include "files/ui/new.h"'
# A core source kept in a ui folder, a UI source kept outside one.
put config/ui/core.cpp '#include "config/c.h"'
put transfer/screen.cpp '#include "transfer/x.h"'
core="$core;$dir/src/config/ui/core.cpp"
ui="$ui;$dir/src/transfer/screen.cpp"
cat > "$dir/lists.cmake" <<LISTS
set(CORE_SOURCES "$core")
set(UI_SOURCES "$ui")
set(FLOORS "text disk link;widgets;files config transfer;mainwin;app")
set(ON_THE_CORE "cli")
set(UI_FOLDERS "widgets;mainwin;app")
LISTS
if check || [ -f "$dir/stamp" ]; then
    echo "FAIL: a tree that breaks its floors passed"; fail=1
fi
ladder='text disk link → widgets → files config transfer → mainwin → app, and cli on the core alone'
expected=(
    "Includes that break the layers:"
    "src/disk/d.h includes link/l.h: disk may not include link, named after it on its floor (text disk link): a folder includes only those named before it, so that no two folders include each other"
    "src/link/l.h includes widgets/k.h: link may not include widgets, a higher floor (no include climbs a floor: $ladder)"
    "src/config/c.h includes the UI header config/ui/screen.h: the core and orvctl include no UI header"
    "src/transfer/x.h includes a widget header (#include <QtWidgets/QLabel>): the core and orvctl include no UI header"
    "src/cli/r.cpp includes the UI header mainwin/w.h: the core and orvctl include no UI header"
    "src/widgets/k.h includes ui/k.h: ui stands on no floor (the floors are listed in src/CMakeLists.txt)"
    "src/files/ui/editor.h includes transfer/x.h: files may not include transfer, named after it on its floor (files config transfer): a folder includes only those named before it, so that no two folders include each other"
    "src/app/main.cpp includes cli/r.h: app may not include cli, a higher floor (no include climbs a floor: $ladder)"
    "src/files/f.h includes the UI header files/ui/new.h: the core and orvctl include no UI header"
    "src/config/ui/core.cpp: a core source in a folder of the user interface (core files stand outside ui/)"
    "src/transfer/screen.cpp: a UI source outside the user interface's folders (a feature keeps its screens in its ui/)"
)
for line in "${expected[@]}"; do
    if ! grep -qxF "  $line" "$dir/out" && ! grep -qxF "    $line" "$dir/out"; then
        echo "FAIL: missing: $line"; fail=1
    fi
done
lines=$(grep -c '^    src/' "$dir/out")
if [ "$lines" != $((${#expected[@]} - 1)) ]; then
    echo "FAIL: $lines refusals, expected $((${#expected[@]} - 1))"; fail=1
fi
[ $fail = 0 ] || { echo "--- the check said:"; cat "$dir/out"; }
exit $fail
