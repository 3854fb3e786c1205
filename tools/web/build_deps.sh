#!/usr/bin/env bash
# Builds the page's libraries for WebAssembly from Debian's own source packages, at the versions
# the native build links: Box2D, SDL2, SDL2_ttf (with FreeType), SDL2_mixer, SDL2_image, SQLite
# and the JSON header library. The sources come through `apt-get source` with a sources list and
# lists folder of our own under the build folder, so the machine's apt configuration is left as
# it is. Each library is built once and kept in DEPS/prefix; a stamp per library records the
# version it was built from, and a library is built again only when that version changes.
#
#   build_deps.sh DEPS     (DEPS is build-web/deps unless given)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
deps=${1:-$here/build-web/deps}
mkdir -p "$deps"
deps=$(cd "$deps" && pwd)
prefix=$deps/prefix
src=$deps/src
stamps=$deps/stamps
aptdir=$deps/apt
mkdir -p "$prefix" "$src" "$stamps" "$aptdir/lists/partial" "$aptdir/cache/archives/partial"
jobs=${GF_JOBS:-$(nproc)}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# The private apt: Debian's source indexes, read with our own lists and cache folders.
cat >"$aptdir/sources.list" <<'EOF'
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
EOF
apt_opts=(
    -o "Dir::Etc::SourceList=$aptdir/sources.list"
    -o "Dir::Etc::SourceParts=/dev/null"
    -o "Dir::State::Lists=$aptdir/lists"
    -o "Dir::Cache=$aptdir/cache"
    -o "APT::Sandbox::User=root"
)
apt_ready=0
apt_update() {
    [ "$apt_ready" = 1 ] && return 0
    echo "web deps: reading Debian's source indexes"
    apt-get "${apt_opts[@]}" update -qq
    apt_ready=1
}

# The version the native build uses: the installed -dev package's source version.
native_version() {
    dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null || true
}

# fetch SOURCE DEVPACKAGE: unpacks the source package at the native version (the newest one in
# the indexes when that version is gone from the archive) and prints its folder.
fetch() {
    local source=$1 dev=$2 version dir
    version=$(native_version "$dev")
    apt_update >&2
    rm -rf "$src/$source"
    mkdir -p "$src/$source"
    (
        cd "$src/$source"
        if [ -n "$version" ] && apt-get "${apt_opts[@]}" source -qq --only-source "$source=$version" >&2 2>/dev/null; then
            :
        else
            echo "web deps: $source $version is not in the archive; using its newest version" >&2
            apt-get "${apt_opts[@]}" source -qq --only-source "$source" >&2
        fi
    )
    dir=$(find "$src/$source" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    echo "$dir"
}

# stamp_ok NAME VERSION: the library was built from this version already.
stamp_ok() {
    [ -f "$stamps/$1" ] && [ "$(cat "$stamps/$1")" = "$2" ]
}

cmake_lib() {
    local dir=$1
    shift
    emcmake cmake -S "$dir" -B "$dir/build-wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$dir/configure.log" 2>&1 ||
        { tail -n 40 "$dir/configure.log"; return 1; }
    cmake --build "$dir/build-wasm" -j "$jobs" >"$dir/build.log" 2>&1 ||
        { tail -n 40 "$dir/build.log"; return 1; }
    cmake --install "$dir/build-wasm" >/dev/null
}

# build NAME SOURCE DEVPACKAGE FUNCTION [RECIPE]: builds one library unless its stamp says it
# is there, from the same source version and with the same recipe (a number raised whenever the
# way it is built changes).
build() {
    local name=$1 source=$2 dev=$3 fn=$4 recipe=${5:-1} version dir start
    version=$(native_version "$dev")
    [ -n "$version" ] || version=newest
    [ "$recipe" = 1 ] || version="$version recipe $recipe"
    if stamp_ok "$name" "$version"; then
        return 0
    fi
    start=$(date +%s)
    echo "web deps: building $name ($source $version)"
    apt_update
    dir=$(fetch "$source" "$dev")
    "$fn" "$dir"
    echo "$version" >"$stamps/$name"
    echo "web deps: $name built in $(($(date +%s) - start)) s"
}

build_box2d() {
    cmake_lib "$1" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
}

build_json() {
    cmake_lib "$1" -DJSON_BuildTests=OFF -DJSON_Install=ON
}

build_sdl2() {
    cmake_lib "$1" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON
}

build_freetype() {
    cmake_lib "$1" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_sdl2_ttf() {
    cmake_lib "$1" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
        -DSDL2TTF_INSTALL=ON
}

build_sdl2_mixer() {
    # The game's sounds are made in code and handed over as raw samples: no codec is needed.
    cmake_lib "$1" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
        -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
        -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_INSTALL=ON
}

build_sdl2_image() {
    # Only saving a JPEG screenshot is used; stb and the built-in writer need no other library.
    cmake_lib "$1" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=ON \
        -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
        -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG_SAVE=ON -DSDL2IMAGE_PNG_SAVE=ON \
        -DSDL2IMAGE_INSTALL=ON
}

build_sqlite() {
    # The amalgamation is made natively (it needs tclsh), then compiled for wasm. The page has
    # one thread and no shared memory: each store is opened in exclusive locking mode, where the
    # write-ahead log needs no shared-memory index.
    local dir=$1
    (cd "$dir" && mkdir -p bld && cd bld && ../configure --disable-tcl >"$dir/configure.log" 2>&1 &&
        make -j "$jobs" sqlite3.c >"$dir/build.log" 2>&1) ||
        { tail -n 40 "$dir/build.log" "$dir/configure.log" 2>/dev/null; return 1; }
    emcc -O2 -c "$dir/bld/sqlite3.c" -o "$dir/bld/sqlite3.o" -DSQLITE_THREADSAFE=0 \
        -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_LOCKING_MODE=1 -DSQLITE_DEFAULT_MEMSTATUS=0
    mkdir -p "$prefix/lib" "$prefix/include"
    rm -f "$prefix/lib/libsqlite3.a"
    emar rcs "$prefix/lib/libsqlite3.a" "$dir/bld/sqlite3.o"
    cp "$dir/bld/sqlite3.h" "$dir/src/sqlite3ext.h" "$prefix/include/" 2>/dev/null ||
        cp "$dir/bld/sqlite3.h" "$prefix/include/"
}

build box2d box2d libbox2d-dev build_box2d
build json nlohmann-json3 nlohmann-json3-dev build_json
build sqlite sqlite3 libsqlite3-dev build_sqlite 2
build freetype freetype libfreetype-dev build_freetype
build sdl2 libsdl2 libsdl2-dev build_sdl2
build sdl2_ttf libsdl2-ttf libsdl2-ttf-dev build_sdl2_ttf
build sdl2_mixer libsdl2-mixer libsdl2-mixer-dev build_sdl2_mixer
build sdl2_image libsdl2-image libsdl2-image-dev build_sdl2_image
echo "web deps: ready in $prefix"
