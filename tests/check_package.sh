#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the game into a scratch prefix and checks what a desktop needs; checks the metainfo with
# and without a home page; makes the Debian package and checks it as Debian does, with lintian, then
# its files and dependencies; unpacks it and runs the program from there in a real X window, whose X11
# class must be the desktop entry's StartupWMClass.
# usage: check_package.sh SOURCE_DIR BUILD_DIR X11_SESSION
set -euo pipefail
src=$1
build=$2
session=$3
fail() { echo "FAIL: $*"; exit 1; }

# What a package build lacks: the checkers, and apt's lists of packages.
for tool in lintian appstreamcli desktop-file-validate man dpkg-deb file apt-cache; do
    command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
apt-cache show libc6 > /dev/null 2>&1 || { echo "SKIP: apt has no lists of packages here"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# An install of one's own: the program in the build's program folder (bin unless a packager chose
# another), with what a desktop needs around it.
bindir=$(sed -n 's/^CMAKE_INSTALL_BINDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
bindir=${bindir:-bin}
cmake --install "$build" --prefix "$work/prefix" > /dev/null
[ -x "$work/prefix/$bindir/tileroots" ] || fail "an install to a prefix has no $bindir/tileroots"
if readelf -d "$work/prefix/$bindir/tileroots" | grep -q -E 'RUNPATH|RPATH'; then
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
for page in "$work"/prefix/share/man/man6/tileroots.6.gz "$work"/prefix/share/man/fr/man6/tileroots.6.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 > "$work/page.txt")
    [ -z "$warnings" ] || fail "groff complains about $page: $warnings"
    grep -q "tileroots" "$work/page.txt" || fail "$page renders empty"
done

# The metainfo as built, with no home page nor screenshot given: clean, with and without the
# network (nothing in it to fetch). Any warning or error fails; notes are shown.
metainfo=$(echo "$work"/prefix/share/metainfo/*.metainfo.xml)
grep -q "<url\|<screenshot" "$metainfo" && fail "the metainfo names an address nobody gave"
appstreamcli validate "$metainfo"
appstreamcli validate --no-net "$metainfo"
# With the home page and screenshot a packager gives (example.org is kept for examples): still clean.
# The network is not reachable from the test, so the addresses are checked for their form only.
cmake -S "$src" -B "$work/with-homepage" -G Ninja -DBUILD_TESTING=OFF -DTILEROOTS_BENCH=OFF -DTILEROOTS_FUZZ=OFF \
      -DTILEROOTS_HOMEPAGE=https://example.org/tileroots \
      -DTILEROOTS_SCREENSHOT=https://example.org/tileroots/screenshot.png > /dev/null
with=$(echo "$work"/with-homepage/packaging/*.metainfo.xml)
grep -q '<url type="homepage">https://example.org/tileroots</url>' "$with" || fail "the home page is not in the metainfo"
grep -q '<image>https://example.org/tileroots/screenshot.png</image>' "$with" || fail "the screenshot is not in the metainfo"
appstreamcli validate --no-net "$with"

# Without a maintainer no package is made, and cpack says which settings name one.
if env -u DEBFULLNAME -u DEBEMAIL cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/none" \
       > "$work/none.log" 2>&1; then
    fail "a package was made with no maintainer"
fi
grep -q "set DEBFULLNAME and DEBEMAIL, or the CMake setting TILEROOTS_MAINTAINER" "$work/none.log" ||
    { cat "$work/none.log"; fail "cpack did not say how to name a maintainer"; }

# The package, made for the test by a maintainer at a domain that cannot exist.
DEBFULLNAME="Package test" DEBEMAIL="package-test@tileroots.invalid" \
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" > "$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack could not make the package"; }
deb=$(echo "$work"/deb/tileroots_*.deb)
echo "package: $(basename "$deb")"

# lintian, with its notes, pedantic and experimental tags shown: no error nor warning, and no note
# but the one the README lists with its reason.
lintian --display-info --display-experimental --pedantic --fail-on none "$deb" 2> /dev/null | tee "$work/lintian.txt"
grep -q -E '^[EW]: ' "$work/lintian.txt" && fail "lintian reports errors or warnings"
known_notes='^I: tileroots: hardening-no-fortify-functions \[usr/games/tileroots\]$'
# Built with a packager's own flags, the hardening is theirs to choose: lintian's notes on it are theirs.
if grep -q '^TILEROOTS_HARDEN:BOOL=OFF$' "$build/CMakeCache.txt"; then
    known_notes='^I: tileroots: hardening-[a-z-]+ \[usr/games/tileroots\]$'
fi
unknown=$(grep -E '^[IPX]: ' "$work/lintian.txt" | grep -v -E "$known_notes" || true)
[ -z "$unknown" ] || fail "lintian notes what the README does not list: $unknown"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for need in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libsdl2-2.0-0 libasound2 qt6-qpa-plugins fonts-comic-neue; do
    grep -q "\b$need\b" <<< "$depends" || fail "missing dependency: $need"
done
[ "$(dpkg-deb -f "$deb" Recommends)" = "qt6-wayland" ] || fail "the package does not recommend qt6-wayland"
[ "$(dpkg-deb -f "$deb" Section)" = "games" ] || fail "the package is not in the games section"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "Package test <package-test@tileroots.invalid>" ] ||
    fail "the package's maintainer is not the one given: $(dpkg-deb -f "$deb" Maintainer)"
# Every package named must be one that apt can find here, so that apt-get install ./the.deb resolves.
for name in $(dpkg-deb -f "$deb" Depends Recommends | sed 's/^[A-Za-z]*: //' | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | sort -u); do
    apt-cache show "$name" > /dev/null 2>&1 || fail "apt knows no package $name"
done
contents=$(dpkg-deb -c "$deb")
for path in ./usr/games/tileroots ./usr/share/applications/ ./usr/share/metainfo/ ./usr/share/doc/tileroots/copyright \
            ./usr/share/doc/tileroots/changelog.gz ./usr/share/man/man6/tileroots.6.gz ./usr/share/man/fr/man6/tileroots.6.gz \
            ./usr/share/icons/hicolor/48x48/apps/ ./usr/share/icons/hicolor/scalable/apps/; do
    grep -q " $path" <<< "$contents" || fail "the package lacks $path"
done
grep -q " ./usr/bin/" <<< "$contents" && fail "the package puts something in /usr/bin"
if grep -q -E "tileroots_(probe|floor|screenshot|icons)|bench_runner|_test$|_session$" <<< "$contents"; then
    fail "the package holds development programs"
fi

# The program from the package, in a real X window: its X11 class is the desktop entry's StartupWMClass.
dpkg-deb -x "$deb" "$work/root"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$work"/root/usr/share/applications/*.desktop)
[ -n "$wm_class" ] || fail "the desktop entry has no StartupWMClass"
"$session" "$work/root/usr/games/tileroots" "wm-class:$wm_class"
