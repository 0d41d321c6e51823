#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds Qt for 64-bit Windows from Debian's own source of the host's Qt, once per machine, and
# prints the folder it is installed in (the last line of standard output).
#
# The build is kept in a cache outside the source tree, keyed by the Qt version and the options below,
# so that a second run, or another checkout, reuses it:
#   ${TILEROOTS_CACHE:-${XDG_CACHE_HOME:-~/.cache}/tileroots}/qt-VERSION-mingw64-KEY
# Qt is built with what the game uses alone: Core, Gui, Widgets and the Windows platform plugin, with
# Qt's own FreeType, HarfBuzz, libpng, zlib and PCRE2; no OpenGL, network, SQL, D-Bus or image format
# plugins. The first build takes 15 to 35 minutes on 2 cores and 1 GB of memory; it needs Debian's
# source packages (a deb-src entry: scripts/setup.sh adds one) and dpkg-dev, mingw-w64 and ninja.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
toolchain=$here/mingw64.cmake

# The host's Qt tools (moc, uic, rcc) build the target's Qt and later the game: both must be the same version.
version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null) || {
    echo "build-qt: qt6-base-dev is not installed: the host's Qt tools are needed" >&2
    exit 1
}

# What Qt is built with. Changing any of these builds it again, into another folder.
options=(
    -release -shared -opensource -confirm-license
    -nomake examples -nomake tests -nomake benchmarks
    -no-opengl -no-dbus -no-icu -no-zstd -no-glib
    -no-feature-network -no-feature-sql -no-feature-testlib -no-feature-printsupport -no-feature-concurrent
    -no-feature-xml -no-feature-imageformatplugin -no-libjpeg -no-gif
    -qt-zlib -qt-libpng -qt-pcre -qt-freetype -qt-harfbuzz -no-fontconfig
    # Debian's source leaves out the tablet library; Qt 6.4's Windows plugin fails to link with
    # DirectWrite 3 under mingw.
    -no-feature-tabletevent -no-feature-directwrite3 -no-direct2d
)
key=$( { printf '%s\n' "$version" "${options[@]}"; cat "$toolchain"; } | sha256sum | cut -c1-12)
home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
cache=${TILEROOTS_CACHE:-${XDG_CACHE_HOME:-$home/.cache}/tileroots}
prefix=$cache/qt-${version//[^A-Za-z0-9.+-]/_}-mingw64-$key
mkdir -p "$cache"

# One build at a time on this machine; another run waits, then finds it built.
exec 9>"$cache/qt.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

work=$cache/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work"
log=$work/build.log
{
    echo "Building Qt $version for Windows once for this machine (15 to 35 minutes on 2 cores)."
    echo "It is kept in $prefix; the log is $log."
} >&2

# Debian's source, with Debian's patches applied.
( cd "$work" && apt-get source --only-source "qt6-base=$version" ) >"$log" 2>&1 || {
    echo "build-qt: cannot get Debian's source of qt6-base $version (is there a deb-src entry?); see $log" >&2
    tail -5 "$log" >&2
    exit 1
}
source_dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -1)

mkdir -p "$work/build"
cd "$work/build"
# Debian's Qt keeps its CMake files under the multiarch folder, where the cross build would not look.
host_cmake_dir=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake
"$source_dir/configure" -prefix "$prefix" "${options[@]}" -qt-host-path /usr \
    -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir" >>"$log" 2>&1 || {
    echo "build-qt: Qt's configure failed; see $log" >&2
    tail -20 "$log" >&2
    exit 1
}

# Ninja's own progress, shown every tenth of the way.
show_progress() {
    local line shown=0 tenth
    while IFS= read -r line; do
        printf '%s\n' "$line" >>"$log"
        if [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
            tenth=$((10 * BASH_REMATCH[1] / BASH_REMATCH[2]))
            if [ "$tenth" -gt "$shown" ]; then
                shown=$tenth
                echo "  Qt for Windows: $((10 * tenth))% (${BASH_REMATCH[1]} of ${BASH_REMATCH[2]} steps)" >&2
            fi
        fi
    done
}
set +e
NINJA_STATUS='[%f/%t] ' cmake --build . --parallel "$(nproc)" 2>&1 | show_progress
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
    echo "build-qt: Qt's build failed; see $log" >&2
    grep -m5 -B2 -A10 'FAILED' "$log" >&2 || tail -20 "$log" >&2
    exit 1
fi
cmake --install . --strip >>"$log" 2>&1
# Debian's copyright file of the source the build came from, for those who ship it.
cp "$source_dir/debian/copyright" "$prefix/debian-copyright"
touch "$prefix/.complete"
cd "$cache"
rm -rf "$work"
echo "Qt for Windows is built." >&2
echo "$prefix"
