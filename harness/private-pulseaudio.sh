# SPDX-License-Identifier: GPL-3.0-or-later
# A PulseAudio of the caller's own, for the tests and the benchmarks that listen to the game. Sourced:
#   start_private_pulseaudio FOLDER [SINK]   a null sink SINK (speakers) as the default output, 48 kHz,
#       on a socket in FOLDER, with nothing of the user's (no cookie, no D-Bus, no other module);
#       exports PULSE_SERVER; fails, saying why, if the server does not answer within 5 s
#   stop_private_pulseaudio                  ends it
# The caller's trap should call stop_private_pulseaudio.

private_pulseaudio_pid=

start_private_pulseaudio() {
    local folder=$1 sink=${2:-speakers}
    command -v pulseaudio > /dev/null || { echo "PulseAudio is not installed (pulseaudio)" >&2; return 1; }
    cat > "$folder/server.pa" <<PA
load-module module-null-sink sink_name=$sink rate=48000
set-default-sink $sink
load-module module-native-protocol-unix auth-anonymous=1 socket=$folder/native
PA
    HOME=$folder XDG_RUNTIME_DIR=$folder pulseaudio -n -F "$folder/server.pa" --daemonize=no --exit-idle-time=-1 \
        --log-target=file:"$folder/server.log" &
    private_pulseaudio_pid=$!
    export PULSE_SERVER=unix:$folder/native
    for _ in $(seq 50); do
        pactl info > /dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "PulseAudio did not start: $(tail -3 "$folder/server.log" 2> /dev/null)" >&2
    return 1
}

stop_private_pulseaudio() {
    # A server a test stopped (SIGSTOP) would not end until it goes on.
    [ -z "$private_pulseaudio_pid" ] || kill -CONT "$private_pulseaudio_pid" 2> /dev/null || true
    [ -z "$private_pulseaudio_pid" ] || kill "$private_pulseaudio_pid" 2> /dev/null || true
    private_pulseaudio_pid=
}
