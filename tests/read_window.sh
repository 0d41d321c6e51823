#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads the game's window as a player does, by OCR of a picture of it (a PPM from x11_session's shot:).
#
# usage: read_window.sh column PICTURE   the new brick's formula N² and the five panels' squares; prints
#                                        the column (1 to 5) whose panel shows N², then what it read
#        read_window.sh score PICTURE    prints the score
#        read_window.sh lost PICTURE     fails unless the window says "Perdu !"
# Fails, saying what it read, where the text cannot be read. Needs tesseract and ImageMagick's convert.
set -euo pipefail
what=$1 picture=$2
crop=$(mktemp --suffix=.png)
trap 'rm -f "$crop"' EXIT

# One text of the picture: the rectangle X Y W H, in grey, enlarged and made black on white, read as
# a block of the characters given; red text on grey ($6 = red) is read from the red alone.
read_text() {
    local colour=(-colorspace Gray)
    [ "${6:-}" = red ] && colour=(-channel R -separate +channel -negate)
    convert "$picture" -crop "$3x$4+$1+$2" +repage "${colour[@]}" -resize 400% -threshold 65% \
        -bordercolor white -border 20 "$crop"
    tesseract "$crop" - --psm 6 -c tessedit_char_whitelist="$5" 2>/dev/null | tr -d ' \n\f'
}

case $what in
column)
    panels=()
    for i in 0 1 2 3 4; do
        panels+=("$(read_text $((171 + 56 * i)) 403 51 27 0123456789)")
        [[ ${panels[$i]} =~ ^[0-9]+$ ]] || { echo "panel $((i + 1)) reads '${panels[$i]}'" >&2; exit 1; }
    done
    # The brick over the middle column, at its first or second fall step.
    formula=$(read_text 283 50 51 61 '0123456789²')
    # The superscript "²" is six pixels high, too small for the OCR, which reads it as some digit or
    # leaves it out: N must be read, and its square be on a panel.
    for n in "$formula" "${formula%?}"; do
        [[ $n =~ ^[0-9]+$ ]] || continue
        for i in 0 1 2 3 4; do
            if [ "${panels[$i]}" = $((n * n)) ]; then
                echo "$((i + 1)) (the brick reads $formula, the panels ${panels[*]})"
                exit 0
            fi
        done
    done
    echo "the brick reads '$formula', whose square is on no panel (${panels[*]})" >&2
    exit 1
    ;;
score)
    score=$(read_text 27 123 91 25 0123456789)
    [[ $score =~ ^[0-9]+$ ]] || { echo "the score reads '$score'" >&2; exit 1; }
    echo "$score"
    ;;
lost)
    lost=$(read_text 200 184 214 95 'Perdu!' red)
    [ "$lost" = 'Perdu!' ] || { echo "the window reads '$lost', not 'Perdu !'" >&2; exit 1; }
    echo "Perdu !"
    ;;
*)
    echo "usage: read_window.sh column|score|lost PICTURE" >&2
    exit 2
    ;;
esac
