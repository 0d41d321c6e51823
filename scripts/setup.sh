# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by ./run and ./test: install what is missing, then configure and build.
# Sourced, not run: it expects `set -euo pipefail` and the project's root as the current folder.

# What building and playing needs.
BUILD_PACKAGES=(g++ cmake ninja-build qt6-base-dev qt6-translations-l10n libsdl2-dev libasound2-dev libpulse-dev fonts-comic-neue)
# What the tests and the benchmarks need on top.
TEST_PACKAGES=(libgtest-dev xvfb xauth libx11-dev libxtst-dev libxdamage-dev clang-14 libclang-rt-14-dev
               desktop-file-utils appstream debhelper file lintian man-db
               # a screen reader's whole chain: buses, window manager, speech, a braille display's driver
               dbus at-spi2-core openbox orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
               brltty python3-brlapi
               # Debian 13 beside Debian 12: a root of its own, made once a machine
               debootstrap
               # a sound server of the tests' own, its null sink recorded
               pulseaudio pulseaudio-utils)
# What building for Windows needs on top of building: the cross compiler, the installer's maker, and
# dpkg-dev for Debian's source of Qt (the package tests' debhelper brings it too); what testing that
# build needs: Wine, OCR and the resource reader.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix nsis zip dpkg-dev)
WINDOWS_TEST_PACKAGES=(wine64 tesseract-ocr icoutils imagemagick unzip)

# Runs "$@" as root: through sudo when not root.
as_root() {
    if [ "$(id -u)" -ne 0 ]; then
        sudo "$@"
    else
        "$@"
    fi
}

# Installs the Debian packages among "$@" that are not installed yet, through sudo when not root.
install_missing() {
    local missing=() pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

# Lets apt fetch Debian's source packages (a deb-src entry for each Debian entry), where it cannot yet:
# Qt for Windows is built from Debian's own source of the host's Qt.
enable_debian_sources() {
    if apt-cache showsrc qt6-base 2>/dev/null | grep '^Package: qt6-base$' >/dev/null; then
        return 0
    fi
    echo "Adding Debian's source packages to apt's sources (for Qt's source)"
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            as_root tee /etc/apt/sources.list.d/tileroots-debian-src.sources >/dev/null
    else
        grep -h -E '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | sed 's/^deb /deb-src /' |
            as_root tee /etc/apt/sources.list.d/tileroots-debian-src.list >/dev/null
    fi
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
}

# Qt and SDL for Windows, built once for this machine (packaging/windows/build-qt.sh, build-sdl.sh),
# with their progress shown: sets windows_qt and windows_sdl to where they are.
windows_libraries() {
    enable_debian_sources
    windows_qt=$(packaging/windows/build-qt.sh | tail -1)
    windows_sdl=$(packaging/windows/build-sdl.sh | tail -1)
}

# Builds the game for 64-bit Windows in build-windows/ and makes its installer and zip there (the
# windows workflow preset), against Qt and SDL for Windows (built first where windows_libraries has
# not found them yet).
build_for_windows() {
    [ -n "${windows_qt:-}" ] && [ -n "${windows_sdl:-}" ] || windows_libraries
    # A Qt built anew (other options, another change) is another folder, which CMake's cache would not
    # look for again: the build is configured afresh.
    if [ -f build-windows/CMakeCache.txt ] && ! grep -q -F "Qt6_DIR:PATH=$windows_qt/" build-windows/CMakeCache.txt; then
        rm -rf build-windows/CMakeCache.txt build-windows/CMakeFiles
    fi
    TILEROOTS_WINDOWS_QT=$windows_qt TILEROOTS_WINDOWS_SDL=$windows_sdl \
        TILEROOTS_QT_HOST_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
        cmake --workflow --preset windows
}

# Configures and builds the preset named $1 (default: the game and its tests in build/).
configure_and_build() {
    local preset=${1:-default}
    cmake --preset "$preset"
    cmake --build --preset "$preset" --parallel "$(nproc)"
}
