#!/usr/bin/env bash
# Installs the game into a scratch prefix and checks what a desktop needs, then makes the Debian
# package, checks its files and dependencies, unpacks it into a scratch root and runs the program
# from there in a real X window.
# usage: check_package.sh BUILD_DIR X11_SESSION
set -euo pipefail
build=$1
session=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" > /dev/null
desktop-file-validate "$work"/prefix/share/applications/*.desktop
appstreamcli validate --no-net "$work"/prefix/share/metainfo/*.metainfo.xml
for size in 32 64 128 256; do
    icon=$(echo "$work"/prefix/share/icons/hicolor/${size}x${size}/apps/*.png)
    file "$icon" | grep -q "PNG image data, $size x $size" || { echo "no $size px icon: $icon"; exit 1; }
done

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" > "$work/cpack.log" || { cat "$work/cpack.log"; exit 1; }
deb=$(echo "$work"/deb/tileroots_*.deb)
echo "package: $(basename "$deb")"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for need in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins fonts-comic-neue; do
    grep -q "\b$need\b" <<< "$depends" || { echo "missing dependency: $need"; exit 1; }
done
# Every package named must be one that apt can find here, so that apt-get install ./the.deb resolves.
for name in $(tr ',|' '\n\n' <<< "$depends" | sed 's/(.*)//; s/ //g' | sort -u); do
    apt-cache show "$name" > /dev/null 2>&1 || { echo "apt knows no package $name"; exit 1; }
done
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/tileroots ./usr/share/applications/ ./usr/share/metainfo/ \
            ./usr/share/icons/hicolor/32x32/apps/ ./usr/share/icons/hicolor/256x256/apps/; do
    grep -q " $path" <<< "$contents" || { echo "the package lacks $path"; exit 1; }
done
if grep -q -E "tileroots_(probe|floor|screenshot|icons)|bench_runner|_test$" <<< "$contents"; then
    echo "the package holds development programs"; exit 1
fi

dpkg-deb -x "$deb" "$work/root"
"$session" "$work/root/usr/bin/tileroots"
