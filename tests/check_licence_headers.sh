#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file says its licence on an SPDX line at its top (within its first three lines).
# usage: check_licence_headers.sh SOURCE_DIR
set -euo pipefail
cd "$1"
missing=$(find . -path ./build\* -prune -o -path ./.git -prune -o -type f \
               \( -name '*.cpp' -o -name '*.h' -o -name 'CMakeLists.txt' -o -name '*.cmake' -o -name '*.cmake.in' \
                  -o -name '*.sh' -o -name '*.xpm' -o -name '*.6' -o -name '*.in' \) -print |
          while read -r f; do head -3 "$f" | grep -q 'SPDX-License-Identifier: ' || echo "$f"; done)
for f in run test bench .ci/run packaging/make-screenshot; do
    head -3 "$f" | grep -q 'SPDX-License-Identifier: ' || missing+=$'\n'"$f"
done
missing=$(sed '/^$/d; /packaging\/changelog.in/d' <<< "$missing")
[ -z "$missing" ] || { echo "no SPDX-License-Identifier line at the top of:"; echo "$missing"; exit 1; }
echo "every source file names its licence"
