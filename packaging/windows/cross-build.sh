# SPDX-License-Identifier: GPL-3.0-or-later
# What build-qt.sh and build-sdl.sh share: a library cross-built for 64-bit Windows from Debian's own
# source of the host's version, once per machine, in a cache outside the source tree keyed by the
# version and the options, so that a second run, or another checkout, reuses it:
#   ${TILEROOTS_CACHE:-${XDG_CACHE_HOME:-~/.cache}/tileroots}/NAME-VERSION-mingw64-KEY
# Sourced. The build needs Debian's source packages (a deb-src entry: scripts/setup.sh adds one) and
# dpkg-dev, mingw-w64 and ninja.

cross_build_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cross_build_toolchain=$cross_build_here/mingw64.cmake

# cross_build_begin NAME VERSION OPTION...: sets prefix, work and log, and takes the lock of NAME's
# builds (another run waits, then finds it built). Prints the prefix and exits when it is built.
cross_build_begin() {
    local name=$1 version=$2
    shift 2
    local key home cache
    key=$( { printf '%s\n' "$version" "$@"; cat "$cross_build_toolchain"; } | sha256sum | cut -c1-12)
    home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
    cache=${TILEROOTS_CACHE:-${XDG_CACHE_HOME:-$home/.cache}/tileroots}
    prefix=$cache/$name-${version//[^A-Za-z0-9.+-]/_}-mingw64-$key
    work=$cache/work-$name-$key
    log=$work/build.log
    mkdir -p "$cache"
    exec 9>"$cache/$name.lock"
    flock 9
    if [ -f "$prefix/.complete" ]; then
        echo "$prefix"
        exit 0
    fi
    rm -rf "$work" "$prefix"
    mkdir -p "$work"
}

# cross_build_source PACKAGE VERSION: Debian's source, with Debian's patches applied; sets source_dir.
cross_build_source() {
    local package=$1 version=$2
    ( cd "$work" && apt-get source --only-source "$package=$version" ) >"$log" 2>&1 || {
        echo "cannot get Debian's source of $package $version (is there a deb-src entry?); see $log" >&2
        tail -5 "$log" >&2
        exit 1
    }
    source_dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -1)
}

# cross_build_compile LABEL: builds the configured folder (the current one) with ninja, its progress
# shown every tenth of the way.
cross_build_compile() {
    local label=$1 line shown=0 tenth status
    set +e
    NINJA_STATUS='[%f/%t] ' cmake --build . --parallel "$(nproc)" 2>&1 | while IFS= read -r line; do
        printf '%s\n' "$line" >>"$log"
        if [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
            tenth=$((10 * BASH_REMATCH[1] / BASH_REMATCH[2]))
            if [ "$tenth" -gt "$shown" ]; then
                shown=$tenth
                echo "  $label: $((10 * tenth))% (${BASH_REMATCH[1]} of ${BASH_REMATCH[2]} steps)" >&2
            fi
        fi
    done
    status=${PIPESTATUS[0]}
    set -e
    if [ "$status" -ne 0 ]; then
        echo "$label: the build failed; see $log" >&2
        grep -m5 -B2 -A10 'FAILED' "$log" >&2 || tail -20 "$log" >&2
        exit 1
    fi
}

# cross_build_end LABEL: installs it stripped, with Debian's copyright file of its source for those
# who ship it, marks it built, and prints the prefix.
cross_build_end() {
    cmake --install . --strip >>"$log" 2>&1
    cp "$source_dir/debian/copyright" "$prefix/debian-copyright"
    touch "$prefix/.complete"
    cd "$(dirname "$work")"
    rm -rf "$work"
    echo "$1 for Windows is built." >&2
    echo "$prefix"
}
