#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The house's shape, as its includes draw it: the rules (game/) include nothing of the window, the
# sounds or Qt; the sounds (sound/) nothing of the window; and in the window (window/) no two files
# depend on each other, even through others (a file and its header are one room); the window's parts
# (its controls, the choice of what to practise, the narrator...) lie beneath the window class: none
# includes it; and no header that programs built with Qt include shows X11's.
# usage: check_include_graph.sh SOURCE_DIR
set -euo pipefail
cd "$1"
fail() { echo "FAIL: $*"; exit 1; }

up=$(grep -n -E '#include [<"](window/|sound/|Q)' game/*.h game/*.cpp || true)
[ -z "$up" ] || fail "the rules include the window, the sounds or Qt:"$'\n'"$up"
up=$(grep -n -E '#include "window/' sound/*.h sound/*.cpp || true)
[ -z "$up" ] || fail "the sounds include the window:"$'\n'"$up"
# X11's macros upset Qt's headers: a header that programs built with Qt include shows nothing of X11.
up=$(grep -n -E '#include [<"]X11/' harness/keyboard.h benchmarks/*.h window/*.h || true)
[ -z "$up" ] || fail "a header that Qt programs include includes X11:"$'\n'"$up"

# One edge "room includer" per include between two rooms of window/; tsort finds any circle.
edges=$(for f in window/*.h window/*.cpp; do
            room=$(basename "${f%.*}")
            sed -n 's|^#include "window/\([a-z0-9_]*\)\.h"|\1|p' "$f" | while read -r other; do
                [ "$other" = "$room" ] || echo "$other $room"
            done
        done | sort -u)
[ -n "$edges" ] || fail "no include found between the window's files: the check reads nothing"
if ! order=$(tsort <<< "$edges" 2>&1); then
    fail "files of window/ depend on each other: $(grep 'tsort:' <<< "$order" | tr '\n' ' ')"
fi
above=$(grep -l '#include "window/tform1.h"' window/*.h window/*.cpp | grep -v '^window/tform1\.' || true)
[ -z "$above" ] || fail "parts of the window include the window class, which should hold them:"$'\n'"$above"
echo "the window's rooms, lowest first: $(tr '\n' ' ' <<< "$order")"
echo "game/ and sound/ look no higher; window/ has $(wc -l <<< "$edges") includes between its files and no circle"
