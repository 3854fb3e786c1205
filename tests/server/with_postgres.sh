#!/usr/bin/env bash
# Runs a command beside a PostgreSQL of its own: a cluster made with initdb in a fresh folder,
# served on 127.0.0.1 at a free port, stopped and removed when the command ends. PostgreSQL
# refuses to run as root, so as root the cluster and the command run as the user nobody (with
# the folder theirs); as another user they run as that user. The command sees:
#   GF_TEST_PG_URL   postgresql://... of an empty database
#   GF_TEST_PG_DATA  the cluster's folder, GF_TEST_PG_BIN the folder of pg_ctl (to restart it)
#   GF_TEST_DIR      a scratch folder of its own
# Usage: with_postgres.sh [--no-postgres] COMMAND [ARGS...]
set -euo pipefail

want_pg=1
if [ "${1:-}" = "--no-postgres" ]; then want_pg=0; shift; fi

pg_bin=
if [ $want_pg = 1 ]; then
    for d in /usr/lib/postgresql/*/bin; do [ -x "$d/initdb" ] && pg_bin=$d; done
    if [ -z "$pg_bin" ]; then
        echo "with_postgres.sh: no initdb found; install postgresql-15." >&2
        exit 1
    fi
fi

scratch=$(mktemp -d /tmp/gf-server-test.XXXXXX)
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    chown nobody:nogroup "$scratch"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env --)
fi
chmod 700 "$scratch"
run() { "${as_user[@]}" env PATH=/usr/bin:/bin HOME="$scratch" "$@"; }

# The executables are copied into the scratch folder, so that nobody can run them wherever the
# build lives (a home folder closed to others), and with them the modules that lie beside them
# (the game's glassfall-online.so, which it loads from its own folder).
bin_dir="$scratch/bin"
mkdir -p "$bin_dir"
args=()
for a in "$@"; do
    if [ -f "$a" ] && [ -x "$a" ]; then
        cp "$a" "$bin_dir/"
        for m in "$(dirname "$a")"/*.so; do
            [ -f "$m" ] && cp "$m" "$bin_dir/"
        done
        args+=("$bin_dir/$(basename "$a")")
    else
        args+=("$a")
    fi
done
# Leaks inside the PostgreSQL client libraries are not ours (see lsan.supp).
cp "$(dirname "${BASH_SOURCE[0]}")/lsan.supp" "$bin_dir/lsan.supp"
lsan_options="suppressions=$bin_dir/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
chmod -R a+rX "$bin_dir"
[ "$(id -u)" -eq 0 ] && chown -R nobody:nogroup "$bin_dir"

pg_data="$scratch/pg"
cleanup() {
    if [ $want_pg = 1 ] && [ -f "$pg_data/postmaster.pid" ]; then
        run "$pg_bin/pg_ctl" -D "$pg_data" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

url=
if [ $want_pg = 1 ]; then
    run "$pg_bin/initdb" -D "$pg_data" -A trust -U gf --no-sync -E UTF8 >"$scratch/initdb.log" 2>&1 ||
        { cat "$scratch/initdb.log" >&2; exit 1; }
    started=0
    for try in 1 2 3 4 5 6 7 8; do
        port=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
        if run "$pg_bin/pg_ctl" -D "$pg_data" -l "$scratch/pg.log" -w -t 30 \
            -o "-c listen_addresses=127.0.0.1 -p $port -k $scratch -c fsync=off -c max_connections=200" \
            start >/dev/null 2>&1; then
            started=1
            break
        fi
    done
    if [ $started = 0 ]; then
        echo "with_postgres.sh: PostgreSQL did not start:" >&2
        tail -20 "$scratch/pg.log" >&2 || true
        exit 1
    fi
    run "$pg_bin/createdb" -h 127.0.0.1 -p "$port" -U gf board
    url="postgresql://gf@127.0.0.1:$port/board"
fi

set +e
run GF_TEST_PG_URL="$url" GF_TEST_PG_DATA="$pg_data" GF_TEST_PG_BIN="$pg_bin" \
    GF_TEST_DIR="$scratch/work" ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    LSAN_OPTIONS="$lsan_options" \
    bash -c 'mkdir -p "$GF_TEST_DIR" && cd "$GF_TEST_DIR" && exec "$@"' _ "${args[@]}"
status=$?
set -e
exit $status
