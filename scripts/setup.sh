# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by ./run and ./test: install what is missing, then configure and build.
# Sourced, not run: it expects `set -euo pipefail` and the project's root as the current folder.

# What building and playing needs.
BUILD_PACKAGES=(g++ cmake ninja-build qt6-base-dev fonts-comic-neue)
# What the tests and the benchmarks need on top.
TEST_PACKAGES=(libgtest-dev xvfb xauth libx11-dev libxtst-dev libxdamage-dev clang-14 libclang-rt-14-dev
               desktop-file-utils appstream dpkg-dev debhelper file lintian man-db
               # a screen reader's whole chain: buses, window manager, speech
               dbus at-spi2-core openbox orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng)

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
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

# Configures and builds the preset named $1 (default: the game and its tests in build/).
configure_and_build() {
    local preset=${1:-default}
    cmake --preset "$preset"
    cmake --build --preset "$preset" --parallel "$(nproc)"
}
