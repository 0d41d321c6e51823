# SPDX-License-Identifier: GPL-3.0-or-later
# Wine as Debian ships it, for the tests and the benchmarks that run the Windows build. Sourced:
#   find_wine   sets wine (the 64-bit loader, which Debian's wine64 puts out of the PATH) and
#               wineserver; fails where Wine is not installed

find_wine() {
    if command -v wine64 > /dev/null; then
        wine=$(command -v wine64)
    elif [ -x /usr/lib/wine/wine64 ]; then
        wine=/usr/lib/wine/wine64
    else
        return 1
    fi
    wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
}
