#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package of one build is the same, byte for byte, whoever packs it: packed twice with the
# same SOURCE_DATE_EPOCH but under another umask, time zone and locale, and, where /dev/shm is a
# tmpfs, on another file system, it gives the same bytes.
# usage: check_package_reproducible.sh BUILD_DIR
set -euo pipefail
build=$1
fail() { echo "FAIL: $*"; exit 1; }
command -v dpkg-deb > /dev/null || { echo "SKIP: dpkg-deb is not installed"; exit 77; }
work=$(mktemp -d)
other=$(mktemp -d -p /dev/shm 2> /dev/null || mktemp -d)
trap 'rm -rf "$work" "$other"' EXIT
export SOURCE_DATE_EPOCH=1765800000 DEBFULLNAME="Package test" DEBEMAIL="package-test@tileroots.invalid"

(umask 022 && TZ=UTC LC_ALL=C.UTF-8 cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/first") \
    > "$work/first.log" 2>&1 || { cat "$work/first.log"; fail "cpack failed"; }
(umask 002 && TZ=Pacific/Chatham LC_ALL=fr_FR.UTF-8 LANG=fr_FR.UTF-8 cpack -G DEB --config "$build/CPackConfig.cmake" \
    -B "$other/second") > "$work/second.log" 2>&1 || { cat "$work/second.log"; fail "cpack failed"; }
first=$(echo "$work"/first/tileroots_*.deb)
second=$(echo "$other"/second/tileroots_*.deb)
sha256sum "$first" "$second"
if ! cmp -s "$first" "$second"; then
    diff <(dpkg-deb -I "$first"; dpkg-deb -c "$first") <(dpkg-deb -I "$second"; dpkg-deb -c "$second") || true
    fail "the same build packed twice gives two different packages"
fi

# What the package says of itself is what a Debian tool would say: modes as dh_fixperms leaves them,
# and the size dpkg-gencontrol counts.
dpkg-deb -R "$first" "$work/tree"
bad_modes=$(find "$work/tree" -path "$work/tree/DEBIAN" -prune -o \( -type d ! -perm 0755 -o -type f ! -perm 0644 \
                 ! -path "*/usr/games/tileroots" -o -perm /022 \) -printf '%m %P\n')
[ -z "$bad_modes" ] || fail "modes dh_fixperms would not leave: $bad_modes"
counted=$(find "$work/tree" -path "$work/tree/DEBIAN" -prune -o \( -type f -printf '%s\n' -o -printf 'dir\n' \) |
          awk '$1 == "dir" { kib += 1; next } { kib += int(($1 + 1023) / 1024) } END { print kib }')
[ "$(dpkg-deb -f "$first" Installed-Size)" = "$counted" ] ||
    fail "Installed-Size is $(dpkg-deb -f "$first" Installed-Size), dpkg counts $counted"
echo "the same package whatever the umask, time zone, locale and file system (Installed-Size $counted)"
