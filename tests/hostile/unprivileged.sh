#!/usr/bin/env bash
# Runs a hostile-input or fuzz test in a folder of its own, as the unprivileged user "nobody" when
# started as root, so that no input can reach a file outside that folder (a fuzzer run as root
# could otherwise overwrite system files):
#   unprivileged.sh FOLDER [--copy PATH]... -- PROGRAM [ARG...]
# FOLDER is made afresh; PROGRAM and every PATH (a file or a folder) are copied into it, and the
# program runs there, so ARGs name the copies by their base names. Its status is the script's.
set -euo pipefail

folder=$1
shift
copies=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    [ "$1" = "--copy" ] || { echo "unprivileged.sh: expected --copy PATH or --, got '$1'" >&2; exit 2; }
    copies+=("$2")
    shift 2
done
[ "${1:-}" = "--" ] || { echo "unprivileged.sh: expected -- PROGRAM [ARG...]" >&2; exit 2; }
shift
program=$1
shift

rm -rf "$folder"
mkdir -p "$folder"
cp "$program" "$folder/"
for c in "${copies[@]}"; do
    cp -r "$c" "$folder/"
done
cd "$folder"
name=./$(basename "$program")
if [ "$(id -u)" -ne 0 ]; then
    exec "$name" "$@"
fi
# The run reaches only this folder: it starts here, and names everything relative to it.
chown -R 65534:65534 .
chmod 0700 .
exec setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all --bounding-set=-all \
    env -i PATH=/usr/bin:/bin HOME=/nonexistent ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
    UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" "$name" "$@"
