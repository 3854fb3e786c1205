#!/usr/bin/env bash
# The .deb holds what a desktop game installs, names the libraries it needs, and installs: its
# glassfall runs a headless autoplay minute. `cmake --install` gives the same tree.
#   package_test.sh BUILD_DIR SCRATCH
set -euo pipefail
build=$1
scratch=$2/package
rm -rf "$scratch" && mkdir -p "$scratch"

(cd "$build" && cpack -G DEB -B "$scratch/deb" >"$scratch/cpack.log") ||
    { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/deb/glassfall_*.deb)
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/glassfall ./usr/share/applications/glassfall.desktop \
    ./usr/share/icons/hicolor/48x48/apps/glassfall.png \
    ./usr/share/icons/hicolor/256x256/apps/glassfall.png \
    ./usr/share/doc/glassfall/copyright ./usr/share/doc/glassfall/scenarios.md; do
    grep -q " $f\$" <<<"$contents" || { echo "the package lacks $f"; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
for d in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libsdl2-image-2.0-0 libsqlite3-0 \
    libbox2d fonts-dejavu-core; do
    grep -q "$d" <<<"$depends" || { echo "Depends lacks $d: $depends"; exit 1; }
done
# Every dependency is one this machine can satisfy (dpkg checks without installing).
if [ "$(id -u)" -eq 0 ]; then
    dpkg --dry-run -i "$deb" >"$scratch/dry-run.log" 2>&1 || { cat "$scratch/dry-run.log"; exit 1; }
fi

# The installed tree runs, from the package and from cmake --install.
dpkg-deb -x "$deb" "$scratch/root"
"$scratch/root/usr/bin/glassfall" --headless --autoplay --minutes 1
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
"$scratch/prefix/bin/glassfall" --headless --autoplay --minutes 1
test -f "$scratch/prefix/share/icons/hicolor/128x128/apps/glassfall.png"
