#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A pupil's progress as the real program keeps it, in a real X window, with a data folder and settings
# of the test's own:
#   named   Zoe (player=Zoe in the account's settings) plays by sight: each brick read by OCR, 2² and 3²
#           always missed, every other square hit, to the loss; the teacher's export (--export-progress,
#           with no display) then counts exactly what was played. She comes back for a second game, the
#           same way: 2² and 3², missed, now come back far more often than the 2 bricks in 9 they are
#           in a game for nobody, and the export counts both games. The fall is by the key (fall=key
#           in the school's settings), so that each brick waits while it is read.
#   guest   nobody named: a game to its loss writes nothing, neither in the data folder nor in the settings
#   off     progress=off in the school's settings, player=Zoe in the account's: nothing is kept
#
# usage: check_progress.sh STEP X11_SESSION PROGRAM SOURCE_DIR
# x11_session hands the session back to this same script (PROGRESS_SCRATCH set), which then writes the steps.
set -euo pipefail

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
source "$(dirname "$0")/driven_by.sh"

# The squares always missed.
missed_squares=" 2 3 "

if [ -z "${PROGRESS_SCRATCH:-}" ]; then
    [ $# -eq 4 ] || { echo "usage: $0 STEP X11_SESSION PROGRAM SOURCE_DIR" >&2; exit 2; }
    step=$1 x11_session=$2 program=$3 source_dir=$4
    need_sight_tools
    PROGRESS_SCRATCH=$(mktemp -d)
    trap '[ -n "${TILEROOTS_KEEP_SCRATCH:-}" ] && echo "kept $PROGRESS_SCRATCH" || rm -rf "$PROGRESS_SCRATCH"' EXIT
    scratch=$PROGRESS_SCRATCH
    mkdir -p "$scratch/config/tileroots" "$scratch/data" "$scratch/school/tileroots"
    export XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data XDG_CONFIG_DIRS=$scratch/school
    export PROGRESS_SCRATCH PROGRESS_READ_WINDOW=$source_dir/tests/read_window.sh
    data_files() { find "$scratch/data" -type f | sort; }
    case $step in
    guest | off)
        [ "$step" = off ] && printf '[General]\nplayer=Zoe\n' >"$scratch/config/tileroots/tileroots.conf" &&
            printf '[General]\nprogress=off\n' >"$scratch/school/tileroots/tileroots.conf"
        before=$(find "$scratch/config" -type f -exec md5sum {} + | sort)
        "$x11_session" "$program" click:Button1 miss-until:10 || fail "the game failed (above)"
        [ -z "$(data_files)" ] || fail "the game kept something in the data folder: $(data_files)"
        [ "$(find "$scratch/config" -type f -exec md5sum {} + | sort)" = "$before" ] ||
            fail "the game wrote the account's settings: $(find "$scratch/config" -type f)"
        "$program" --export-progress "$scratch/export.csv" || fail "--export-progress failed"
        [ "$(cat "$scratch/export.csv")" = "pupil;n;drawn;hits;misses;box;last_drawn" ] ||
            fail "the export of nothing kept is not its first line alone: $(cat "$scratch/export.csv")"
        echo "$([ "$step" = off ] && echo "with progress=off in the school's settings" || echo "with no name"):" \
            "a game to its loss wrote nothing in the data folder nor the settings; the export is its first line alone"
        exit 0
        ;;
    named) ;;
    *) fail "no step $step" ;;
    esac

    printf '[General]\nplayer=Zoe\n' >"$scratch/config/tileroots/tileroots.conf"
    # The fall by the key: each brick waits at the top while it is read, however long the reading
    # takes on a busy machine.
    printf '[General]\nfall=key\n' >"$scratch/school/tileroots/tileroots.conf"
    : >"$scratch/played"
    for game in 1 2; do
        PROGRESS_GAME=$game X11_SESSION_STDERR=$scratch/errors "$x11_session" "$program" "driven-by:$(realpath "$0")" ||
            fail "game $game failed (above); its error output: $(cat "$scratch/errors" 2>/dev/null)"
        [ "$(find "$scratch/data" -name 'pupil-*.txt' | wc -l)" = 1 ] || fail "not one pupil's file after game $game: $(data_files)"
        # The teacher's export, with no display at all, counts what was played.
        env -u DISPLAY "$program" --export-progress "$scratch/export.csv" || fail "--export-progress failed"
        head -n 1 "$scratch/export.csv" | grep -x 'pupil;n;drawn;hits;misses;box;last_drawn' >/dev/null ||
            fail "the export's first line does not name its fields: $(head -n 1 "$scratch/export.csv")"
        expected=$(awk '{ d[$1]++; if ($2 == "hit") h[$1]++; else m[$1]++ }
                        END { for (n in d) printf "Zoe;%d;%d;%d;%d\n", n, d[n], h[n] + 0, m[n] + 0 }' "$scratch/played" | sort)
        exported=$(tail -n +2 "$scratch/export.csv" | cut -d';' -f1-5 | sort)
        [ "$exported" = "$expected" ] ||
            fail "after game $game the export counts"$'\n'"$exported"$'\n'"where the bricks played were"$'\n'"$expected"
        today=$(date +%F)
        tail -n +2 "$scratch/export.csv" | cut -d';' -f7 | grep -v -x "$today" >/dev/null &&
            fail "a square played today is not dated $today: $(cat "$scratch/export.csv")"
        echo "game $game: $(cat "$scratch/game-$game")"
    done
    cat "$scratch/export.csv"
    # Game 2's bricks: 2² and 3², in the first box, against the others, hit up to the fourth and fifth
    # boxes, sixteen times as likely at most: ten of them come within some 15 bricks, where a game that
    # drew them as anyone's (2 in 9) would take some 45. Over 30 happens about once in a thousand games
    # drawn by box (and the rules' own tests check the draw exactly, seeded).
    read -r bricks low < <(awk '{ n++; if ($1 == 2 || $1 == 3) l++ } END { print n, l + 0 }' "$scratch/game-2-bricks")
    [ "$bricks" -le 30 ] ||
        fail "Zoe's second game took $bricks bricks to bring 2² and 3² ten times: they came back no more often than in anyone's game"
    echo "in Zoe's second game 2² and 3² were $low of its $bricks bricks (2 in 9 in a game for nobody)"
    exit 0
fi

# From here on, the session plays the steps this script says (say, land_on).
scratch=$PROGRESS_SCRATCH read_window=$PROGRESS_READ_WINDOW

say click:Button1
misses=0 bricks=()
: >"$scratch/game-$PROGRESS_GAME-bricks"
while [ "$misses" -lt 10 ]; do
    [ "${#bricks[@]}" -lt 120 ] || fail "game $PROGRESS_GAME has not ended after ${#bricks[@]} bricks"
    say brick:3
    say "shot:$scratch/brick.ppm"
    read -r column number < <("$read_window" brick "$scratch/brick.ppm") || fail "brick ${#bricks[@]} cannot be read"
    bricks+=("$number")
    echo "$number" >>"$scratch/game-$PROGRESS_GAME-bricks"
    if [[ $missed_squares == *" $number "* ]]; then
        misses=$((misses + 1))
        echo "$number miss" >>"$scratch/played"
        land_on $((column % 5 + 1)) "$([ "$misses" -eq 10 ] && echo yes || echo no)"
    else
        echo "$number hit" >>"$scratch/played"
        land_on "$column" no
    fi
done
say "shot:$scratch/lost.ppm"
"$read_window" lost "$scratch/lost.ppm" >/dev/null || fail "game $PROGRESS_GAME did not end lost"
echo "${#bricks[@]} bricks, 2² and 3² missed, the rest hit: ${bricks[*]}" >"$scratch/game-$PROGRESS_GAME"
