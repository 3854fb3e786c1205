#!/usr/bin/env bash
# One-step set-up for a Debian 12 machine: installs what is missing, configures, builds, and then
# either plays the game (`play`) or runs every test (`test`). Safe to run again and again.
#   web     builds the browser page into build-web/page (its libraries once, into build-web/deps)
#   serve   serves that page on 127.0.0.1 and prints the address (serve.py --help for more)
set -euo pipefail

mode=${1:-play}
shift || true
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${GF_BUILD_DIR:-$here/build}

packages=(
    build-essential cmake ninja-build pkg-config
    libbox2d-dev
    libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev
    libsqlite3-dev sqlite3 fonts-dejavu-core libfontconfig-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    nlohmann-json3-dev libcli11-dev
    libcpp-httplib-dev libpqxx-dev libssl-dev postgresql-15
    lintian appstream desktop-file-utils man-db
    xvfb libgl1-mesa-dri libegl-mesa0 libglx-mesa0
)

if [ "$mode" = serve ]; then
    exec python3 "$here/tools/web/serve.py" "$@"
fi
# The page: Debian's emscripten and what making its libraries from Debian's sources needs.
if [ "$mode" = web ]; then
    packages+=(emscripten dpkg-dev tcl python3)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
if [ "$mode" = web ]; then
    web=${GF_WEB_BUILD_DIR:-$here/build-web}
    export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
    # The page's icons are drawn natively with the game's own sprites.
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j "$jobs" --target glassfall_icon
    "$build/packaging/glassfall_icon" "$web/icons" 192 512
    GF_JOBS=$jobs bash "$here/tools/web/build_deps.sh" "$web/deps"
    emcmake cmake -S "$here" -B "$web/page-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DGF_WERROR=ON -DCMAKE_PREFIX_PATH="$web/deps/prefix" -DCMAKE_FIND_ROOT_PATH="$web/deps/prefix" \
        -DGF_PAGE_DIR="$web/page" -DGF_PAGE_ICONS_DIR="$web/icons" "$@" >/dev/null
    cmake --build "$web/page-build" -j "$jobs"
    echo "The page is in $web/page; 'bash tools/setup.sh serve' serves it."
    exit 0
fi
# The test mode is what CI runs: there every warning stops the build, and the tests and the
# benchmarks are built whatever the checkout.
werror=()
[ "$mode" = test ] && werror=(-DGF_WERROR=ON -DGF_TESTS=ON -DGF_BENCH=ON)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${werror[@]}" "$@" >/dev/null
cmake --build "$build" -j "$jobs"

case "$mode" in
    play)
        exec "$build/app/glassfall"
        ;;
    test)
        cd "$build"
        ctest --output-on-failure -j "$jobs"
        ;;
    *)
        echo "setup.sh: unknown mode '$mode'; use 'play', 'test', 'web' or 'serve'." >&2
        exit 2
        ;;
esac
