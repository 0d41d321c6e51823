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
# plugins, and with the changes in qt-patches/ (each says why and where from). The first build takes
# 15 to 35 minutes on 2 cores and 1 GB of memory; it needs Debian's source packages (a deb-src entry:
# scripts/setup.sh adds one) and dpkg-dev, mingw-w64 and ninja.
set -euo pipefail
source "$(dirname "$0")/cross-build.sh"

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
# Changes to Debian's source for the Windows build, each saying where it comes from (qt-patches/).
patches=("$(cd "$(dirname "$0")" && pwd)"/qt-patches/*.patch)
cross_build_begin qt "$version" "${options[@]}" "patches $(cat "${patches[@]}" | sha256sum | cut -c1-12)"
{
    echo "Building Qt $version for Windows once for this machine (15 to 35 minutes on 2 cores)."
    echo "It is kept in $prefix; the log is $log."
} >&2

cross_build_source qt6-base "$version"
for patch in "${patches[@]}"; do
    patch -d "$source_dir" -p1 --forward --batch <"$patch" >>"$log" 2>&1 || {
        echo "build-qt: $(basename "$patch") does not apply to Debian's source of Qt $version; see $log" >&2
        exit 1
    }
done

mkdir -p "$work/build"
cd "$work/build"
# Debian's Qt keeps its CMake files under the multiarch folder, where the cross build would not look.
host_cmake_dir=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake
"$source_dir/configure" -prefix "$prefix" "${options[@]}" -qt-host-path /usr \
    -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$cross_build_toolchain" -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir" >>"$log" 2>&1 || {
    echo "build-qt: Qt's configure failed; see $log" >&2
    tail -20 "$log" >&2
    exit 1
}

cross_build_compile "Qt for Windows"
cross_build_end Qt
