#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game as a distribution takes it: the release tarball (cpack's source package) holds the files git
# tracks and nothing else; unpacked in a scratch folder, it is packaged the stock way, with a debian/
# folder of a maintainer's own whose rules are dh's defaults but for the games folder, built with
# dpkg-buildpackage with no network, no display and umask 002, and the package passes lintian
# --pedantic with no error and no warning. The installed program has no RUNPATH.
# usage: check_stock_packaging.sh SOURCE_DIR BUILD_DIR [DEB_BUILD_OPTIONS]
#   DEB_BUILD_OPTIONS defaults to "nocheck parallel=2": the suite runs the tests itself.
set -euo pipefail
src=$1
build=$2
options=${3:-nocheck parallel=2}
fail() { echo "FAIL: $*"; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }

for tool in dpkg-buildpackage dh lintian xz; do
    command -v "$tool" > /dev/null || skip "$tool is not installed (dpkg-dev, debhelper, lintian)"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The release tarball: the tracked files alone.
cpack --config "$build/CPackSourceConfig.cmake" -B "$work/release" > "$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack could not make the release tarball"; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackSourceConfig.cmake")
tarball="$work/release/tileroots-$version.tar.xz"
[ -f "$tarball" ] || fail "no release tarball tileroots-$version.tar.xz"
if git -C "$src" rev-parse --git-dir > /dev/null 2>&1; then
    tar -tJf "$tarball" | sed -n "s|^tileroots-$version/||p" | grep -v -e '/$' -e '^$' | sort > "$work/in-tarball"
    (cd "$src" && git -c core.quotePath=false ls-files | while read -r f; do [ -e "$f" ] && echo "$f"; done | sort) \
        > "$work/tracked"
    diff -u "$work/tracked" "$work/in-tarball" > "$work/tarball.diff" ||
        { cat "$work/tarball.diff"; fail "the release tarball does not hold exactly the tracked files"; }
fi

# A maintainer's own packaging, with nothing but dh's defaults.
tar -xJf "$tarball" -C "$work"
tree="$work/tileroots-$version"
mkdir -p "$tree/debian/source"
echo "3.0 (native)" > "$tree/debian/source/format"
cat > "$tree/debian/control" <<'CONTROL'
Source: tileroots
Section: games
Priority: optional
Maintainer: Package Test <package-test@tileroots.invalid>
Build-Depends: debhelper-compat (= 13),
               cmake,
               qt6-base-dev,
               libsdl2-dev,
               libasound2-dev,
               fonts-comic-neue <!nocheck>,
               libgtest-dev <!nocheck>,
               libx11-dev <!nocheck>,
               libxdamage-dev <!nocheck>,
               libxtst-dev <!nocheck>,
               xauth <!nocheck>,
               xvfb <!nocheck>,
Standards-Version: 4.6.2
Rules-Requires-Root: no

Package: tileroots
Architecture: any
Depends: fonts-comic-neue, qt6-qpa-plugins, libsdl2-2.0-0, libasound2, ${misc:Depends}, ${shlibs:Depends}
Recommends: qt6-wayland
Description: game in French for practising square numbers
 A brick showing a formula such as 7² falls down the play area; steer it
 with the arrow keys onto the one of five panels that shows its value (49).
 Hits score, misses darken the play area, and the tenth miss loses.
CONTROL
cat > "$tree/debian/rules" <<'RULES'
#!/usr/bin/make -f
%:
	dh $@ --buildsystem=cmake

override_dh_auto_configure:
	dh_auto_configure -- -DCMAKE_INSTALL_BINDIR=games
RULES
chmod +x "$tree/debian/rules"
cat > "$tree/debian/changelog" <<CHANGELOG
tileroots ($version) unstable; urgency=medium

  * Packaged for the test of the stock packaging.

 -- Package Test <package-test@tileroots.invalid>  Tue, 15 Dec 2026 12:00:00 +0000
CHANGELOG
cat > "$tree/debian/copyright" <<'COPYRIGHT'
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: TILEROOTS
Source: the release tarball

Files: *
Copyright: 2026 TILEROOTS developers
License: GPL-3+
 This program is free software: you can redistribute it and/or modify it
 under the terms of the GNU General Public License as published by the Free
 Software Foundation, either version 3 of the License, or (at your option)
 any later version.
 .
 On Debian systems, the complete text of the GNU General Public License
 version 3 can be found in "/usr/share/common-licenses/GPL-3".
COPYRIGHT

# Built as a build daemon builds: no display, no network where a namespace can be had, umask 002.
isolate=()
if unshare -n true 2> /dev/null; then
    isolate=(unshare -n)
elif unshare -r -n true 2> /dev/null; then
    isolate=(unshare -r -n)
fi
profiles=""
[[ " $options " == *" nocheck "* ]] && profiles=nocheck
(cd "$tree" && umask 002 &&
    env -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY DEB_BUILD_OPTIONS="$options" DEB_BUILD_PROFILES="$profiles" \
        "${isolate[@]}" dpkg-buildpackage -us -uc -b) > "$work/build.log" 2>&1 ||
    { cp "$work/build.log" "$build/stock_packaging.log"; grep -E '^[0-9]+: (FAIL|SKIP)|\((Failed|Not Run)\)' "$work/build.log" || true
      tail -n 40 "$work/build.log"
      fail "dpkg-buildpackage failed (options: $options); its whole log: $build/stock_packaging.log"; }
echo "dpkg-buildpackage -us -uc -b passed (DEB_BUILD_OPTIONS=$options${isolate:+, ${isolate[*]}})"

changes=$(echo "$work"/tileroots_"$version"_*.changes)
lintian --pedantic --fail-on none "$changes" 2> /dev/null > "$work/lintian.txt"
if [ -s "$work/lintian.txt" ]; then
    echo "lintian --pedantic on $(basename "$changes"):"
    cat "$work/lintian.txt"
else
    echo "lintian --pedantic on $(basename "$changes"): no tag at all"
fi
grep -q -E '^[EW]: ' "$work/lintian.txt" && fail "lintian reports errors or warnings"

deb=$(echo "$work"/tileroots_"$version"_*.deb)
dpkg-deb -x "$deb" "$work/root"
[ -x "$work/root/usr/games/tileroots" ] || fail "the package has no /usr/games/tileroots"
if readelf -d "$work/root/usr/games/tileroots" | grep -q -E 'RUNPATH|RPATH'; then
    fail "the installed program has a RUNPATH: $(readelf -d "$work/root/usr/games/tileroots" | grep PATH)"
fi
version_said=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/games/tileroots" --version)
[ "$version_said" = "tileroots $version" ] || fail "the packaged program says \"$version_said\" to --version"
echo "the stock packaging builds, and lintian --pedantic finds no error and no warning"
