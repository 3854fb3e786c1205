#!/usr/bin/env bash
# One-step set-up for a Debian 12 machine: installs what is missing, configures, builds, and then
# either plays the game (`play`) or runs every test (`test`). Safe to run again and again.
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
)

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
        echo "setup.sh: unknown mode '$mode'; use 'play' or 'test'." >&2
        exit 2
        ;;
esac
