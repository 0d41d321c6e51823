#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file says its licence on an SPDX line at its top (within its first three lines). The
# files are those git tracks; in a tree without git (a release tarball), every file outside the build
# folders (any folder with a CMakeCache.txt) and a packager's debian/.
# usage: check_licence_headers.sh SOURCE_DIR
set -euo pipefail
cd "$1"
if git rev-parse --show-toplevel > /dev/null 2>&1 && [ "$(git rev-parse --show-toplevel)" = "$(pwd -P)" ]; then
    files=$(git -c core.quotePath=false ls-files)
else
    prune=(-path ./.git -o -path ./debian)
    while read -r cache; do prune+=(-o -path "$(dirname "$cache")"); done < <(find . -name CMakeCache.txt)
    files=$(find . \( "${prune[@]}" \) -prune -o -type f -print | sed 's|^\./||')
fi
missing=$(grep -E '(\.cpp|\.h|CMakeLists\.txt|\.cmake|\.cmake\.in|\.sh|\.xpm|\.6|\.in)$|^(run|test|bench|package-windows|\.ci/run|packaging/make-deb|scripts/make-screenshot)$' \
               <<< "$files" | grep -v -x 'packaging/debian/changelog.in' |
          while read -r f; do [ -e "$f" ] && ! head -3 "$f" | grep -q 'SPDX-License-Identifier: ' && echo "$f"; done || true)
[ -z "$missing" ] || { echo "no SPDX-License-Identifier line at the top of:"; echo "$missing"; exit 1; }
echo "every source file names its licence"
