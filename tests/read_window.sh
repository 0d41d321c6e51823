#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads the game's window as a player does, by OCR of a picture of it (a PPM from x11_session's shot:).
#
# usage: read_window.sh column PICTURE   the new brick's formula N² and the five panels' squares; prints
#                                        the column (1 to 5) whose panel shows N², then what it read
#        read_window.sh brick PICTURE    the same, as "COLUMN N" alone
#        read_window.sh panels PICTURE   the five panels' squares, on one line
#        read_window.sh score PICTURE    prints the score
#        read_window.sh lost PICTURE     fails unless the window says "Perdu !"
#        read_window.sh review PICTURE   the squares listed under "À revoir :" after a loss: prints each
#                                        N, one a line, whose line reads N² = N×N
#        read_window.sh won PICTURE      fails unless the window says "Bravo !"
# Fails, saying what it read, where the text cannot be read. Needs tesseract and ImageMagick's convert.
# TILEROOTS_LAYOUT names the layout's places as the build writes them (build/tests/layout.sh).
set -euo pipefail
what=$1 picture=$2
source "${TILEROOTS_LAYOUT:?TILEROOTS_LAYOUT must name the layout the build writes, tests/layout.sh}"
crop=$(mktemp --suffix=.png)
trap 'rm -f "$crop"' EXIT

# The inside of the control whose place is the array named $1, within its 3-pixel edge: X Y W H.
inside() {
    local -n place=$1
    echo $((place[0] + 3)) $((place[1] + 3)) $((place[2] - 6)) $((place[3] - 6))
}

# One text of the picture: the rectangle X Y W H, in grey, enlarged and made black on white, read as
# a block of the characters given ($5, all when empty); red text on grey ($6 = red) is read from the
# red alone, white text on the green ground ($6 = white) from the blue alone, and dark text on the
# green ground ($6 = dark) from the green alone. The lines are kept apart when $7 = lines.
read_text() {
    local colour=(-colorspace Gray) threshold=65% whitelist=()
    case ${6:-} in
    red) colour=(-channel R -separate +channel -negate) ;;
    white) colour=(-channel B -separate +channel -negate) ;;
    dark) colour=(-channel G -separate +channel) threshold=35% ;;
    esac
    [ -n "$5" ] && whitelist=(-c tessedit_char_whitelist="$5")
    convert "$picture" -crop "$3x$4+$1+$2" +repage "${colour[@]}" -resize 400% -threshold "$threshold" \
        -bordercolor white -border 20 "$crop"
    if [ "${7:-}" = lines ]; then
        tesseract "$crop" - --psm 6 "${whitelist[@]}" 2>/dev/null | tr -d ' \f' | grep -v '^$' || true
    else
        tesseract "$crop" - --psm 6 "${whitelist[@]}" 2>/dev/null | tr -d ' \n\f'
    fi
}

# The brick's formula N² over the middle column and the five panels' squares: sets `column` (1 to 5,
# the panel that shows N²), `number` (N) and `read` (what was read), or fails saying what it read.
# The five panels' squares: sets `panels`, or fails saying what it read.
read_panels() {
    local i
    panels=()
    for i in 0 1 2 3 4; do
        panels+=("$(read_text $(inside "Panel$((i + 2))") 0123456789)")
        [[ ${panels[$i]} =~ ^[0-9]+$ ]] || { echo "panel $((i + 1)) reads '${panels[$i]}'" >&2; exit 1; }
    done
}

read_brick() {
    local i formula n top
    read_panels
    # The brick over the middle column, found by its colour down the column (the play area around it
    # may be any shade), read inside its bevel.
    top=$(convert "$picture" -crop "1x${Shape1[3]}+$((calcul[0] + 5))+${Shape1[1]}" +repage -depth 8 txt:- |
          awk -F'[:, ]+' -v colour="#$brick_colour" -v from="${Shape1[1]}" \
              'toupper($0) ~ colour && !found { print from + $2; found = 1 }')
    [ -n "$top" ] || { echo "no brick over the middle column" >&2; exit 1; }
    formula=$(read_text $((calcul[0] + 3)) $((top + 1)) $((calcul[2] - 6)) $((calcul[3] - 3)) '0123456789²')
    # The superscript "²" is six pixels high, too small for the OCR, which reads it as some digit or
    # leaves it out: N must be read, and its square be on a panel.
    for n in "$formula" "${formula%?}"; do
        [[ $n =~ ^[0-9]+$ ]] || continue
        for i in 0 1 2 3 4; do
            if [ "${panels[$i]}" = $((n * n)) ]; then
                column=$((i + 1)) number=$n read="the brick reads $formula, the panels ${panels[*]}"
                return 0
            fi
        done
    done
    echo "the brick reads '$formula', whose square is on no panel (${panels[*]})" >&2
    exit 1
}

case $what in
column)
    read_brick
    echo "$column ($read)"
    ;;
brick)
    read_brick
    echo "$column $number"
    ;;
panels)
    read_panels
    echo "${panels[*]}"
    ;;
score)
    score=$(read_text $(inside Edit1) 0123456789)
    [[ $score =~ ^[0-9]+$ ]] || { echo "the score reads '$score'" >&2; exit 1; }
    echo "$score"
    ;;
lost)
    lost=$(read_text "${Label2[@]}" 'Perdu!' red)
    [ "$lost" = 'Perdu!' ] || { echo "the window reads '$lost', not 'Perdu !'" >&2; exit 1; }
    echo "Perdu !"
    ;;
review)
    # The title, then one line a square, such as "7² = 49": the OCR reads the superscript as some
    # sign or digit, so N is the number before it whose square is the number after "=".
    text=$(read_text "${Label4[@]}" '' dark lines)
    grep -q 'revoir' <<< "$text" || { echo "no review title in what the window reads: $text" >&2; exit 1; }
    found=0
    while IFS= read -r line; do
        [[ $line == *=* ]] || continue
        left=${line%%=*} right=${line#*=}
        [[ $left =~ ^([0-9]+) ]] && digits=${BASH_REMATCH[1]} || digits=
        [[ $right =~ ^[0-9]+$ ]] || { echo "the review line '$line' has no square" >&2; exit 1; }
        n=
        for candidate in "$digits" "${digits%?}"; do
            [ -n "$candidate" ] && [ $((candidate * candidate)) = "$right" ] && n=$candidate && break
        done
        [ -n "$n" ] || { echo "the review line '$line' is no N² = N×N" >&2; exit 1; }
        echo "$n"
        found=$((found + 1))
    done <<< "$text"
    [ "$found" -gt 0 ] || { echo "the review lists no square: $text" >&2; exit 1; }
    ;;
won)
    won=$(read_text "${Label5[@]}" 'Bravo!' white)
    [ "$won" = 'Bravo!' ] || { echo "the window reads '$won', not 'Bravo !'" >&2; exit 1; }
    echo "Bravo !"
    ;;
*)
    echo "usage: read_window.sh column|brick|panels|score|lost|review|won PICTURE" >&2
    exit 2
    ;;
esac
