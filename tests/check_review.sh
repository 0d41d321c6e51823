#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The review of a lost game and its practice round, played by sight with the real program in a real X
# window, as a player who reads the window: each brick read by OCR and landed beside its square, ten
# times; the review then read, which must list each number missed, once; "Revoir ces carrés" pressed;
# each brick of the round read, which must be one of those, and landed on its square; at the last,
# the window must say "Bravo !". The fall is by the key, so that each brick waits while it is read.
#
# usage: check_review.sh X11_SESSION PROGRAM SOURCE_DIR
# x11_session hands the session to this same script (REVIEW_SCRATCH set), which then writes the steps.
set -euo pipefail

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
source "$(dirname "$0")/driven_by.sh"

if [ -z "${REVIEW_SCRATCH:-}" ]; then
    [ $# -eq 3 ] || { echo "usage: $0 X11_SESSION PROGRAM SOURCE_DIR" >&2; exit 2; }
    need_sight_tools
    REVIEW_SCRATCH=$(mktemp -d)
    # TILEROOTS_KEEP_SCRATCH=1 keeps the pictures to look at.
    trap '[ -n "${TILEROOTS_KEEP_SCRATCH:-}" ] && echo "kept $REVIEW_SCRATCH" || rm -rf "$REVIEW_SCRATCH"' EXIT
    export REVIEW_SCRATCH REVIEW_READ_WINDOW=$3/tests/read_window.sh
    # Settings of the test's own, the player's none: the fall by the key (fall=key in the school's
    # settings), so that each brick waits while it is read, however long the reading takes on a busy
    # machine.
    mkdir -p "$REVIEW_SCRATCH/school/tileroots" "$REVIEW_SCRATCH/config"
    printf '[General]\nfall=key\n' >"$REVIEW_SCRATCH/school/tileroots/tileroots.conf"
    export XDG_CONFIG_DIRS=$REVIEW_SCRATCH/school XDG_CONFIG_HOME=$REVIEW_SCRATCH/config
    "$1" "$2" "driven-by:$(realpath "$0")" || fail "the game by sight failed (above)"
    cat "$REVIEW_SCRATCH/report"
    exit 0
fi

# From here on, the session plays the steps this script says (say, land_on).
scratch=$REVIEW_SCRATCH read_window=$REVIEW_READ_WINDOW

# Reads the new brick at the top of the middle column: sets `column` (its square's panel) and `number`.
read_new_brick() {
    say brick:3
    say "shot:$scratch/$1.ppm"
    read -r column number < <("$read_window" brick "$scratch/$1.ppm") || fail "$1: the brick cannot be read"
}

say click:Button1
missed=()
for miss in $(seq 10); do
    read_new_brick "miss-$miss"
    missed+=("$number")
    land_on $((column % 5 + 1)) "$([ "$miss" -eq 10 ] && echo yes || echo no)"
done
say "shot:$scratch/lost.ppm"
"$read_window" lost "$scratch/lost.ppm" >/dev/null || fail "the lost game does not read Perdu !"
reviewed=$("$read_window" review "$scratch/lost.ppm") || fail "the review cannot be read"
expected=$(printf '%s\n' "${missed[@]}" | sort -n -u)
[ "$reviewed" = "$expected" ] ||
    fail "the review reads $(echo $reviewed), where the bricks missed were ${missed[*]}"

say click:Button4
mapfile -t left <<<"$reviewed"
count=${#left[@]}
round=()
for hit in $(seq "$count"); do
    read_new_brick "round-$hit"
    printf '%s\n' "${left[@]}" | grep -x "$number" >/dev/null ||
        fail "brick $hit of the round shows $number², which is not among those left: ${left[*]}"
    round+=("$number")
    mapfile -t left < <(printf '%s\n' "${left[@]}" | grep -v -x "$number" || true)
    land_on "$column" "$([ "$hit" -eq "$count" ] && echo yes || echo no)"
done
say "shot:$scratch/won.ppm"
"$read_window" won "$scratch/won.ppm" >/dev/null || fail "the end of the round does not read Bravo !"
{
    echo "missed: ${missed[*]}"
    echo "reviewed: $(echo $reviewed)"
    echo "the round's bricks: ${round[*]}; then Bravo !"
} >"$scratch/report"
[ -z "${TILEROOTS_REVIEW_SHOTS:-}" ] || cp "$scratch/lost.ppm" "$scratch/won.ppm" "$TILEROOTS_REVIEW_SHOTS"
