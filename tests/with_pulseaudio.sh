#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs COMMAND against a PulseAudio of its own, with a null sink "speakers" as the default output
# (PULSE_SERVER set), and ends the server after it. Skips (77) where PulseAudio or its tools are not
# installed.
#   usage: with_pulseaudio.sh COMMAND [ARG...]
set -euo pipefail
command -v pulseaudio > /dev/null || { echo "SKIP: PulseAudio is not installed (pulseaudio)"; exit 77; }
command -v parec > /dev/null || { echo "SKIP: PulseAudio's tools are not installed (pulseaudio-utils)"; exit 77; }
source "$(dirname "$0")/../harness/private-pulseaudio.sh"
scratch=$(mktemp -d)
trap 'stop_private_pulseaudio; rm -rf "$scratch"' EXIT
start_private_pulseaudio "$scratch" speakers || { echo "FAIL: no sound server of the test's own" >&2; exit 1; }
"$@"
