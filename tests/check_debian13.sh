#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game on Debian 13 beside Debian 12: Qt 6.8, Orca 48 and SDL 2.32, as a distribution packages it
# today. In a Debian 13 root of its own, made once a machine from Debian's own archive (debootstrap,
# kept under ~/.cache/tileroots like Qt for Windows, made again when the packages it needs change):
#   1. the Debian package made from the release tarball as a distribution makes it, with its test step:
#      the whole suite as dh_auto_test runs it there, with no network and no display
#   2. the checks of the real program a distribution's build cannot be trusted to run, built from the
#      same tarball with no test that may skip: games by ear with Orca 48 and a braille display of 40
#      cells, then of 20 (brltty), the sounds through a real sound server, the review played by sight,
#      the state line's accessibility events with Qt 6.8
# Prints each system's figures: the versions met and how long each part took.
#
# usage: tests/check_debian13.sh SOURCE_DIR BUILD_DIR
#   BUILD_DIR  a configured build of the game, whose settings make the release tarball (cpack)
# Runs as root (chroot, mounts), through sudo otherwise.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 SOURCE_DIR BUILD_DIR" >&2; exit 2; }
if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=HOME,XDG_CACHE_HOME "$0" "$@"
fi
src=$(realpath "$1") build=$(realpath "$2")
fail() { echo "FAIL: $*"; exit 1; }
started=$(date +%s)
elapsed() { echo "$(($(date +%s) - started)) s"; }

suite=trixie
# What the package's build needs (debian/control's Build-Depends), and what the real program's checks need.
packages=(build-essential debhelper dpkg-dev fakeroot cmake ninja-build g++ xz-utils util-linux
          qt6-base-dev qt6-translations-l10n libsdl2-dev libasound2-dev libpulse-dev fonts-comic-neue
          libgtest-dev libx11-dev libxdamage-dev libxtst-dev xauth xvfb
          dbus at-spi2-core openbox orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng brltty python3-brlapi
          pulseaudio pulseaudio-utils tesseract-ocr imagemagick
          desktop-file-utils appstream man-db file)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tileroots
recipe=$(printf '%s\n' "$suite" "${packages[@]}" | sha256sum | cut -c1-12)
root=$cache/debian-13-$recipe
mkdir -p "$cache"

# The host's own Debian mirror, as apt reaches it.
mirror=$(grep -h -o -E 'https?://[^ ]+/debian/?( |$)' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
             /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1 | tr -d ' ' || true)
mirror=${mirror:-http://deb.debian.org/debian}

mounted=()
unmount_all() {
    local m
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -l "${mounted[i]}" 2>/dev/null || true
    done
    mounted=()
}
trap unmount_all EXIT
mount_into() { # ROOT: the kernel's file systems a build and a desktop session need
    local r=$1
    # The root a mount point of its own, as a system's is: the screen reader's test makes a process
    # namespace of its own in it (unshare --mount-proc), which a plain folder does not allow.
    mount --bind "$r" "$r" && mounted+=("$r")
    mount -t proc proc "$r/proc" && mounted+=("$r/proc")
    mount -t sysfs sys "$r/sys" && mounted+=("$r/sys")
    mount --bind /dev "$r/dev" && mounted+=("$r/dev")
    mount --bind /dev/pts "$r/dev/pts" && mounted+=("$r/dev/pts")
    mount -t tmpfs tmpfs "$r/dev/shm" && mounted+=("$r/dev/shm")
    mount -t tmpfs tmpfs "$r/run" && mounted+=("$r/run")
}
inside() { # COMMAND...: in the root, with an environment of its own
    chroot "$root" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
        LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

exec 9>"$root.lock"
flock 9
if [ ! -x "$root/usr/bin/orca" ]; then
    echo "Making the Debian 13 root once for this machine, from $mirror: $root"
    rm -rf "$root.new"
    debootstrap --variant=minbase "$suite" "$root.new" "$mirror" >"$cache/debian-13.log" 2>&1 ||
        { tail -n 20 "$cache/debian-13.log"; fail "debootstrap could not make a Debian 13 root"; }
    cp /etc/resolv.conf "$root.new/etc/resolv.conf" 2>/dev/null || true
    mount_into "$root.new"
    chroot "$root.new" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
        bash -c "apt-get update -q && apt-get install -y -q --no-install-recommends ${packages[*]}" \
        >>"$cache/debian-13.log" 2>&1 ||
        { tail -n 20 "$cache/debian-13.log"; fail "the packages could not be installed in the Debian 13 root"; }
    unmount_all
    mv "$root.new" "$root"
    echo "made in $(elapsed)"
    # Roots made for other lists of packages go, but for one something is still mounted in.
    for old in "$cache"/debian-13-*; do
        case $old in "$root" | *.lock | *.log) continue ;; esac
        [ -d "$old" ] || continue
        if grep -q -F " $old" /proc/mounts; then
            echo "left $old: something is mounted in it"
        else
            rm -rf --one-file-system "$old" "$old.lock"
        fi
    done
fi
mount_into "$root"
versions=$(inside dpkg-query -W -f '${Package} ${Version}\n' qt6-base-dev orca libsdl2-dev pulseaudio | tr '\n' ';')
echo "Debian $(cat "$root/etc/debian_version"): ${versions%;}"

# The release tarball, made on this system from the files git tracks.
rm -rf "$root/work"
mkdir -p "$root/work"
cpack --config "$build/CPackSourceConfig.cmake" -B "$root/work/release" >"$root/work/cpack.log" 2>&1 ||
    { cat "$root/work/cpack.log"; fail "cpack could not make the release tarball"; }
tarball=$(cd "$root/work/release" && echo tileroots-*.tar.xz)
tar -xJf "$root/work/release/$tarball" -C "$root/work"
tree=/work/${tarball%.tar.xz}
jobs=$(nproc)

part=$(date +%s)
if ! inside env TILEROOTS_MAINTAINER="Package test <package-test@tileroots.invalid>" DEB_BUILD_OPTIONS="parallel=$jobs" \
    "$tree/packaging/make-deb" --tarball "/work/release/$tarball" /work/deb >"$root/work/package.log" 2>&1; then
    cat "$root/work/package.log"
    [ -f "$root/work/deb/build.log" ] && cat "$root/work/deb/build.log"
    fail "on Debian 13 the package could not be made with its test step (above)"
fi
summary=$(grep -E '^[0-9]+% tests passed' "$root/work/deb/build.log" | tail -n 1 || true)
echo "the package, with its test step: $(tail -n 1 "$root/work/package.log" | sed 's|.*/||'); $summary ($(($(date +%s) - part)) s)"

part=$(date +%s)
if ! inside bash -c "cmake -S $tree -B /work/check -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILEROOTS_WERROR=ON \
        -DTILEROOTS_TESTS_MAY_SKIP=OFF >/work/check.log 2>&1 && cmake --build /work/check --parallel $jobs >>/work/check.log 2>&1 &&
        ctest --test-dir /work/check --output-on-failure --parallel $jobs \
            -R '^(sound_heard|sound_stopped|review_by_sight|window_state_line_test|screen_reader|screen_reader_braille_20)\$' \
            >>/work/check.log 2>&1"; then
    cat "$root/work/check.log"
    fail "on Debian 13 the real program's checks failed (above)"
fi
echo "the real program's checks, with the games by ear and braille: $(grep -E 'tests passed' "$root/work/check.log" | tail -n 1) ($(($(date +%s) - part)) s)"
# What Orca 48 said of the games, every sentence checked as with Orca 43: no role named before a sentence.
for transcript in /work/check/tests/screen_reader.txt /work/check/tests/screen_reader_20.txt; do
    [ -s "$root$transcript" ] || fail "no transcript of what Orca said: $transcript"
    if grep -n -i -w -E 'notification|status bar|alert|label' "$root$transcript"; then
        fail "Orca 48 named a role among the game's sentences (above, $transcript)"
    fi
done
echo "the games by ear with Orca 48: $(cat "$root"/work/check/tests/screen_reader{,_20}.txt | wc -l) lines said, no role word among them"
echo "Debian 13 stage: $(elapsed)"
