#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The icons kept in the tree (data/icons, installed as they are, and linked into the Windows program)
# are what the game's picture draws today, byte for byte: drawn again into a scratch folder, each is
# the same file.
# usage: check_icons_drawn.sh ICON_TOOL ICON_DIR SIZE...
set -euo pipefail
tool=$1
kept=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen "$tool" "$work" "$@"
differ=()
for file in "$work"/*; do
    cmp -s "$file" "$kept/$(basename "$file")" || differ+=("$(basename "$file")")
done
drawn=$(ls "$work" | sort | tr '\n' ' ')
in_tree=$(ls "$kept" | sort | tr '\n' ' ')
[ "$drawn" = "$in_tree" ] || differ+=("(the tree has: $in_tree; the picture draws: $drawn)")
if [ ${#differ[@]} -ne 0 ]; then
    echo "FAIL: the kept icons are not what window/tileroots.xpm draws: ${differ[*]}"
    echo "redraw them with: cmake --build build --target icons"
    exit 1
fi
echo "the $(wc -w <<< "$drawn") icon files in the tree are what the picture draws"
