#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program answers its command line with no display at all: --version and --help on standard
# output with status 0, a wrong option in one line with status 2, and no display in one line with
# status 1, never an abort.
# usage: check_program_answers.sh PROGRAM VERSION
set -uo pipefail
program=$1
version=$2
fail() { echo "FAIL: $*"; exit 1; }

# Runs the program with no display; sets out, err and status.
run() {
    local o e
    o=$(mktemp) e=$(mktemp)
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@" > "$o" 2> "$e"
    status=$?
    out=$(cat "$o") err=$(cat "$e")
    rm -f "$o" "$e"
}

run --version
[ "$status" -eq 0 ] && [ "$out" = "tileroots $version" ] && [ -z "$err" ] ||
    fail "--version: status $status, out '$out', err '$err'"
run --help
[ "$status" -eq 0 ] && grep -q "^Usage: tileroots" <<< "$out" && grep -q -- "--version" <<< "$out" && [ -z "$err" ] ||
    fail "--help: status $status, out '$out', err '$err'"
run --no-such-option
[ "$status" -eq 2 ] && [ -z "$out" ] && [ "$(wc -l <<< "$err")" -eq 1 ] && grep -q "unknown option '--no-such-option'" <<< "$err" ||
    fail "a wrong option: status $status, out '$out', err '$err'"
run
[ "$status" -eq 1 ] && [ -z "$out" ] && [ "$(wc -l <<< "$err")" -eq 1 ] && grep -q "no display" <<< "$err" ||
    fail "no display: status $status, out '$out', err '$err'"
echo "the program answers --version, --help, a wrong option and a missing display"
