#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game's sounds as a sound server gets them: a PulseAudio of the test's own with a null sink,
# whose monitor is recorded while the real program plays under Xvfb. A brick landed on the first
# column is heard louder on the left, one landed on the fifth louder on the right; after M, a landing
# is silent. Then, with no sound server at all, the game plays as before and says so in one line.
#
# usage: check_sound.sh X11_SESSION PROGRAM
# Skips (77) where PulseAudio or its tools are not installed.
set -euo pipefail
x11_session=$1 program=$2

skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
command -v pulseaudio > /dev/null || skip "PulseAudio is not installed (pulseaudio)"
command -v parec > /dev/null || skip "PulseAudio's tools are not installed (pulseaudio-utils)"

source "$(dirname "$0")/../harness/private-pulseaudio.sh"
scratch=$(mktemp -d)
recorder=
cleanup() {
    [ -z "$recorder" ] || kill "$recorder" 2> /dev/null || true
    stop_private_pulseaudio
    wait 2> /dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# A server of our own, whose null sink is the game's output.
start_private_pulseaudio "$scratch" speakers || fail "no sound server of the test's own"

# The recording, and a mark of how far it has gone at each point of the game that matters.
parec --device=speakers.monitor --format=s16le --rate=48000 --channels=2 --latency-msec=10 > "$scratch/sink.raw" &
recorder=$!
cat > "$scratch/mark" <<MARK
#!/bin/sh
stat -c %s "$scratch/sink.raw" >> "$scratch/marks"
MARK
chmod +x "$scratch/mark"
mark=exec:$scratch/mark
sleep 0.5

# Column 1, then column 5, then M and one more landing. Each landing is followed by a second for
# its sound (and the next brick's) to reach the recording.
export XDG_CONFIG_HOME=$scratch/config
"$x11_session" "$program" click:Button1 brick:3 key:Left key:Left brick:1 "$mark" land wait:1000 "$mark" \
    key:Right*4 brick:5 "$mark" land wait:1000 "$mark" key:m wait:500 "$mark" land wait:1000 \
    || fail "the game did not play its session"
sleep 0.5
kill "$recorder"
wait "$recorder" 2> /dev/null || true
recorder=
config_file=$XDG_CONFIG_HOME/tileroots/settings
grep -qx 'sound=off' "$config_file" || fail "M did not keep the choice in $config_file"

# The energy of each side between two marks (bytes), the last segment to the recording's end.
mapfile -t marks < "$scratch/marks"
[ "${#marks[@]}" -eq 5 ] || fail "the session left ${#marks[@]} marks, not 5"
energy() { # FROM TO: prints "LEFT RIGHT"
    local from=$(( $1 / 4 * 4 )) to=$2
    tail -c +$((from + 1)) "$scratch/sink.raw" | head -c $((to - from)) | od -An -v -t d2 -w4 |
        awk '{ l += $1 * $1; r += $2 * $2 } END { printf "%.0f %.0f\n", l, r }'
}
size=$(stat -c %s "$scratch/sink.raw")
read -r first_l first_r < <(energy "${marks[0]}" "${marks[1]}")
read -r fifth_l fifth_r < <(energy "${marks[2]}" "${marks[3]}")
read -r muted_l muted_r < <(energy "${marks[4]}" "$size")
echo "landing on column 1: left $first_l, right $first_r"
echo "landing on column 5: left $fifth_l, right $fifth_r"
echo "landing after M: left $muted_l, right $muted_r"
awk -v l="$first_l" -v r="$first_r" 'BEGIN { exit !(l > 1e9 && l > 3 * r) }' ||
    fail "the landing on column 1 was not heard louder on the left"
awk -v l="$fifth_l" -v r="$fifth_r" 'BEGIN { exit !(r > 1e9 && r > 3 * l) }' ||
    fail "the landing on column 5 was not heard louder on the right"
awk -v m="$((muted_l + muted_r))" -v s="$first_l" 'BEGIN { exit !(m < s / 10000) }' ||
    fail "after M the game was still heard"

# No sound server, no sound card: the game plays in silence and says so once.
PULSE_SERVER=unix:$scratch/none X11_SESSION_STDERR=$scratch/stderr XDG_CONFIG_HOME=$scratch/config-silent \
    "$x11_session" "$program" click:Button1 brick:3 key:Left brick:2 land wait:500 ||
    fail "the game did not play without a sound server"
# (A sanitizer's list of the suppressions it used, in a build with one, is not the game's.)
sed -i '/^-\{20,\}$/,/^-\{20,\}$/d' "$scratch/stderr"
lines=$(grep -c . "$scratch/stderr" || true)
echo "without a sound server the game said: $(cat "$scratch/stderr")"
[ "$lines" -le 1 ] || fail "without a sound server the game wrote $lines lines"
echo "the sounds were heard where the brick landed, and not after M"
