#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as packaging/make-deb makes it from the release tarball, checked as Debian does,
# one step at a time (each a test of its own; those after `build` use what it made, in STATE_DIR):
#   tarball       the release tarball holds exactly the files git tracks, and a tarball made again
#                 from it, where there is no git, holds the same files
#   maintainer    with no maintainer named, no package is made, and the message says which settings
#                 name one
#   build         makes the package twice, in two folders, under umask 022 and 002, two time zones
#                 and two locales; the second build runs the test step as a distribution's build
#                 does (dh_auto_test: the whole suite in the release tree, with no network and no
#                 display; what such a build lacks skips, saying why)
#   reproducible  the two packages are the same bytes
#   lintian       lintian --pedantic, with its notes and experimental tags: not a single tag
#   fields        its fields and dependencies, each one apt can find
#   files         its files, modes as dh_fixperms leaves them, nothing in /usr/bin, no development
#                 program, a program without RUNPATH that says its version
#   class         the program from the unpacked package in a real X window: its X11 class is the
#                 desktop entry's StartupWMClass
#   clean         removes STATE_DIR
# usage: check_package.sh STEP SOURCE_DIR BUILD_DIR STATE_DIR X11_SESSION
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: $0 STEP SOURCE_DIR BUILD_DIR STATE_DIR X11_SESSION" >&2; exit 2; }
step=$1 src=$2 build=$3 state=$4 session=$5
fail() { echo "FAIL: $*"; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }

if [ "$step" = clean ]; then
    rm -rf "$state"
    exit 0
fi
# Inside a Debian package build, as in this test's own second build: the package is not made again
# inside its own making.
[ -z "${DEB_RULES_REQUIRES_ROOT:-}" ] || skip "inside a Debian package build, which does not make its own package again"
# What a package build lacks: the packaging tools, the checkers, and apt's lists of packages.
for tool in dpkg-buildpackage dh lintian dpkg-deb apt-cache xz; do
    command -v "$tool" > /dev/null || skip "$tool is not installed (dpkg-dev, debhelper, lintian)"
done
apt-cache show libc6 > /dev/null 2>&1 || skip "apt has no lists of packages here"
make_deb=$src/packaging/make-deb
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Who makes the packages: a maintainer at a domain that cannot exist.
maintainer_name="Package test" maintainer_address="package-test@tileroots.invalid"

# The release tarball that cpack makes with the settings of the build in $1, unpacked in $2: prints
# the sorted list of its files.
tarball_files() {
    local from=$1 into=$2 tarball
    mkdir -p "$into"
    cpack --config "$from/CPackSourceConfig.cmake" -B "$into/release" > "$into/cpack.log" 2>&1 ||
        { cat "$into/cpack.log"; fail "cpack could not make the release tarball"; }
    tarball=$(echo "$into"/release/tileroots-*.tar.xz)
    tar -xJf "$tarball" -C "$into"
    tar -tJf "$tarball" | sed -n "s|^tileroots-[^/]*/||p" | grep -v -e '/$' -e '^$' | sort
}

# The packages the build step made: sets first and second (the .deb files) and version.
made() {
    [ -s "$state/first" ] && [ -s "$state/second" ] ||
        fail "no packages were made: ./test's distribution stage makes them (check_package.sh build)"
    first=$(cat "$state/first") second=$(cat "$state/second")
    version=$(dpkg-deb -f "$first" Version)
}

case $step in
tarball)
    tarball_files "$build" "$work/git" > "$work/in-tarball"
    if git -C "$src" rev-parse --git-dir > /dev/null 2>&1; then
        (cd "$src" && git -c core.quotePath=false ls-files | while read -r f; do [ -e "$f" ] && echo "$f"; done | sort) \
            > "$work/tracked"
        diff -u "$work/tracked" "$work/in-tarball" > "$work/tarball.diff" ||
            { cat "$work/tarball.diff"; fail "the release tarball does not hold exactly the tracked files"; }
    fi
    # A distribution makes its tarball again from the release tree, where there is no git: the same files.
    tree=$(echo "$work"/git/tileroots-*/)
    cmake -S "$tree" -B "$work/tree-build" -G Ninja -DBUILD_TESTING=OFF > "$work/configure.log" 2>&1 ||
        { cat "$work/configure.log"; fail "the release tree does not configure"; }
    tarball_files "$work/tree-build" "$work/again" > "$work/again-files"
    diff -u "$work/in-tarball" "$work/again-files" > "$work/again.diff" ||
        { cat "$work/again.diff"; fail "a tarball made from the release tree, without git, does not hold its files"; }
    echo "the release tarball: the $(wc -l < "$work/in-tarball") tracked files, the same when made again without git"
    ;;
maintainer)
    if env -u DEBFULLNAME -u DEBEMAIL -u TILEROOTS_MAINTAINER "$make_deb" "$build" "$work/none" > "$work/none.log" 2>&1; then
        fail "a package was made with no maintainer"
    fi
    grep -q "set DEBFULLNAME and DEBEMAIL, or TILEROOTS_MAINTAINER" "$work/none.log" ||
        { cat "$work/none.log"; fail "make-deb did not say how to name a maintainer"; }
    echo "no maintainer, no package: make-deb says how to name one"
    ;;
build)
    rm -rf "$state"
    mkdir -p "$state"
    export DEBFULLNAME=$maintainer_name DEBEMAIL=$maintainer_address
    unset TILEROOTS_MAINTAINER
    # Two builds as differently as two machines would make them; the second in another folder, on
    # /dev/shm where there is one, and with the test step.
    other=$(mktemp -d -p /dev/shm 2> /dev/null || mktemp -d)
    trap 'rm -rf "$work" "$other"' EXIT
    (umask 022 && TZ=UTC LC_ALL=C.UTF-8 "$make_deb" "$build" "$state/first-build") > "$state/first" 2> "$work/first.log" ||
        { cat "$work/first.log"; fail "make-deb failed"; }
    (umask 002 && TZ=Pacific/Chatham LC_ALL=fr_FR.UTF-8 LANG=fr_FR.UTF-8 TMPDIR=$other \
        DEB_BUILD_OPTIONS="parallel=$(nproc)" "$make_deb" "$build" "$state/second-build") > "$state/second" \
        2> "$work/second.log" || {
        cat "$work/second.log"
        # Where it went wrong, which may lie long before the log's end: the first errors and failed tests.
        grep -m 8 -B 2 -A 12 -E "CMake Error|\*\*\*Failed|\*\*\*Timeout|FAIL!|FAIL:|\[  FAILED" \
            "$state/second-build/build.log" 2> /dev/null || true
        # Each failed test's whole output (the test step is verbose: each line starts "NUMBER: ").
        grep -E '^\s+[0-9]+ - \S+ \((Failed|Timeout|SEGFAULT|Subprocess|Exception|Child)' \
            "$state/second-build/build.log" 2> /dev/null | awk '{ print $1 }' | while read -r number; do
            echo "--- the whole output of test $number in the test step:"
            grep "^$number: " "$state/second-build/build.log" || true
        done
        fail "make-deb failed the second time, with the test step (its log: $state/second-build/build.log)"
    }
    # What the test step ran: the suite's summary, and what such a build lacks, skipped.
    grep -E "tests passed|tests failed" "$state/second-build/build.log" || fail "the second build ran no test step"
    grep -E "\(Skipped\)$" "$state/second-build/build.log" | sed 's/^[[:space:]]*/skipped: /' || true
    echo "made $(cat "$state/first") and $(cat "$state/second"), the second after the whole suite passed in its build"
    ;;
reproducible)
    made
    sha256sum "$first" "$second"
    if ! cmp -s "$first" "$second"; then
        diff <(dpkg-deb -I "$first"; dpkg-deb -c "$first") <(dpkg-deb -I "$second"; dpkg-deb -c "$second") || true
        fail "the same sources packaged twice give two different packages"
    fi
    echo "package: $(basename "$first"), the same bytes from two folders, umasks, time zones and locales"
    ;;
lintian)
    made
    # On what dpkg-buildpackage made (the .changes: the package, its debug symbols and the build's
    # record), with its notes, pedantic and experimental tags shown: not a single tag.
    lintian --display-info --display-experimental --pedantic --fail-on none "$(dirname "$first")"/tileroots_*.changes \
        2> /dev/null > "$work/lintian.txt"
    if [ -s "$work/lintian.txt" ]; then
        cat "$work/lintian.txt"
        fail "lintian has something to say"
    fi
    echo "lintian --display-info --display-experimental --pedantic: no tag at all"
    ;;
fields)
    made
    depends=$(dpkg-deb -f "$first" Depends)
    echo "Depends: $depends"
    for need in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libsdl2-2.0-0 libasound2 libpulse0 qt6-qpa-plugins fonts-comic-neue; do
        grep -q "\b$need\b" <<< "$depends" || fail "missing dependency: $need"
    done
    [ "$(dpkg-deb -f "$first" Recommends)" = "qt6-wayland, qt6-translations-l10n" ] ||
        fail "the package does not recommend qt6-wayland and Qt's translations: $(dpkg-deb -f "$first" Recommends)"
    [ "$(dpkg-deb -f "$first" Section)" = "games" ] || fail "the package is not in the games section"
    project_version=${TILEROOTS_VERSION:?the build names the version of the project}
    [ "$version" = "$project_version" ] || fail "the package's version, $version, is not the project's, $project_version"
    [ "$(dpkg-deb -f "$first" Maintainer)" = "$maintainer_name <$maintainer_address>" ] ||
        fail "the package's maintainer is not the one given: $(dpkg-deb -f "$first" Maintainer)"
    # Every package named must be one that apt can find here, so that apt-get install ./the.deb resolves.
    for name in $(dpkg-deb -f "$first" Depends Recommends | sed 's/^[A-Za-z]*: //' | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | sort -u); do
        apt-cache show "$name" > /dev/null 2>&1 || fail "apt knows no package $name"
    done
    echo "the fields are the packaging's, and apt knows every package named"
    ;;
files)
    made
    contents=$(dpkg-deb -c "$first")
    for path in ./usr/games/tileroots ./usr/share/applications/ ./usr/share/metainfo/ ./usr/share/doc/tileroots/copyright \
                ./usr/share/doc/tileroots/changelog.gz ./usr/share/man/man6/tileroots.6.gz ./usr/share/man/fr/man6/tileroots.6.gz \
                ./usr/share/icons/hicolor/48x48/apps/ ./usr/share/icons/hicolor/scalable/apps/; do
        grep -q " $path" <<< "$contents" || fail "the package lacks $path"
    done
    ! grep -q " ./usr/bin/" <<< "$contents" || fail "the package puts something in /usr/bin"
    if grep -q -E "tileroots_(probe|floor|screenshot|icons)|bench_runner|_test$|_session$" <<< "$contents"; then
        fail "the package holds development programs"
    fi
    dpkg-deb -R "$first" "$work/root"
    bad_modes=$(find "$work/root" -path "$work/root/DEBIAN" -prune -o \( -type d ! -perm 0755 -o -type f ! -perm 0644 \
                     ! -path "*/usr/games/tileroots" -o -perm /022 \) -printf '%m %P\n')
    [ -z "$bad_modes" ] || fail "modes dh_fixperms would not leave: $bad_modes"
    if readelf -d "$work/root/usr/games/tileroots" | grep -E 'RUNPATH|RPATH' >/dev/null; then
        fail "the installed program has a RUNPATH: $(readelf -d "$work/root/usr/games/tileroots" | grep PATH)"
    fi
    version_said=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/games/tileroots" --version)
    [ "$version_said" = "tileroots $version" ] || fail "the packaged program says \"$version_said\" to --version"
    echo "the files and their modes are as Debian leaves them; the program says its version"
    ;;
class)
    made
    dpkg-deb -R "$first" "$work/root"
    wm_class=$(sed -n 's/^StartupWMClass=//p' "$work"/root/usr/share/applications/*.desktop)
    [ -n "$wm_class" ] || fail "the desktop entry has no StartupWMClass"
    "$session" "$work/root/usr/games/tileroots" "wm-class:$wm_class" || fail "the packaged program's window is not of class $wm_class"
    ;;
*)
    echo "no step $step" >&2
    exit 2
    ;;
esac
