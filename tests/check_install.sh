#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the game into a scratch prefix and checks what a desktop needs: the program without a
# RUNPATH, the desktop entry, the icons at every size, the manual pages; and the metainfo, with and
# without a home page and a screenshot.
# usage: check_install.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
fail() { echo "FAIL: $*"; exit 1; }

# What a package build lacks: the checkers.
for tool in appstreamcli desktop-file-validate man file; do
    command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# An install of one's own: the program in the build's program folder (bin unless a packager chose
# another), with what a desktop needs around it.
bindir=${TILEROOTS_INSTALL_BINDIR:?the build names where the program installs}
bindir=${bindir:-bin}
cmake --install "$build" --prefix "$work/prefix" > /dev/null
[ -x "$work/prefix/$bindir/tileroots" ] || fail "an install to a prefix has no $bindir/tileroots"
if readelf -d "$work/prefix/$bindir/tileroots" | grep -E 'RUNPATH|RPATH' >/dev/null; then
    fail "the installed program has a RUNPATH"
fi
desktop=$(echo "$work"/prefix/share/applications/*.desktop)
# Not even a hint: one that names two main categories would show the game twice in some menus.
hints=$(desktop-file-validate "$desktop" 2>&1) || fail "the desktop entry is not valid: $hints"
[ -z "$hints" ] || fail "desktop-file-validate has something to say: $hints"
for size in 32 48 64 128 256; do
    icon=$(echo "$work"/prefix/share/icons/hicolor/${size}x${size}/apps/*.png)
    file "$icon" | grep -q "PNG image data, $size x $size" || fail "no $size px icon: $icon"
done
file "$(echo "$work"/prefix/share/icons/hicolor/scalable/apps/*.svg)" | grep -q "SVG" || fail "no scalable icon"
# The manual pages render without a single complaint from groff, in French and in English.
for page in "$work"/prefix/share/man/man6/tileroots.6 "$work"/prefix/share/man/fr/man6/tileroots.6; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 > "$work/page.txt")
    [ -z "$warnings" ] || fail "groff complains about $page: $warnings"
    grep -q "tileroots" "$work/page.txt" || fail "$page renders empty"
done

# The metainfo as built, with no home page nor screenshot given: clean, with and without the
# network (nothing in it to fetch). Any warning or error fails; notes are shown.
metainfo=$(echo "$work"/prefix/share/metainfo/*.metainfo.xml)
grep -q "<url\|<screenshot" "$metainfo" && fail "the metainfo names an address nobody gave"
# AppStream from 1.0 on (Debian 13) warns that a home page is missing, which only a packager can give
# (below): that warning alone may stand here, and nothing else.
without_homepage() {
    local said
    if said=$(appstreamcli validate "$@" "$metainfo" 2>&1); then
        echo "$said"
        return
    fi
    echo "$said"
    grep -E '^[WE]: ' <<<"$said" | grep -v -E '^W: [^ ]+: url-homepage-missing$' >/dev/null &&
        fail "appstreamcli finds more than a missing home page in the metainfo"
    grep -E '^W: [^ ]+: url-homepage-missing$' <<<"$said" >/dev/null ||
        fail "appstreamcli failed on the metainfo, saying no warning"
}
without_homepage
without_homepage --no-net
# With the home page and screenshot a packager gives (example.org is kept for examples): still clean.
# The network is not reachable from the test, so the addresses are checked for their form only.
cmake -S "$src" -B "$work/with-homepage" -G Ninja -DBUILD_TESTING=OFF -DTILEROOTS_BENCH=OFF -DTILEROOTS_FUZZ=OFF \
      -DTILEROOTS_HOMEPAGE=https://example.org/tileroots \
      -DTILEROOTS_SCREENSHOT=https://example.org/tileroots/screenshot.png > /dev/null
with=$(echo "$work"/with-homepage/data/*.metainfo.xml)
grep -q '<url type="homepage">https://example.org/tileroots</url>' "$with" || fail "the home page is not in the metainfo"
grep -q '<image>https://example.org/tileroots/screenshot.png</image>' "$with" || fail "the screenshot is not in the metainfo"
appstreamcli validate --no-net "$with"
echo "what installs is what a desktop needs, and the metainfo is clean with and without links"
