#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game's sounds as a sound server gets them, and the game whatever the server does. The real
# program plays under Xvfb against a PulseAudio of the test's own with a null sink. One step a run:
#   heard          the sink's monitor recorded: a brick landed on the first column is heard louder on
#                  the left, one landed on the fifth louder on the right; after M, a landing is silent,
#                  and the choice is kept in the player's settings. Then, with no sound server at all,
#                  the game plays as before and says so in one line.
#   stopped        the server stopped (SIGSTOP) while a sound plays: the game plays on, says so in one
#                  line, and ends at once when its window closes
#   stopped-quiet  the server stopped while the output is closed, the game at rest: the same when the
#                  next sounds try to open it
#   killed         the server killed while a sound plays: the game plays on and ends at once
#   terminated     SIGTERM (a session that ends, a kill) ends the game after its sounds as before
#   null-output    no server, and ALSA's null device (which takes samples as fast as they come) as the
#                  default output: the game uses no more CPU than with the server
#   apart          (the Windows build, whose output wakes every period while it is open) a fall at the
#                  starting pace, the sink recorded and the server's streams looked at, 20 ms apart, for
#                  4 s: the output opens for each fall step and is closed again before the next, and
#                  each opening is heard, whole: each step's sound (35 ms) in the sink from its start
#                  to its fade, with no silence in it
#
# usage: check_sound.sh STEP X11_SESSION PROGRAM
# PROGRAM may be a script that starts the game another way (under Wine), which keeps its settings
# elsewhere: TILEROOTS_SOUND_SETTINGS then names a command that, given `muted`, succeeds where M's
# choice is kept, and given `forget`, forgets the game's settings.
# Skips (77) where PulseAudio or its tools are not installed.
set -euo pipefail
step=$1 x11_session=$2 program=$3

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

export XDG_CONFIG_HOME=$scratch/config
# A server of our own, whose null sink is the game's output.
start_private_pulseaudio "$scratch" speakers || fail "no sound server of the test's own"
# The time from the window's close to the program's end, as the session says it; a program held by
# its output would take its 20 s (the sound server's own time-out was 55 s).
ending_ms() { sed -n 's/^ended \([0-9]*\) ms after WM_DELETE_WINDOW$/\1/p' "$1"; }
# The sink's monitor recorded into $scratch/sink.raw, in 10 ms blocks, until stop_recording.
record_sink() {
    parec --device=speakers.monitor --format=s16le --rate=48000 --channels=2 --latency-msec=10 > "$scratch/sink.raw" &
    recorder=$!
}
stop_recording() {
    kill "$recorder"
    wait "$recorder" 2> /dev/null || true
    recorder=
}
# What the game wrote on its error output, less a sanitizer's list of the suppressions it used.
said() {
    [ -f "$scratch/stderr" ] || { echo "(the session kept no error output of the game)"; return; }
    sed -i '/^-\{20,\}$/,/^-\{20,\}$/d' "$scratch/stderr"
    cat "$scratch/stderr"
}
# Plays SESSION steps while the server is made to misbehave by exec:$scratch/misbehave (SIGNAL to it),
# then checks that the game played on and ended at once, having said at most one line, and that line
# (when EXPECTED is not empty) about the sound.
played_through() { # SIGNAL EXPECTED STEP...
    local signal=$1 expected=$2
    shift 2
    {
        echo '#!/bin/sh'
        # QUIET_FIRST: once the game has closed its output (the server answers and shows no stream of
        # it), up to 20 s. What the script saw goes into the session's output.
        [ -z "${QUIET_FIRST:-}" ] ||
            echo 'for i in $(seq 200); do s=$(pactl list short sink-inputs) && [ -z "$s" ] && break; sleep 0.1; done
echo "no stream of the game on the server at look $i of 200"'
        echo "kill -$signal $private_pulseaudio_pid && echo 'the server got SIG$signal'"
    } > "$scratch/misbehave"
    chmod +x "$scratch/misbehave"
    X11_SESSION_STDERR=$scratch/stderr "$x11_session" "$program" "$@" > "$scratch/session" ||
        { cat "$scratch/session"; fail "the game did not play on when the server got SIG$signal"; }
    [ "$signal" != STOP ] || kill -CONT "$private_pulseaudio_pid"
    cat "$scratch/session"
    local ms lines
    ms=$(ending_ms "$scratch/session")
    echo "the game said: $(said)"
    echo "the game ended $ms ms after its window closed"
    lines=$(said | grep -c . || true)
    [ "$lines" -le 1 ] || fail "the game wrote $lines lines"
    [ -z "$expected" ] || said | grep "^tileroots: no sound: $expected" >/dev/null ||
        fail "the game did not say: no sound: $expected"
    # Within 1 s, as a player sees it; 2 s leaves a busy machine its time.
    [ -n "$ms" ] && [ "$ms" -le 2000 ] || fail "the game took $ms ms to end after its window closed"
}

case $step in
stopped)
    # A sound at every fall step keeps the output open; the server stops; the next landings find no
    # output answering, and 2 s after it last asked for samples the game stops waiting for it. (A null
    # sink may have asked for up to 2 s ahead before it stopped.)
    played_through STOP "the sound output stopped answering" click:Button1 brick:3 land wait:300 \
        exec:"$scratch/misbehave" key:Left land wait:6000 land key:Right land
    exit 0
    ;;
stopped-quiet)
    # The explanations hold the fall: nothing sounds, and the output closes 1.5 s after the last sound.
    # The server stops once it has; the next sounds try to open the output, which never answers.
    QUIET_FIRST=1 played_through STOP "the sound output does not answer" click:Button1 brick:3 click:Button2 \
        exec:"$scratch/misbehave" click:Button3 land wait:2500 land key:Left land
    exit 0
    ;;
terminated)
    # The game told to end once a brick has sounded.
    cat > "$scratch/terminate" <<TERMINATE
#!/bin/sh
game=\$X11_SESSION_PID
kill -TERM "\$game" || exit 1
for _ in \$(seq 50); do
    # Ended: gone, or a zombie the session has not collected yet (it waits for this script).
    state=\$(cut -d' ' -f3 /proc/\$game/stat 2> /dev/null)
    [ -n "\$state" ] && [ "\$state" != Z ] || { echo ended > "$scratch/terminated"; exit 0; }
    sleep 0.1
done
kill -KILL "\$game"
TERMINATE
    chmod +x "$scratch/terminate"
    # The session itself fails: its program ended before it closed the window.
    "$x11_session" "$program" click:Button1 brick:3 land wait:300 exec:"$scratch/terminate" > "$scratch/session" 2>&1 || true
    [ -f "$scratch/terminated" ] || { cat "$scratch/session"; fail "SIGTERM did not end the game within 5 s of its sounds"; }
    # The session closes a window that is gone, and says how the game ended rather than falling with it.
    grep -q "the program was ended by signal 15" "$scratch/session" ||
        { cat "$scratch/session"; fail "the session did not say that SIGTERM ended the game"; }
    echo "SIGTERM ended the game after its sounds"
    exit 0
    ;;
killed)
    played_through KILL "" click:Button1 brick:3 land exec:"$scratch/misbehave" land wait:500 land
    exit 0
    ;;
null-output)
    # The same fall, its CPU counted by a shell that starts the game and reads its children's times.
    cat > "$scratch/counted" <<COUNTED
#!/bin/bash
"$program" "\$@"
status=\$?
times | tail -1 > "\$CPU_FILE"
exit \$status
COUNTED
    chmod +x "$scratch/counted"
    cpu_seconds() { awk '{ gsub(/[ms]/, " "); print $1 * 60 + $2 + $3 * 60 + $4 }' "$1"; }
    fall=(click:Button1 wait:5000)
    CPU_FILE=$scratch/cpu-server "$x11_session" "$scratch/counted" "${fall[@]}" > /dev/null ||
        fail "the game did not play with the sound server"
    stop_private_pulseaudio
    mkdir -p "$scratch/home"
    printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$scratch/home/.asoundrc"
    HOME=$scratch/home PULSE_SERVER=unix:$scratch/none CPU_FILE=$scratch/cpu-null X11_SESSION_STDERR=$scratch/stderr \
        "$x11_session" "$scratch/counted" "${fall[@]}" > /dev/null || fail "the game did not play on ALSA's null device"
    server=$(cpu_seconds "$scratch/cpu-server") null=$(cpu_seconds "$scratch/cpu-null")
    echo "CPU over 5 s of falling: $server s with the sound server, $null s on ALSA's null device"
    echo "the game said: $(said)"
    awk -v n="$null" -v s="$server" 'BEGIN { exit !(n <= 2 * s + 0.25) }' ||
        fail "on ALSA's null device the game used $null s of CPU, against $server s with a sound server"
    exit 0
    ;;
apart)
    record_sink
    # How many streams the server plays, a line a look, for 4 s while the brick falls.
    cat > "$scratch/look" <<LOOK
#!/bin/bash
end=\$(( \$(date +%s%N) + 4000000000 ))
while [ \$(date +%s%N) -lt \$end ]; do pactl list short sink-inputs | grep -c . ; sleep 0.02; done > "$scratch/looks"
LOOK
    chmod +x "$scratch/look"
    "$x11_session" "$program" click:Button1 brick:3 "exec:$scratch/look" wait:500 || fail "the game did not play its fall"
    stop_recording
    # The output's openings after the first look that found it open, and the sounds in the recording:
    # a 10 ms block louder than 300 after at least 200 ms of quiet.
    openings=$(awk '$1 > 0 && !open && seen { n++ } $1 > 0 { seen = 1 } { open = $1 > 0 } END { print n + 0 }' "$scratch/looks")
    sounds=$(od -An -v -t d2 -w1920 "$scratch/sink.raw" | awk 'BEGIN { quiet = 20 }
        { loud = 0; for (i = 1; i <= NF; i++) if ($i > 300 || $i < -300) { loud = 1; break } }
        loud && quiet >= 20 { n++ } { quiet = loud ? 0 : quiet + 1 } END { print n + 0 }')
    echo "over 4 s of falling the output opened again $openings times; the sink heard $sounds sounds in all"
    [ "$openings" -ge 3 ] || fail "the output was not closed between the fall steps (opened again $openings times in 4 s)"
    [ "$sounds" -ge "$openings" ] || fail "the sink heard $sounds sounds for $openings openings: an opening was not heard"
    # Each sound in the sink, frame by frame: how long from its first loud frame to its last, and the
    # longest silence within it (a wave crosses zero within a few frames; an output that runs dry as
    # it starts, or is closed before its end, leaves a millisecond or more, or a shorter sound).
    od -An -v -t d2 -w4 "$scratch/sink.raw" | awk '
        function said() { printf "%.1f %.1f\n", (last - first + 1) / 48, gap / 48 }
        { loud = $1 > 300 || $1 < -300 || $2 > 300 || $2 < -300 }
        loud {
            if (!n || NR - last > 9600) { if (n) said(); n++; first = NR; gap = 0 }
            else if (NR - last - 1 > gap) gap = NR - last - 1
            last = NR
        }
        END { if (n) said() }' > "$scratch/whole"
    echo "each sound heard, ms from its start to its end and its longest silence: $(tr '\n' ';' < "$scratch/whole")"
    awk '$1 < 26 || $2 >= 1 { bad = 1 } END { exit bad }' "$scratch/whole" ||
        fail "a fall step's sound was not heard whole (35 ms, no silence in it; at least 26 ms of it heard)"
    exit 0
    ;;
heard) ;;
*) fail "no step $step" ;;
esac

# The recording, and a mark of how far it has gone at each point of the game that matters.
record_sink
cat > "$scratch/mark" <<MARK
#!/bin/sh
stat -c %s "$scratch/sink.raw" >> "$scratch/marks"
MARK
chmod +x "$scratch/mark"
mark=exec:$scratch/mark
sleep 0.5

# Column 1, then column 5, then M and one more landing. Each landing is followed by a second for
# its sound (and the next brick's) to reach the recording.
"$x11_session" "$program" click:Button1 brick:3 key:Left key:Left brick:1 "$mark" land wait:1000 "$mark" \
    key:Right*4 brick:5 "$mark" land wait:1000 "$mark" key:m wait:500 "$mark" land wait:1000 \
    || fail "the game did not play its session"
sleep 0.5
stop_recording
config_file=$XDG_CONFIG_HOME/tileroots/tileroots.conf
settings=${TILEROOTS_SOUND_SETTINGS:-}
if [ -n "$settings" ]; then
    "$settings" muted || fail "M did not keep the choice (above)"
else
    grep -qx 'sound=false' "$config_file" || fail "M did not keep the choice in $config_file"
fi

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

# No sound server, no sound card: the game, with its sound on again, plays in silence and says so
# once.
[ -z "$settings" ] || "$settings" forget || fail "the game's settings could not be forgotten"
PULSE_SERVER=unix:$scratch/none X11_SESSION_STDERR=$scratch/stderr XDG_CONFIG_HOME=$scratch/config-silent \
    "$x11_session" "$program" click:Button1 brick:3 key:Left brick:2 land wait:500 ||
    fail "the game did not play without a sound server"
lines=$(said | grep -c . || true)
echo "without a sound server the game said: $(said)"
[ "$lines" -eq 1 ] && said | grep '^tileroots: no sound: ' >/dev/null ||
    fail "without a sound server the game did not say so in one line"
echo "the sounds were heard where the brick landed, and not after M"
