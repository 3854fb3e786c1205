#!/usr/bin/env bash
# A game played in the window with scripted mouse input and recorded, then replayed headless:
# the replay must reach the same end (the recording ends with its own expectations).
#   record_and_replay.sh GLASSFALL FEED WIDTH HEIGHT SCRATCH [LINES]
# LINES: the number of `screen` lines the recording must hold (one at its start, and one for
# every resize the feed makes).
set -euo pipefail
glassfall=$1 feed=$2 width=$3 height=$4 scratch=$5 screens=${6:-1}
dir="$scratch/record_${width}x${height}_$(basename "$feed" .feed)"
rm -rf "$dir" && mkdir -p "$dir"
# No display or sound card needed: SDL's dummy drivers.
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$glassfall" --width "$width" --height "$height" \
    --data-dir "$dir/data" --feed "$feed" --record "$dir/game.scn"
grep -q '^expect world.frame' "$dir/game.scn" || { echo "the recording has no expectations"; exit 1; }
got=$(grep -c '^screen ' "$dir/game.scn" || true)
[ "$got" -eq "$screens" ] || { echo "the recording has $got screen lines, not $screens:"; grep -n '^screen ' "$dir/game.scn"; exit 1; }
"$glassfall" --headless --scenario "$dir/game.scn"
