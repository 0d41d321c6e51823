#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as packaging/make-deb makes it from the release tarball, checked as Debian does:
#  - the release tarball holds exactly the files git tracks;
#  - with no maintainer named, no package is made, and the message says which settings name one;
#  - made twice, in two folders, under umask 022 and 002, two time zones and two locales: the same
#    bytes;
#  - lintian --pedantic, with its notes and experimental tags: not a single tag;
#  - its fields and dependencies (each one apt can find), its files, modes as dh_fixperms leaves them,
#    nothing in /usr/bin, no development program, a program without RUNPATH that says its version;
#  - the program from the unpacked package in a real X window, whose X11 class is the desktop entry's
#    StartupWMClass.
# usage: check_package.sh SOURCE_DIR BUILD_DIR X11_SESSION
set -euo pipefail
src=$1
build=$2
session=$3
fail() { echo "FAIL: $*"; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }

# What a package build lacks: the packaging tools, the checkers, and apt's lists of packages.
for tool in dpkg-buildpackage dh lintian dpkg-deb apt-cache xz; do
    command -v "$tool" > /dev/null || skip "$tool is not installed (dpkg-dev, debhelper, lintian)"
done
apt-cache show libc6 > /dev/null 2>&1 || skip "apt has no lists of packages here"
work=$(mktemp -d)
other=$(mktemp -d -p /dev/shm 2> /dev/null || mktemp -d)
trap 'rm -rf "$work" "$other"' EXIT
make_deb=$src/packaging/make-deb

# The release tarball: the tracked files alone.
cpack --config "$build/CPackSourceConfig.cmake" -B "$work/release" > "$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack could not make the release tarball"; }
tarball=$(echo "$work"/release/tileroots-*.tar.xz)
version=${tarball##*/tileroots-}
version=${version%.tar.xz}
if git -C "$src" rev-parse --git-dir > /dev/null 2>&1; then
    tar -tJf "$tarball" | sed -n "s|^tileroots-$version/||p" | grep -v -e '/$' -e '^$' | sort > "$work/in-tarball"
    (cd "$src" && git -c core.quotePath=false ls-files | while read -r f; do [ -e "$f" ] && echo "$f"; done | sort) \
        > "$work/tracked"
    diff -u "$work/tracked" "$work/in-tarball" > "$work/tarball.diff" ||
        { cat "$work/tarball.diff"; fail "the release tarball does not hold exactly the tracked files"; }
fi

# Without a maintainer, no package.
if env -u DEBFULLNAME -u DEBEMAIL -u TILEROOTS_MAINTAINER "$make_deb" "$build" "$work/none" > "$work/none.log" 2>&1; then
    fail "a package was made with no maintainer"
fi
grep -q "set DEBFULLNAME and DEBEMAIL, or TILEROOTS_MAINTAINER" "$work/none.log" ||
    { cat "$work/none.log"; fail "make-deb did not say how to name a maintainer"; }

# Twice, by a maintainer at a domain that cannot exist, as differently as two machines would.
export DEBFULLNAME="Package test" DEBEMAIL="package-test@tileroots.invalid"
unset TILEROOTS_MAINTAINER
first=$( (umask 022 && TZ=UTC LC_ALL=C.UTF-8 "$make_deb" "$build" "$work/first") 2> "$work/first.log") ||
    { cat "$work/first.log"; fail "make-deb failed"; }
second=$( (umask 002 && TZ=Pacific/Chatham LC_ALL=fr_FR.UTF-8 LANG=fr_FR.UTF-8 "$make_deb" "$build" "$other/second") \
          2> "$work/second.log") || { cat "$work/second.log"; fail "make-deb failed the second time"; }
sha256sum "$first" "$second"
if ! cmp -s "$first" "$second"; then
    diff <(dpkg-deb -I "$first"; dpkg-deb -c "$first") <(dpkg-deb -I "$second"; dpkg-deb -c "$second") || true
    fail "the same sources packaged twice give two different packages"
fi
deb=$first
echo "package: $(basename "$deb"), the same bytes from two folders, umasks, time zones and locales"

# lintian, on what dpkg-buildpackage made (the .changes: the package, its debug symbols and the
# build's record), with its notes, pedantic and experimental tags shown: not a single tag.
lintian --display-info --display-experimental --pedantic --fail-on none "$work"/first/tileroots_*.changes 2> /dev/null \
    > "$work/lintian.txt"
if [ -s "$work/lintian.txt" ]; then
    cat "$work/lintian.txt"
    fail "lintian has something to say"
fi
echo "lintian --display-info --display-experimental --pedantic: no tag at all"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for need in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libsdl2-2.0-0 libasound2 qt6-qpa-plugins fonts-comic-neue; do
    grep -q "\b$need\b" <<< "$depends" || fail "missing dependency: $need"
done
[ "$(dpkg-deb -f "$deb" Recommends)" = "qt6-wayland" ] || fail "the package does not recommend qt6-wayland"
[ "$(dpkg-deb -f "$deb" Section)" = "games" ] || fail "the package is not in the games section"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not the release's, $version"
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

dpkg-deb -R "$deb" "$work/root"
bad_modes=$(find "$work/root" -path "$work/root/DEBIAN" -prune -o \( -type d ! -perm 0755 -o -type f ! -perm 0644 \
                 ! -path "*/usr/games/tileroots" -o -perm /022 \) -printf '%m %P\n')
[ -z "$bad_modes" ] || fail "modes dh_fixperms would not leave: $bad_modes"
if readelf -d "$work/root/usr/games/tileroots" | grep -q -E 'RUNPATH|RPATH'; then
    fail "the installed program has a RUNPATH: $(readelf -d "$work/root/usr/games/tileroots" | grep PATH)"
fi
version_said=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/games/tileroots" --version)
[ "$version_said" = "tileroots $version" ] || fail "the packaged program says \"$version_said\" to --version"

# The program from the package, in a real X window: its X11 class is the desktop entry's StartupWMClass.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$work"/root/usr/share/applications/*.desktop)
[ -n "$wm_class" ] || fail "the desktop entry has no StartupWMClass"
"$session" "$work/root/usr/games/tileroots" "wm-class:$wm_class"
