# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that play the real program by sight through x11_session's driven-by:SCRIPT
# step (check_review.sh, check_choice.sh). They define `fail`; once the session has handed them the
# game, `scratch` names their scratch folder.

# Skips (77) where the tools to play by sight are missing.
need_sight_tools() {
    local tool
    for tool in tesseract convert Xvfb; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (tesseract-ocr, imagemagick, xvfb)"; exit 77; }
    done
}

# From here on, x11_session reads the steps on standard output and answers each on standard input.
say() {
    local answer
    echo "$1"
    read -r answer
    [ "$answer" = ok ] || fail "the step $1 failed"
}

# Lands the brick in play on column TARGET; LAST is yes for the last brick of a game or of a round,
# which brings no next one to wait for: it is steered and dropped by keys alone.
land_on() { # TARGET LAST
    local target=$1 last=$2 moves
    if [ "$last" = no ]; then
        echo "$target" >"$scratch/column"
        say "steer-to:$scratch/column"
        return
    fi
    moves=$((target - 3))
    [ "$moves" -lt 0 ] && say "key:Left*$((-moves))"
    [ "$moves" -gt 0 ] && say "key:Right*$moves"
    say key:Down*12
    say wait:500
}
