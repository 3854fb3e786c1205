#!/usr/bin/env bash
# The command line against hostile files, the whole game run as the player would run it (in the
# window under SDL's dummy drivers, or headless), in the current folder:
#   data_folder_inputs.sh GLASSFALL
# A lock that cannot be made plays from memory and writes nothing; --feed that holds no input
# stops with status 2; --record never replaces a file that is no recording, nor the feed; a
# relative HOME is ignored and said so.
set -uo pipefail
glassfall=$1
# Each run is bounded: a feed taken as no input used to leave the window running for ever.
run() { timeout 60 "$glassfall" "$@"; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
printf '2 quit\n' >quit.feed

# A folder named glassfall.lock: one line, the run goes on from memory, nothing is written.
mkdir -p locked/glassfall.lock
run --headless --data-dir locked --minutes 0.02 >out.txt 2>err.txt
status=$?
[ "$status" -eq 0 ] || fail "a data folder that cannot be locked ended with status $status"
grep -q "cannot be locked" err.txt || fail "no line said the folder cannot be locked: $(cat err.txt)"
[ "$(ls locked)" = "glassfall.lock" ] || fail "files were written in a folder that was not locked: $(ls locked)"

# A feed that holds no input: a folder, /dev/null, an empty file.
: >empty.feed
mkdir -p feed-folder
for feed in feed-folder /dev/null empty.feed; do
    run --data-dir data --feed "$feed" >out.txt 2>err.txt
    status=$?
    [ "$status" -eq 2 ] || fail "--feed $feed ended with status $status, not 2"
    [ "$(wc -l <err.txt)" -eq 1 ] || fail "--feed $feed said $(wc -l <err.txt) lines: $(cat err.txt)"
done

# --record over a file that is no recording, over the feed, and over a recording.
printf 'root:x:0:0:root:/root:/bin/bash\n' >passwd
run --data-dir data --feed quit.feed --record passwd >out.txt 2>err.txt
[ "$?" -ne 0 ] || fail "--record over a file that is no recording went ahead"
grep -q '^root:x:0:0' passwd || fail "--record replaced a file that is no recording"
cp quit.feed feed-copy
run --data-dir data --feed quit.feed --record quit.feed --force >out.txt 2>err.txt
[ "$?" -ne 0 ] || fail "--record onto the feed went ahead"
cmp -s quit.feed feed-copy || fail "--record wrote the file --feed reads"
run --data-dir data --feed quit.feed --record game.scn >out.txt 2>err.txt || fail "a new recording failed: $(cat err.txt)"
run --data-dir data --feed quit.feed --record game.scn >out.txt 2>err.txt || fail "a recording was not replaced: $(cat err.txt)"
run --data-dir data --feed quit.feed --record passwd --force >out.txt 2>err.txt || fail "--force did not replace: $(cat err.txt)"

# A relative HOME (and XDG_DATA_HOME) is ignored, and the player is told.
mkdir -p rel-home
HOME=rel-home XDG_DATA_HOME=rel-xdg run --feed quit.feed >out.txt 2>err.txt
grep -q "relative XDG_DATA_HOME=rel-xdg and HOME=rel-home are ignored" err.txt ||
    fail "no line said the relative HOME and XDG_DATA_HOME were ignored: $(cat err.txt)"
[ -z "$(ls rel-home)" ] && [ ! -e rel-xdg ] || fail "the game wrote under a relative HOME"

[ "$failures" -eq 0 ] && echo "data folder inputs: all held"
exit "$((failures > 0))"
