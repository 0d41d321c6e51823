#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What to practise, set by a school for every account, as the real program meets it in a real X window:
# the system-wide settings alone (tileroots/tileroots.conf under $XDG_CONFIG_DIRS), nothing of the
# player's own.
#   squares   with squares=11-20: a game played by sight to its loss, each brick read by OCR and landed
#             on its square or beside it; every brick shows one of 11² to 20², every panel one of
#             their squares. The fall is by the key (fall=key) so that a brick waits while it is read,
#             however long the reading takes on a busy machine.
#   key       with fall=key: the brick stays at the top for 3 s, and a Down moves it one step, which
#             it then keeps; a squares=20-11 beside it, which cannot be played, is said in one line
#             on the error output and passed over
#
# usage: check_choice.sh STEP X11_SESSION PROGRAM SOURCE_DIR
# Windows reads the same from HKEY_LOCAL_MACHINE: check_windows.sh's `choice` step drives this script
# with CHOICE_SETTINGS=none (the settings are then the caller's). x11_session hands the session back
# to this same script (CHOICE_SCRATCH set), which then writes the steps.
set -euo pipefail

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
source "$(dirname "$0")/driven_by.sh"

if [ -z "${CHOICE_SCRATCH:-}" ]; then
    [ $# -eq 4 ] || { echo "usage: $0 STEP X11_SESSION PROGRAM SOURCE_DIR" >&2; exit 2; }
    step=$1 x11_session=$2 program=$3 source_dir=$4
    need_sight_tools
    CHOICE_SCRATCH=$(mktemp -d)
    trap '[ -n "${TILEROOTS_KEEP_SCRATCH:-}" ] && echo "kept $CHOICE_SCRATCH" || rm -rf "$CHOICE_SCRATCH"' EXIT
    if [ "${CHOICE_SETTINGS:-}" != none ]; then
        # The school's settings, and a player who has none of their own.
        mkdir -p "$CHOICE_SCRATCH/xdg/tileroots" "$CHOICE_SCRATCH/home"
        case $step in
        squares) printf '[General]\nsquares=11-20\nfall=key\n' ;;
        key) printf '[General]\nfall=key\nsquares=20-11\n' ;;
        esac >"$CHOICE_SCRATCH/xdg/tileroots/tileroots.conf"
        export XDG_CONFIG_DIRS=$CHOICE_SCRATCH/xdg XDG_CONFIG_HOME=$CHOICE_SCRATCH/home
    fi
    export CHOICE_SCRATCH CHOICE_STEP=$step CHOICE_READ_WINDOW=$source_dir/tests/read_window.sh
    X11_SESSION_STDERR=$CHOICE_SCRATCH/errors "$x11_session" "$program" "driven-by:$(realpath "$0")" ||
        fail "the game failed (above); its error output: $(cat "$CHOICE_SCRATCH/errors" 2>/dev/null)"
    cat "$CHOICE_SCRATCH/report"
    if [ "$step" = key ] && [ "${CHOICE_SETTINGS:-}" != none ]; then
        said=$(grep -c 'cannot be played' "$CHOICE_SCRATCH/errors" || true)
        grep -q '^tileroots: squares=20-11 in .* cannot be played' "$CHOICE_SCRATCH/errors" && [ "$said" = 1 ] ||
            fail "squares=20-11 was not said in one line on the error output: $(cat "$CHOICE_SCRATCH/errors")"
        echo "squares=20-11 beside it was said in one line: $(grep 'cannot be played' "$CHOICE_SCRATCH/errors")"
    fi
    [ ! -d "$CHOICE_SCRATCH/home" ] || [ -z "$(ls -A "$CHOICE_SCRATCH/home")" ] ||
        fail "the game wrote the player's settings, which nobody chose: $(ls -R "$CHOICE_SCRATCH/home")"
    exit 0
fi

# From here on, the session plays the steps this script says (say, land_on).
scratch=$CHOICE_SCRATCH read_window=$CHOICE_READ_WINDOW

say click:Button1
case $CHOICE_STEP in
squares)
    # Two hits, then misses to the loss: twelve bricks, each read with the five panels under it.
    bricks=()
    for landing in $(seq 12); do
        say brick:3
        say "shot:$scratch/brick.ppm"
        read -r column number < <("$read_window" brick "$scratch/brick.ppm") || fail "brick $landing cannot be read"
        [ "$number" -ge 11 ] && [ "$number" -le 20 ] || fail "brick $landing shows $number², outside 11² to 20²"
        panels=$("$read_window" panels "$scratch/brick.ppm") || fail "the panels under brick $landing cannot be read"
        for square in $panels; do
            root=$(awk -v s="$square" 'BEGIN { r = int(sqrt(s) + 0.5); print (r * r == s) ? r : 0 }')
            [ "$root" -ge 11 ] && [ "$root" -le 20 ] || fail "a panel shows $square, not the square of one of 11 to 20 ($panels)"
        done
        bricks+=("$number²")
        target=$column
        [ "$landing" -gt 2 ] && target=$((column % 5 + 1))
        land_on "$target" "$([ "$landing" -eq 12 ] && echo yes || echo no)"
    done
    say "shot:$scratch/lost.ppm"
    "$read_window" lost "$scratch/lost.ppm" >/dev/null || fail "the game did not end lost"
    echo "with squares=11-20 in the school's settings, all ${#bricks[@]} bricks of a game to its loss were among 11² to 20²," \
        "and every panel under them a square of 11 to 20: ${bricks[*]}" >"$scratch/report"
    ;;
key)
    say brick:3,0
    say stays:3,0,3000
    say key:Down
    say brick:3,1
    say stays:3,1,1500
    echo "with fall=key in the school's settings, the brick stayed at the top for 3 s; a Down moved it one step, and it stayed" \
        >"$scratch/report"
    ;;
*)
    fail "no step $CHOICE_STEP"
    ;;
esac
