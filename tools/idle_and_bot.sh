#!/usr/bin/env bash
# Does play matter? One game each of the idle player (throws, then leaves the field alone) and
# of the bot, headless, for each seed; prints each game's length and score and the medians.
#   tools/idle_and_bot.sh [BUILD_DIR] [SEEDS] [MINUTES]
# A game still going after MINUTES (default 10) counts with its length and score so far.
set -euo pipefail
build="${1:-build}"
seeds="${2:-20}"
minutes="${3:-10}"
app="$build/app/glassfall"
[ -x "$app" ] || { echo "no $app: build first" >&2; exit 2; }

one() {  # mode seed -> "mode seed seconds score"
    local mode="$1" seed="$2" flag="" out secs score
    [ "$mode" = idle ] && flag="--idle"
    out=$("$app" --headless --autoplay $flag --games 1 --minutes "$minutes" --seed "$seed")
    if grep -q "still playing" <<<"$out" || grep -q "the last still playing" <<<"$out"; then
        secs=$(awk -v m="$minutes" 'BEGIN{print m*60}')
        score=$(sed -n 's/.*the game still going: \([0-9]*\)).*/\1/p' <<<"$out")
        secs="${secs}+"
    else
        secs=$(sed -n 's/.*median \([0-9.]*\) s,.*/\1/p' <<<"$out")
        score=$(sed -n 's/.*score per game median \([0-9]*\) .*/\1/p' <<<"$out")
    fi
    echo "$mode $seed $secs $score"
}
export -f one
export app minutes

results=$(for mode in idle bot; do for s in $(seq 1 "$seeds"); do echo "$mode $s"; done; done |
    xargs -P 4 -n 2 bash -c 'one "$0" "$1"')

median() { sort -n | awk '{a[NR]=$1} END{if(NR==0){print 0}else if(NR%2){print a[(NR+1)/2]}else{print (a[NR/2]+a[NR/2+1])/2}}'; }
printf "| seed | idle s | idle score | bot s | bot score |\n|---|---|---|---|---|\n"
for s in $(seq 1 "$seeds"); do
    i=$(awk -v s="$s" '$1=="idle" && $2==s {print $3, $4}' <<<"$results")
    b=$(awk -v s="$s" '$1=="bot" && $2==s {print $3, $4}' <<<"$results")
    printf "| %s | %s | %s | %s | %s |\n" "$s" ${i} ${b}
done
for mode in idle bot; do
    ms=$(awk -v m="$mode" '$1==m {sub(/\+/,"",$3); print $3}' <<<"$results" | median)
    sc=$(awk -v m="$mode" '$1==m {print $4}' <<<"$results" | median)
    echo "$mode: median game $ms s, median score $sc (over $seeds seeds; + marks a game still going at $minutes min)"
done
