#!/usr/bin/env bash
# The .deb holds what a desktop game installs, names the libraries it needs, passes lintian,
# AppStream's and the desktop entry's validators, and installs: its glassfall runs a headless
# autoplay minute. `cmake --install` gives the same tree. A Release package refuses the
# placeholder maintainer.
#   package_test.sh BUILD_DIR SCRATCH
set -euo pipefail
build=$1
scratch=$2/package
rm -rf "$scratch" && mkdir -p "$scratch"
for tool in lintian appstreamcli desktop-file-validate; do
    command -v "$tool" >/dev/null ||
        { echo "$tool is missing: install lintian, appstream and desktop-file-utils"; exit 1; }
done

# A Release build packages only with a real maintainer: this run names one.
maintainer=()
if grep -q 'set(CPACK_GLASSFALL_RELEASE "ON")' "$build/CPackConfig.cmake"; then
    maintainer=(-D "CPACK_DEBIAN_PACKAGE_MAINTAINER=Package Test <package-test@glassfall.test>")
fi
(cd "$build" && cpack -G DEB -B "$scratch/deb" "${maintainer[@]}" >"$scratch/cpack.log") ||
    { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/deb/glassfall_*.deb)
contents=$(dpkg-deb -c "$deb")
for f in ./usr/games/glassfall ./usr/share/applications/glassfall.desktop \
    ./usr/share/icons/hicolor/48x48/apps/glassfall.png \
    ./usr/share/icons/hicolor/256x256/apps/glassfall.png \
    ./usr/share/man/man6/glassfall.6.gz ./usr/share/doc/glassfall/changelog.gz \
    ./usr/share/metainfo/org.glassfall.Glassfall.metainfo.xml \
    ./usr/share/doc/glassfall/copyright ./usr/share/doc/glassfall/scenarios.md \
    ./usr/lib/games/glassfall/glassfall-online.so; do
    grep -q " $f\$" <<<"$contents" || { echo "the package lacks $f"; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
for d in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libsdl2-image-2.0-0 libsqlite3-0 libfontconfig1 \
    libbox2d fonts-dejavu-core; do
    grep -q "$d" <<<"$depends" || { echo "Depends lacks $d: $depends"; exit 1; }
done
# Every dependency is one this machine can satisfy (dpkg checks without installing).
if [ "$(id -u)" -eq 0 ]; then
    dpkg --dry-run -i "$deb" >"$scratch/dry-run.log" 2>&1 || { cat "$scratch/dry-run.log"; exit 1; }
fi

# Debian's own checks: no error and no warning (notes are let be).
status=0
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 ||
    status=$?
if [ "$status" -ne 0 ] || grep -q '^[EW]: ' "$scratch/lintian.log"; then
    cat "$scratch/lintian.log"
    echo "lintian found errors or warnings in $deb"
    exit 1
fi

dpkg-deb -x "$deb" "$scratch/root"
appstreamcli validate --no-net "$scratch"/root/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$scratch/root/usr/share/applications/glassfall.desktop"
man --warnings -l "$scratch/root/usr/share/man/man6/glassfall.6.gz" 2>&1 >/dev/null |
    { ! grep .; } || { echo "the manual page has warnings"; exit 1; }

# The installed tree runs, from the package and from cmake --install, and finds its way to the
# score server (a module it loads when a server is named; none answers on this port).
online_module_loads() {
    local data=$scratch/data-$RANDOM
    "$1" --headless --autoplay --minutes 0.02 --data-dir "$data" \
        --leaderboard-url http://127.0.0.1:9 >"$scratch/online.log" 2>&1 || true
    if grep -q 'cannot reach its server' "$scratch/online.log"; then
        cat "$scratch/online.log"
        echo "$1 does not find its online module"
        return 1
    fi
}
"$scratch/root/usr/games/glassfall" --headless --autoplay --minutes 1
online_module_loads "$scratch/root/usr/games/glassfall"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
"$scratch/prefix/games/glassfall" --headless --autoplay --minutes 1
online_module_loads "$scratch/prefix/games/glassfall"
test -f "$scratch/prefix/share/icons/hicolor/128x128/apps/glassfall.png"
test -f "$scratch/prefix/share/man/man6/glassfall.6.gz"

# A Release package with the placeholder maintainer is refused, with a line that says what to set.
if (cd "$build" && cpack -G DEB -B "$scratch/refused" -D CPACK_GLASSFALL_RELEASE=ON \
    -D "CPACK_DEBIAN_PACKAGE_MAINTAINER=Glassfall packager <packager@glassfall.invalid>" \
    >"$scratch/refused.log" 2>&1); then
    echo "a Release package was made with the placeholder maintainer"
    exit 1
fi
grep -q 'needs its maintainer' "$scratch/refused.log" || { cat "$scratch/refused.log"; exit 1; }
echo "package checks passed"
