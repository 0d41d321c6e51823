#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds SDL 2 for 64-bit Windows from Debian's own source of the host's SDL, once per machine,
# and prints the folder it is installed in (the last line of standard output); kept beside Qt for
# Windows in the same cache (cross-build.sh). The game uses SDL's audio alone (WASAPI, and winmm
# where there is no WASAPI): joysticks, haptics, sensors, rendering, OpenGL and Vulkan are left out;
# SDL's video and events stay, as SDL 2 does not link for Windows without them. SDL2.dll needs only
# Windows' own libraries. About 2 minutes on 2 cores.
set -euo pipefail
source "$(dirname "$0")/cross-build.sh"

version=$(dpkg-query -W -f='${Version}' libsdl2-dev 2>/dev/null) || {
    echo "build-sdl: libsdl2-dev is not installed: the Windows build takes the host's SDL version" >&2
    exit 1
}

# What SDL is built with. Changing any of these builds it again, into another folder.
options=(
    -DCMAKE_BUILD_TYPE=Release -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
    -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_HIDAPI=OFF -DSDL_POWER=OFF
    -DSDL_RENDER=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF -DSDL_DIRECTX=OFF
    -DSDL_RENDER_D3D=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_FILESYSTEM=OFF -DSDL_FILE=OFF
)
cross_build_begin sdl2 "$version" "${options[@]}"
{
    echo "Building SDL $version for Windows once for this machine (about 2 minutes on 2 cores)."
    echo "It is kept in $prefix; the log is $log."
} >&2

cross_build_source libsdl2 "$version"

mkdir -p "$work/build"
cd "$work/build"
cmake -G Ninja "$source_dir" -DCMAKE_TOOLCHAIN_FILE="$cross_build_toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
    "${options[@]}" >>"$log" 2>&1 || {
    echo "build-sdl: SDL's configure failed; see $log" >&2
    tail -20 "$log" >&2
    exit 1
}

cross_build_compile "SDL for Windows"
cross_build_end SDL
