#!/usr/bin/env bash
# 30 quick games in the window (SDL's dummy drivers) with the data folder on a small volume: a
# tmpfs of SIZE mounted in a mount namespace of this test's own. Not a stored point, purchase
# or best is lost, every game's post lands on the board, and no store is left unable to open.
#   small_disk_games.sh GLASSFALL SCRATCH SIZE
# Skips (status 77) where no mount namespace can be made (not root).
set -euo pipefail
glassfall=$1 scratch=$2 size=$3
if [ "${GF_IN_NAMESPACE:-}" != 1 ]; then
    [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null || { echo "needs root and unshare"; exit 77; }
    unshare -m true 2>/dev/null || { echo "this machine allows no mount namespace"; exit 77; }
    GF_IN_NAMESPACE=1 exec unshare -m --propagation private bash "$0" "$@"
fi
dir="$scratch/small_disk_$size"
rm -rf "$dir" && mkdir -p "$dir/volume"
mount -t tmpfs -o "size=$size" tmpfs "$dir/volume" 2>/dev/null ||
    { echo "this machine allows no tmpfs mount"; exit 77; }
data="$dir/volume/data"

# The progress the games must keep: points, a bought colour, a best none of them beats.
printf 'setting Point 100\nsetting HighScore 7\nsetting Bool30 1\nframes 1\n' >"$dir/seed.scn"
"$glassfall" --headless --data-dir "$data" --scenario "$dir/seed.scn" >/dev/null

# Play, then each game: throw, pull the paddle away, and once the ball is lost, play again.
{
    echo "40 down 0.5 0.47"; echo "42 up 0.5 0.47"
    t=80
    for _ in $(seq 30); do
        echo "$t down 0.5 0.75"; echo "$((t + 2)) up 0.5 0.75"
        echo "$((t + 20)) down 0.5 0.8"; echo "$((t + 24)) move 0.7 0.8"
        echo "$((t + 28)) move 0.95 0.8"; echo "$((t + 30)) up 0.95 0.8"
        t=$((t + 360))
        echo "$t down 0.3426 0.6354"; echo "$((t + 2)) up 0.3426 0.6354"
        t=$((t + 40))
    done
    echo "$t quit"
} >"$dir/games.feed"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$glassfall" --ads none --data-dir "$data" \
    --feed "$dir/games.feed" 2>"$dir/err.txt"
cat "$dir/err.txt"

posts=$(sqlite3 "file:$data/leaderboard.db?immutable=1" 'select count(*) from scores')
[ "$posts" -eq 30 ] || { echo "$posts of 30 posts landed"; exit 1; }
printf 'expect setting.Point == 100\nexpect setting.HighScore == 7\nexpect setting.Bool30 == 1\n' \
    >"$dir/check.scn"
"$glassfall" --headless --data-dir "$data" --scenario "$dir/check.scn" 2>&1 || {
    echo "saved progress was lost"
    exit 1
}
if grep -q "could not be saved\|will not be saved" "$dir/err.txt"; then
    echo "the stores gave up on the small disk"
    exit 1
fi
echo "30 games on $size: every post landed, nothing lost"
