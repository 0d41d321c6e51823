#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build as a Windows player meets it, under Wine, one step at a time (each a test of its
# own; the steps after `install` use its prefix, in STATE_DIR):
#   install       a fresh prefix; the installer installs silently for the machine
#   files         exactly the zip's files and the uninstaller are installed
#   resources     the program's icon resource is the game's icon, byte for byte, and its version
#                 resource gives the version and a description
#   registry      the Start-menu entry, the uninstall entry with its name and icon, and the
#                 installer's key under the name of the developer the build was made with
#   play-linux    a game played by sight on Linux: read by OCR, steered, dropped, watched, lost
#   play-wine     the same game with the installed program under Wine, as the Start menu starts it
#   picture       the game's texts under Wine are drawn as on Linux
#   sound         the installed game's sounds under Wine, as tests/check_sound.sh hears them on Linux
#                 (its step heard: left and right, M, no server), and M's choice kept in the user's
#                 registry; the output closed between two fall steps and each opening heard
#                 (check_sound.sh's apart). (A server stopped while the game plays: the game plays on
#                 and says so, but Wine's own sound driver then fails as the program ends, which Wine
#                 does not allow.)
#   output        the game's sound output on Windows through a life of its own (tests/windows/
#                 output_check.cpp), beside the installed game's libraries, the server's streams
#                 looked at meanwhile: no stream before a sound; a stream for a fall step, released
#                 once heard; a stream for each of two sounds that overlap, both released; the
#                 speaker's end while a sound plays returns at once, releases its stream and leaves
#                 no thread of the program's behind
#   screen-reader in a prefix of its own, the installed game as a Windows screen reader meets it: a
#                 stand-in for UI Automation's core (tests/windows) says a client listens and records
#                 what the game raises; the window is asked for its UI Automation root as a screen
#                 reader first does; then a game by keys to the loss: every sentence the narrator says
#                 is raised as a notification, once, in order, right after the state line it goes
#                 with and one name change of that line, which has the focus (a screen reader's
#                 braille follows it); no other element is renamed
#   choice        what to practise, set for the machine in HKEY_LOCAL_MACHINE\Software\tileroots\tileroots
#                 as a school sets it: with squares=11-20 (and fall=key, each brick waiting while it is
#                 read), every brick of a game read by OCR is one of 11² to 20²; with fall=key alone,
#                 the brick waits at the top until Down (tests/check_choice.sh)
#   progress      a named pupil's game (player=Zoe in the account's registry): her file in the account's
#                 AppData\Roaming\org.tileroots.Tileroots, counting her misses, and --export-progress
#   portable      the zip, unpacked, starts and plays
#   current-user  in a prefix of its own, the install for one user and its uninstaller; then an install
#                 elsewhere, with /D=, and its uninstaller
#   uninstall     the uninstaller leaves the C: drive as it was and no registry key of the game's;
#                 then STATE_DIR goes (TILEROOTS_KEEP_SCRATCH=1 keeps it)
#
# usage: check_windows.sh STEP SOURCE_DIR WINDOWS_BUILD_DIR STATE_DIR X11_SESSION LINUX_PROGRAM
# Skips (77) with its reason where Wine, the OCR, the resource reader or the Windows build is missing.
set -euo pipefail
[ $# -eq 6 ] || { echo "usage: $0 STEP SOURCE_DIR WINDOWS_BUILD_DIR STATE_DIR X11_SESSION LINUX_PROGRAM" >&2; exit 2; }
step=$1 source_dir=$2 windows_build=$3 state=$4 x11_session=$5 linux_program=$6

skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

source "$source_dir/harness/wine.sh"
find_wine || skip "Wine is not installed (wine64)"
for tool in tesseract convert compare wrestool unzip Xvfb; do
    command -v "$tool" >/dev/null || skip "$tool is missing (tesseract-ocr, imagemagick, icoutils, unzip, xvfb)"
done
# A missing build is a reason to skip, not a failure: the globs match nothing rather than fail.
shopt -s nullglob
installers=("$windows_build"/tileroots-*-win64.exe)
zips=("$windows_build"/tileroots-*-win64.zip)
shopt -u nullglob
[ ${#installers[@]} -gt 0 ] && [ ${#zips[@]} -gt 0 ] || skip "no Windows build in $windows_build (./package-windows makes one)"
installer=${installers[0]} zip=${zips[0]}
# The version and maker the Windows build was made with, as it writes them: the installer keeps its
# key under the maker's name.
[ -f "$windows_build/build-info.sh" ] || skip "the Windows build in $windows_build says nothing of itself (build-info.sh)"
source "$windows_build/build-info.sh"
developer=${TILEROOTS_BUILT_DEVELOPER:?} version=${TILEROOTS_BUILT_VERSION:?}
developer_key="HKLM\\Software\\$developer"

# The prefix the steps share; the current user's prefix is its own. Each step has its own screen and
# its own scratch folder.
prefix=$state/prefix
[ "$step" = current-user ] && prefix=$state-user/prefix
[ "$step" = screen-reader ] && prefix=$state-uia/prefix
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
# No .NET or HTML engine to offer to download: the prefix stays as Wine ships it.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset WAYLAND_DISPLAY
scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
    # Only a step that ran Wine ends its server: the shared prefix's may be another step's.
    case $step in
    files | resources | play-linux | picture) ;;
    *) "$wineserver" -k 2>/dev/null || true ;;
    esac
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
# Where a game under Wine does not end after its close: Wine's processes, and where each of their
# threads is, as Wine's debugger sees them.
cat >"$scratch/on-hold" <<EOF
#!/bin/sh
echo "Wine's processes (pid, state, age, kernel wait, command):"
ps -eo pid,stat,etime,wchan:24,args | grep -E '[.]exe|[w]ineserver'
"$wine" winedbg --command "info process"
"$wine" winedbg --command "bt all"
EOF
chmod +x "$scratch/on-hold"
export X11_SESSION_ON_HOLD=$scratch/on-hold

# A screen of its own for the installer, the uninstaller and the game, as a Windows user has.
start_screen() {
    Xvfb -displayfd 9 -nolisten tcp -screen 0 1024x768x24 9>"$scratch/display" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$scratch/display" ] && break
        sleep 0.1
    done
    [ -s "$scratch/display" ] || fail "Xvfb did not start"
    export DISPLAY=:$(cat "$scratch/display")
}

# Wine shows the host's fonts to Windows programs, the free comic face among them; Windows has no
# such face, and some editions lack Comic Sans MS: under Wine the game sees the host's TrueType
# fonts alone (Wine reads each folder fontconfig names), no comic face, and must show the one it
# ships. Every Wine process reads it: each registers the fonts it sees for the programs after it.
export FONTCONFIG_FILE=$(dirname "$prefix")/fonts.conf
fonts_for_wine() {
    mkdir -p "$1/fontconfig"
    cat >"$1/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype</dir>
  <cachedir>$1/fontconfig</cachedir>
</fontconfig>
EOF
}

drive_c=$prefix/drive_c
program_dir="$drive_c/Program Files/TILEROOTS"
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/TILEROOTS"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TILEROOTS'
user_uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\TILEROOTS'
# Everything on the C: drive but Wine's own temporary files, and the registry keys the installer writes.
tree() { (cd "$drive_c" && find . -path './users/*/Temp' -prune -o -path './windows' -prune -o -print | sort); }
has_key() { "$wine" reg query "$1" >/dev/null 2>&1; }

# A fresh prefix at $prefix, and what its C: drive holds before anything is installed.
fresh_prefix() {
    rm -rf "$(dirname "$prefix")"
    mkdir -p "$(dirname "$prefix")"
    fonts_for_wine "$(dirname "$prefix")"
    "$wine" wineboot -i >/dev/null 2>&1 || fail "wineboot could not make a prefix"
    "$wineserver" -w
    tree >"$(dirname "$prefix")/before.txt"
}

# The files the portable zip holds, which the installer must install too: unpacked in $scratch/zip.
unzip -q "$zip" -d "$scratch/zip"
portable=$(find "$scratch/zip" -mindepth 1 -maxdepth 1 -type d | head -1)
(cd "$portable" && find . -type f | sort) >"$scratch/zip-files.txt"

# Checks that $1 (a Unix folder) holds exactly the zip's files and the uninstaller.
check_installed_files() {
    (cd "$1" && find . -type f | sort) >"$scratch/installed.txt"
    { cat "$scratch/zip-files.txt"; echo ./Uninstall.exe; } | sort | diff - "$scratch/installed.txt" ||
        fail "the installer did not install what the zip holds (above: < zip, > installed)"
}

# The machine's install, which the install step made.
installed() {
    [ -f "$program_dir/tileroots.exe" ] || fail "no install in the prefix (the windows_install step failed)"
}
# The installed game as the Start menu starts it (no option, no Qt setting from the environment), as
# a program that a session starts: $scratch/installed-game.
installed_game() {
    cat >"$scratch/installed-game" <<EOF
#!/bin/sh
unset QT_QPA_PLATFORM
cd "$program_dir" && exec "$wine" 'C:\\Program Files\\TILEROOTS\\tileroots.exe'
EOF
    chmod +x "$scratch/installed-game"
}

read_window=$source_dir/tests/read_window.sh
new_game=click:Button1

# One game played by sight with program $1 (named $2 in the pictures), as a player who reads the
# window: a new game; the brick steered, by what the OCR reads, onto the panel of its square and
# dropped; the score then reads 1; the steps given after the name; then bricks missed until the game
# is lost, which the window then says, with the squares to review; the window closed.
play_by_sight() {
    local program=$1 name=$2 score
    shift 2
    local pictures=$state-pictures
    # Only this game's pictures go: the other's step may have run first.
    mkdir -p "$pictures"
    rm -f "$pictures/$name.ppm" "$pictures/$name-lost.ppm"
    cat >"$scratch/read-$name" <<EOF
#!/bin/sh
exec "$read_window" column "$pictures/$name.ppm" >"$scratch/$name-column"
EOF
    chmod +x "$scratch/read-$name"
    "$x11_session" "$program" "$new_game" brick:3 "shot:$pictures/$name.ppm" "exec:$scratch/read-$name" \
        "steer-to:$scratch/$name-column" wait:300 "shot:$scratch/$name-hit.ppm" "$@" \
        miss-until:10 "shot:$pictures/$name-lost.ppm" || fail "the game $name failed (above)"
    echo "$name: the brick goes to column $(cat "$scratch/$name-column")"
    score=$("$read_window" score "$scratch/$name-hit.ppm") || fail "$name: the score cannot be read"
    [ "$score" = 1 ] || fail "$name: the score after a hit reads $score, not 1"
    "$read_window" lost "$pictures/$name-lost.ppm" >/dev/null || fail "$name: the lost game cannot be read"
    reviewed=$("$read_window" review "$pictures/$name-lost.ppm") || fail "$name: the review of the loss cannot be read"
    echo "$name: the score reads 1 after the hit; the lost game reads Perdu !, and reviews" $reviewed
}

# The keys, then six fall steps watched from outside against their schedule: the same on both.
moves=(brick:3 key:Left brick:2 key:Right*2 brick:4 key:Down*3 brick:4,3 land brick:3 ticks:6,1000)

case $step in
install)
    fresh_prefix
    start_screen
    start=$(date +%s%N)
    "$wine" "$installer" /S
    "$wineserver" -w
    echo "installed in $((($(date +%s%N) - start) / 1000000)) ms"
    [ -f "$program_dir/tileroots.exe" ] || fail "no tileroots.exe in C:\\Program Files\\TILEROOTS"
    ;;
files)
    installed
    check_installed_files "$program_dir"
    # Qt's own words in French: Debian's catalogue, as the game loads it from beside itself.
    cmp -s "$program_dir/translations/qtbase_fr.qm" /usr/share/qt6/translations/qtbase_fr.qm ||
        fail "translations/qtbase_fr.qm is not Debian's French catalogue of Qt's"
    echo "installed: the zip's $(wc -l <"$scratch/zip-files.txt") files and the uninstaller, Qt's French catalogue among them"
    ;;
resources)
    installed
    wrestool -x -t 14 "$program_dir/tileroots.exe" >"$scratch/icon.ico" || fail "the program has no icon resource"
    # wrestool writes the icon's directory and pictures as they were linked in, then a copy of the
    # resource's own group directory.
    cmp -s -n "$(stat -c %s "$source_dir/data/icons/tileroots.ico")" "$scratch/icon.ico" \
        "$source_dir/data/icons/tileroots.ico" ||
        fail "the program's icon is not the game's (data/icons/tileroots.ico)"
    wrestool -x --raw -t 16 "$program_dir/tileroots.exe" | iconv -f UTF-16LE -t UTF-8 2>/dev/null |
        tr -c '[:print:]' '\n' | grep -v '^$' >"$scratch/version.txt" || true
    for field in FileVersion ProductVersion; do
        grep -A1 -x "$field" "$scratch/version.txt" | grep -x "$version" >/dev/null || fail "the program's $field is not $version"
    done
    grep -q 'square numbers' "$scratch/version.txt" || fail "the program's version resource has no description"
    echo "the program's icon is the game's; its version resource says $version"
    ;;
registry)
    installed
    [ -f "$menu/TILEROOTS.lnk" ] || fail "no Start-menu entry TILEROOTS for all users"
    grep -a -q -i 'tileroots.exe' "$menu/TILEROOTS.lnk" || fail "the Start-menu entry does not start tileroots.exe"
    "$wine" reg query "$uninstall_key" >"$scratch/key.txt" 2>&1 || fail "no uninstall entry in HKLM"
    grep -q 'DisplayName.*TILEROOTS' "$scratch/key.txt" || fail "the uninstall entry has no name: $(cat "$scratch/key.txt")"
    grep -q 'DisplayIcon.*tileroots.exe' "$scratch/key.txt" || fail "the uninstall entry has no icon"
    "$wine" reg query "$developer_key\TILEROOTS" >"$scratch/developer.txt" 2>&1 ||
        fail "no key $developer_key\TILEROOTS, under the build's developer: $(cat "$scratch/developer.txt")"
    echo "the Start-menu entry, the uninstall entry and $developer_key\TILEROOTS are there"
    ;;
play-linux)
    cat >"$scratch/linux-game" <<EOF
#!/bin/sh
unset FONTCONFIG_FILE
exec "$linux_program"
EOF
    chmod +x "$scratch/linux-game"
    play_by_sight "$scratch/linux-game" linux "${moves[@]}"
    ;;
play-wine)
    installed
    installed_game
    play_by_sight "$scratch/installed-game" wine "${moves[@]}"
    ;;
picture)
    for name in linux wine; do
        [ -s "$state-pictures/$name.ppm" ] || fail "no picture of the game on $name (the windows_play_$name step failed)"
    done
    # The game's own text rendering is the same on both: its fixed texts ("Score :", "Explications")
    # differ in few pixels by more than a tenth of their value (Windows' own engines draw the face
    # thinner and greyer: about 500 pixels).
    source "${TILEROOTS_LAYOUT:?TILEROOTS_LAYOUT must name the layout the build writes, tests/layout.sh}"
    differing=0
    for rectangle in "${Label1[2]}x${Label1[3]}+${Label1[0]}+${Label1[1]}" \
                     "${Button2[2]}x${Button2[3]}+${Button2[0]}+${Button2[1]}"; do
        n=$(compare -metric AE -fuzz 10% "$state-pictures/linux.ppm[$rectangle]" "$state-pictures/wine.ppm[$rectangle]" \
            null: 2>&1) || true
        [[ $n =~ ^[0-9]+$ ]] || fail "cannot compare the pictures: $n"
        differing=$((differing + n))
    done
    echo "the fixed texts differ from Linux's in $differing pixels by more than a tenth"
    [ "$differing" -le 200 ] || fail "under Wine the game's texts are not drawn as on Linux ($differing pixels differ)"
    [ -z "${TILEROOTS_WINE_SHOT:-}" ] || convert "$state-pictures/wine.ppm" "$TILEROOTS_WINE_SHOT"
    ;;
sound)
    installed
    command -v pulseaudio >/dev/null && command -v parec >/dev/null ||
        skip "PulseAudio and its tools are not installed (pulseaudio, pulseaudio-utils)"
    # Where no sound server answers, Wine would fall back to ALSA and write its complaints: the
    # game's one line says it all.
    export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winealsa.drv=d"
    installed_game
    settings_key='HKCU\Software\tileroots\tileroots'
    # The game's settings as check_sound.sh asks for them: M's choice kept in the user's registry,
    # or the settings forgotten. reg, with no screen, leaves a Wine server whose desktop has none for
    # 3 s: the game must not start in it.
    cat >"$scratch/registry-settings" <<EOF
#!/bin/sh
case \$1 in
muted) "$wine" reg query '$settings_key' /v sound 2>/dev/null | grep -i 'sound.*false' >/dev/null ||
    { echo "M did not keep the choice in $settings_key" >&2; exit 1; } ;;
forget) "$wine" reg delete 'HKCU\Software\tileroots' /f >/dev/null 2>&1 || true ;;
esac
"$wineserver" -k 2>/dev/null || true
EOF
    chmod +x "$scratch/registry-settings"
    "$scratch/registry-settings" forget
    TILEROOTS_SOUND_SETTINGS=$scratch/registry-settings "$source_dir/tests/check_sound.sh" heard "$x11_session" \
        "$scratch/installed-game" || fail "under Wine the sounds were not heard as on Linux (above)"
    "$scratch/registry-settings" forget
    echo "under Wine the sounds are heard where the bricks land, M silences them and is kept in $settings_key"
    "$source_dir/tests/check_sound.sh" apart "$x11_session" "$scratch/installed-game" ||
        fail "under Wine the output was not closed between the fall steps, or an opening was not heard (above)"
    ;;
output)
    installed
    [ -f "$windows_build/output_check.exe" ] ||
        fail "no output_check.exe in $windows_build: the Windows build makes it (tests/windows)"
    command -v pulseaudio >/dev/null && command -v pactl >/dev/null ||
        skip "PulseAudio and its tools are not installed (pulseaudio, pulseaudio-utils)"
    export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winealsa.drv=d"
    source "$source_dir/harness/private-pulseaudio.sh"
    trap 'kill "${looker:-}" 2>/dev/null || true; stop_private_pulseaudio; cleanup' EXIT
    start_private_pulseaudio "$scratch" speakers >/dev/null || fail "no sound server of the test's own"
    # The server's streams, a line a look: how many, and the time the server had said so by.
    (while :; do n=$(pactl list short sink-inputs | grep -c . || true); echo "$(date +%s.%N) $n"; sleep 0.01; done) >"$scratch/looks" &
    looker=$!
    WINEPATH='C:\Program Files\TILEROOTS' "$wine" "$windows_build/output_check.exe" >"$scratch/said" 2>"$scratch/stderr" ||
        { cat "$scratch/said" "$scratch/stderr"; fail "output_check.exe failed"; }
    sleep 0.3
    kill "$looker"
    tr -d '\r' <"$scratch/said" >"$scratch/moments"
    cat "$scratch/moments"
    [ ! -s "$scratch/stderr" ] || { cat "$scratch/stderr"; fail "the output said something on its error output (above)"; }
    # Each moment's looks: the most streams seen in it, and in its last LAST seconds.
    streams() { # MOMENT NEXT_MOMENT LAST
        awk -v from="$(awk -v m="$1" '$2 == m { print $1 }' "$scratch/moments")" \
            -v to="$(awk -v m="$2" '$2 == m { print $1 }' "$scratch/moments")" -v last="$3" '
            $1 >= from && $1 < to { n++; if ($2 > most) most = $2; if ($1 >= to - last && $2 > tail) tail = $2 }
            END { printf "%d %d %d\n", n, most, tail }' "$scratch/looks"
    }
    read -r n most _ < <(streams quiet step 0)
    echo "before a sound: $n looks, at most $most streams"
    [ "$n" -gt 0 ] && [ "$most" = 0 ] || fail "a stream was open before any sound (or the server was not looked at)"
    read -r n most tail < <(streams step overlap 0.15)
    echo "a fall step: at most $most streams, $tail in the last 150 ms of its 400"
    [ "$most" = 1 ] && [ "$tail" = 0 ] || fail "a fall step's sound did not have a stream of its own, released once heard"
    read -r n most tail < <(streams overlap ending 0.5)
    echo "two sounds over each other: at most $most streams, $tail in the last 500 ms of the 2600"
    [ "$most" = 2 ] && [ "$tail" = 0 ] || fail "two sounds over each other did not have a stream each, both released once heard"
    ms=$(sed -n 's/^[0-9.]* ended \([0-9]*\) ms$/\1/p' "$scratch/moments")
    ended=$(awk '$2 == "ended" { print $1 }' "$scratch/moments")
    after=$(awk -v t="$ended" '$1 >= t + 0.1 && $1 < t + 0.3 && $2 > most { most = $2 } END { print most + 0 }' "$scratch/looks")
    echo "the speaker's end while the loss plays took $ms ms; then at most $after streams"
    [ -n "$ms" ] && [ "$ms" -le 250 ] || fail "the speaker's end while a sound played took ${ms:-?} ms"
    [ "$after" = 0 ] || fail "a stream was left after the speaker's end"
    read -r _ before after < <(grep '^threads ' "$scratch/moments")
    echo "the program's threads: $before before the speaker, $after right after its end"
    [ "$before" = "$after" ] || fail "the speaker's end left the program $after threads where it had $before"
    ;;
screen-reader)
    for tool in uiautomationcore.dll uia_first_look.exe; do
        [ -f "$windows_build/$tool" ] || fail "no $tool in $windows_build: the Windows build makes it (tests/windows)"
    done
    fresh_prefix
    start_screen
    "$wine" "$installer" /S
    "$wineserver" -w
    installed
    # UI Automation's core as on a machine where a screen reader runs: clients listen. Qt loads it from
    # the system's folder.
    cp "$windows_build/uiautomationcore.dll" "$drive_c/windows/system32/uiautomationcore.dll"
    export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;uiautomationcore=n"
    record=$scratch/ui-automation.txt
    : >"$record"
    TILEROOTS_UIA_RECORD=$("$wine" winepath -w "$record" 2>/dev/null | tr -d '\r')
    export TILEROOTS_UIA_RECORD
    installed_game
    printf '#!/bin/sh\nexec "%s" "%s"\n' "$wine" "$windows_build/uia_first_look.exe" >"$scratch/first-look"
    # Each group of keys is marked in the record before it is pressed.
    for mark in new-game left landing to-the-loss; do
        printf '#!/bin/sh\necho "mark %s" >>"%s"\n' "$mark" "$record" >"$scratch/mark-$mark"
    done
    chmod +x "$scratch/first-look" "$scratch"/mark-*
    "$x11_session" "$scratch/installed-game" "exec:$scratch/first-look" "exec:$scratch/mark-new-game" "$new_game" \
        brick:3 wait:300 "exec:$scratch/mark-left" key:Left brick:2 wait:300 "exec:$scratch/mark-landing" land \
        wait:300 "exec:$scratch/mark-to-the-loss" miss-until:10 wait:500 || fail "the game under Wine failed (above)"
    echo "what the game raised for screen readers, as the stand-in for UI Automation recorded it:"
    sed 's/^/  /' "$record"
    grep -q -x 'root TILEROOTS' "$record" || fail "the window gave no UI Automation root named TILEROOTS"
    # The sentence that must follow a change of the state line (a text element, 50020), from the line
    # before and the line after: a step says the square; a landing the score or the misses, the warning
    # at the ninth, and the next brick; the loss the squares to review.
    expected_sentence() {
        local before=$1 after=$2
        local line='^([0-9]+)² : ([0-9]+) score ([0-9]+), ([0-9]+) erreurs?$'
        if [[ $after == "Perdu ! "* ]]; then
            local review="" part
            while IFS= read -r part; do
                [[ $part =~ ^([0-9]+)²\ :\ ([0-9]+)$ ]] || return 1
                review+="${review:+ ; }${BASH_REMATCH[1]} au carré, ${BASH_REMATCH[2]}"
            done < <(sed 's/^Perdu ! //; s/, /\n/g' <<<"$after")
            echo "10 erreurs, Perdu ! À revoir : $review."
            return
        fi
        [[ $after =~ $line ]] || return 1
        local number=${BASH_REMATCH[1]} square=${BASH_REMATCH[2]} score=${BASH_REMATCH[3]} misses=${BASH_REMATCH[4]}
        local was_score=0 was_misses=0
        if [[ $before =~ $line ]]; then
            was_score=${BASH_REMATCH[3]} was_misses=${BASH_REMATCH[4]}
            if [ "$score" = "$was_score" ] && [ "$misses" = "$was_misses" ] && [ "${before%%²*}" = "$number" ]; then
                echo "$square"
                return
            fi
        fi
        if [ "$score" != "$was_score" ]; then
            echo "Score $score, $number au carré, $square"
        elif [ "$misses" = 9 ]; then
            echo "9 erreurs, Vous n'avez plus le droit à l'erreur ! $number au carré, $square"
        elif [ "$misses" != "$was_misses" ]; then
            echo "$misses erreur$([ "$misses" -gt 1 ] && echo s), $number au carré, $square"
        else
            echo "$number au carré, $square"  # a new game's first brick
        fi
    }
    # Read in order: each change of the state line is followed by its sentence, once, before anything
    # else changes; the focus goes to the state line, read as the game stands, and nowhere else.
    state="Nouvelle partie" section="" pending="" said=0 focused=0 renamed=0 names=0
    declare -A sentences_in=()
    while IFS= read -r entry; do
        case $entry in
        "mark "*)
            [ -z "$pending" ] || fail "no notification said \"$pending\" before the $section keys ended"
            section=${entry#mark }
            sentences_in[$section]=0
            ;;
        "focus 50020 "*)
            focused=1
            ;;
        "focus "*)
            fail "the focus went elsewhere than the state line: $entry"
            ;;
        "text 50020 "*)
            after=${entry#text 50020 }
            if [ "$after" != "$state" ]; then
                [ -z "$pending" ] || fail "no notification said \"$pending\" before the state line changed again"
                pending=$(expected_sentence "$state" "$after") || fail "the state line read \"$after\""
                state=$after renamed=0
            fi
            ;;
        "property 30005 "*)
            # A name change: only of the focused state line, as it reads now, which a screen reader
            # then reads again and shows on its braille line.
            [ "$entry" = "property 30005 50020 $state" ] && [ "$focused" = 1 ] ||
                fail "a name change of an element that is not the focused state line: $entry (the line reads \"$state\")"
            renamed=$((renamed + 1))
            names=$((names + 1))
            ;;
        "notification "*)
            [ -n "$pending" ] || fail "a notification came with no change of the state line before it: $entry"
            [ "$renamed" = 1 ] ||
                fail "the state line \"$state\" was renamed $renamed times before its sentence, not once: $entry"
            # Keys that came together in one go are told in one sentence, the squares passed first.
            said_now=${entry#notification }
            [ "$said_now" = "$pending" ] || [[ $said_now =~ ^([0-9]+,\ )+(.*)$ && ${BASH_REMATCH[2]} == "$pending" ]] ||
                fail "the notification said \"$said_now\", not \"$pending\""
            pending=""
            said=$((said + 1))
            sentences_in[$section]=$((sentences_in[$section] + 1))
            ;;
        esac
    done <"$record"
    [ -z "$pending" ] || fail "no notification said \"$pending\" at the end"
    [ "$focused" = 1 ] || fail "the focus never went to the state line"
    grep -q -x "focus 50020 $(sed -n 's/^text 50020 //p' "$record" | head -1)" "$record" ||
        fail "the focus came to the state line before it read the new game's first brick"
    for section in new-game left landing; do
        [ "${sentences_in[$section]:-0}" = 1 ] || fail "the $section keys raised ${sentences_in[$section]:-0} notifications, not 1"
    done
    [[ $state == "Perdu ! "* ]] || fail "the game did not end on the loss's state line: \"$state\""
    echo "the installed game raised $said notifications, each once and right after its state line and one name change" \
        "of it ($names in all, none of another element), the last the review"
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$(dirname "$prefix")"
    ;;
choice)
    installed
    installed_game
    school_key='HKLM\Software\tileroots\tileroots'
    forget_school() {
        "$wine" reg delete 'HKLM\Software\tileroots' /f >/dev/null 2>&1 || true
        "$wineserver" -w
    }
    trap 'forget_school; cleanup' EXIT
    for choice in squares key; do
        forget_school
        case $choice in
        squares)
            "$wine" reg add "$school_key" /v squares /t REG_SZ /d 11-20 /f >/dev/null
            "$wine" reg add "$school_key" /v fall /t REG_SZ /d key /f >/dev/null
            ;;
        key) "$wine" reg add "$school_key" /v fall /t REG_SZ /d key /f >/dev/null ;;
        esac
        "$wineserver" -w
        CHOICE_SETTINGS=none "$source_dir/tests/check_choice.sh" "$choice" "$x11_session" "$scratch/installed-game" \
            "$source_dir" || fail "under Wine the game did not play what $school_key says (above)"
    done
    "$wine" reg query 'HKCU\Software\tileroots\tileroots' /v squares >/dev/null 2>&1 &&
        fail "the game wrote the player's own choice, which nobody made"
    echo "under Wine the game plays what $school_key says, for every account"
    ;;
progress)
    # A named pupil's progress, kept where Windows keeps a program's data for the account, and the
    # teacher's export of it.
    installed
    installed_game
    own_key='HKCU\Software\tileroots\tileroots'
    kept_in() { find "$drive_c/users" -path '*/AppData/Roaming/org.tileroots.Tileroots' -type d; }
    forget_pupils() {
        "$wine" reg delete "$own_key" /v player /f >/dev/null 2>&1 || true
        kept_in | while read -r folder; do rm -rf "$folder"; done
        rm -f "$drive_c/users/Public/classe.csv"
        "$wineserver" -w
    }
    trap 'forget_pupils; cleanup' EXIT
    forget_pupils
    "$wine" reg add "$own_key" /v player /t REG_SZ /d Zoe /f >/dev/null
    "$wineserver" -w
    "$x11_session" "$scratch/installed-game" "$new_game" miss-until:3 || fail "Zoe's game did not play (above)"
    files=$(find "$drive_c/users" -path '*/AppData/Roaming/org.tileroots.Tileroots/pupil-*.txt')
    [ "$(grep -c . <<<"$files")" = 1 ] || fail "not one pupil's file in the account's AppData\Roaming: $files"
    grep -x 'name Zoe' "$files" >/dev/null || fail "the pupil's file is not Zoe's: $(cat "$files")"
    misses=$(awk 'p && NF == 6 { m += $4 } /^n drawn/ { p = 1 } END { print m + 0 }' "$files")
    [ "$misses" = 3 ] || fail "Zoe's file counts $misses misses, where she missed 3: $(cat "$files")"
    "$wine" 'C:\Program Files\TILEROOTS\tileroots.exe' --export-progress 'C:\users\Public\classe.csv' ||
        fail "--export-progress failed under Wine"
    "$wineserver" -w
    export_file="$drive_c/users/Public/classe.csv"
    head -n 1 "$export_file" | tr -d '\r' | grep -x 'pupil;n;drawn;hits;misses;box;last_drawn' >/dev/null ||
        fail "the export's first line does not name its fields: $(head -n 1 "$export_file")"
    exported=$(awk -F';' 'NR > 1 && $1 == "Zoe" { m += $5 } END { print m + 0 }' "$export_file")
    [ "$exported" = 3 ] || fail "the export counts $exported misses of Zoe's, not 3: $(cat "$export_file")"
    echo "under Wine Zoe's progress is kept in $(kept_in | sed "s|$drive_c|C:|"), and the export counts her 3 misses"
    ;;
portable)
    installed
    cat >"$scratch/portable-game" <<EOF
#!/bin/sh
unset QT_QPA_PLATFORM
cd "$portable" && exec "$wine" tileroots.exe
EOF
    chmod +x "$scratch/portable-game"
    "$x11_session" "$scratch/portable-game" "$new_game" brick:3 key:Right brick:4 || fail "the portable game did not play"
    echo "the portable zip plays where it was unpacked"
    ;;
current-user)
    fresh_prefix
    start_screen
    "$wine" "$installer" /S /CurrentUser
    "$wineserver" -w
    user_dir=$(find "$drive_c/users" -path '*/AppData/Local/Programs/TILEROOTS' -type d | head -1)
    [ -n "$user_dir" ] || fail "no install in the user's AppData\\Local\\Programs\\TILEROOTS"
    [ ! -e "$program_dir" ] || fail "an install for one user went to Program Files"
    check_installed_files "$user_dir"
    user_menu=$(find "$drive_c/users" -path '*/Start Menu/Programs/TILEROOTS/TILEROOTS.lnk' | head -1)
    [ -n "$user_menu" ] || fail "no Start-menu entry for the user"
    has_key "$user_uninstall_key" || fail "no uninstall entry in HKCU"
    ! has_key "$uninstall_key" || fail "an install for one user wrote an uninstall entry for the machine"
    "$wine" "$("$wine" winepath -w "$user_dir/Uninstall.exe")" /S
    "$wineserver" -w
    [ ! -e "$user_dir" ] || fail "the uninstaller left the user's install"
    ! has_key "$user_uninstall_key" || fail "the uninstaller left the user's uninstall entry"
    tree | diff "$(dirname "$prefix")/before.txt" - || fail "the uninstaller left the user's files behind (above)"
    echo "installed for one user in their own folders and registry, and uninstalled without a trace"
    # Elsewhere than the default folder: /D=, last on the command line.
    "$wine" "$installer" /S '/D=C:\Jeux\TILEROOTS'
    "$wineserver" -w
    [ -f "$drive_c/Jeux/TILEROOTS/tileroots.exe" ] || fail "/D=C:\Jeux\TILEROOTS installed elsewhere"
    check_installed_files "$drive_c/Jeux/TILEROOTS"
    "$wine" 'C:\Jeux\TILEROOTS\Uninstall.exe' /S
    "$wineserver" -w
    # The folder the installer made for the install goes, its parent, which /D= named, stays.
    left=$(tree | diff "$(dirname "$prefix")/before.txt" - | grep '^[<>]' | grep -v -x '> ./Jeux' || true)
    [ -z "$left" ] || fail "the uninstaller left an install in C:\Jeux\TILEROOTS behind: $left"
    echo "installed in C:\Jeux\TILEROOTS with /D=, and uninstalled from there"
    rm -rf "$(dirname "$prefix")"
    ;;
uninstall)
    installed
    start_screen
    "$wine" 'C:\Program Files\TILEROOTS\Uninstall.exe' /S
    "$wineserver" -w
    [ ! -e "$program_dir" ] || fail "the uninstaller left C:\\Program Files\\TILEROOTS: $(cd "$program_dir" && find .)"
    [ ! -e "$menu" ] || fail "the uninstaller left the Start-menu folder"
    ! has_key "$uninstall_key" || fail "the uninstaller left its uninstall entry"
    ! has_key "$developer_key" || fail "the uninstaller left $developer_key"
    tree | diff "$state/before.txt" - || fail "the uninstaller left files behind (above)"
    echo "the uninstaller left the C: drive as it was, and no key of the game's"
    if [ -n "${TILEROOTS_KEEP_SCRATCH:-}" ]; then
        echo "kept $state and $state-pictures"
    else
        "$wineserver" -k 2>/dev/null || true
        rm -rf "$state" "$state-pictures"
    fi
    ;;
*)
    echo "no step $step" >&2
    exit 2
    ;;
esac
