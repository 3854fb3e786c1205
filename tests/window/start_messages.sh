#!/usr/bin/env bash
# What a player is told when the window cannot start as it should: each case says it in exactly
# one line with the right reason and what to do.
#   start_messages.sh GLASSFALL SCRATCH
set -euo pipefail
game=$1
scratch=$2/start_messages
rm -rf "$scratch" && mkdir -p "$scratch"
echo "2 quit" >"$scratch/quit.feed"
# No X server to reach: a message box cannot block the run.
unset DISPLAY WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy

one_line() {  # FILE TEXT: the file is exactly one line, and holds TEXT
    [ "$(wc -l <"$1")" -eq 1 ] && grep -qF -- "$2" "$1" ||
        { echo "expected one line with '$2', got:"; cat "$1"; exit 1; }
}

# A home where the data folder cannot be made (even root cannot make a folder under a file).
mkdir -p "$scratch/home" && echo file >"$scratch/home/.local"
HOME=$scratch/home SDL_VIDEODRIVER=dummy "$game" --feed "$scratch/quit.feed" \
    2>"$scratch/home.err" >/dev/null
one_line "$scratch/home.err" "data folder $scratch/home/.local/share/glassfall cannot be used (Not a directory)"

# No display: what headless can do instead.
status=0
env -u SDL_VIDEODRIVER "$game" --data-dir "$scratch/data" 2>"$scratch/display.err" || status=$?
[ "$status" -eq 1 ] || { echo "no display: status $status"; exit 1; }
one_line "$scratch/display.err" "no display to open a window on"
one_line "$scratch/display.err" "'glassfall --headless --autoplay' lets the bot play"

# A settings file that is a folder: said once, after the window opened (the settings are opened
# while the window is being made). Without a display only the display's line is said.
mkdir -p "$scratch/odd/settings.db"
SDL_VIDEODRIVER=dummy "$game" --feed "$scratch/quit.feed" --data-dir "$scratch/odd" \
    2>"$scratch/odd.err" >/dev/null
one_line "$scratch/odd.err" "Progress will not be saved this run: $scratch/odd/settings.db"
status=0
env -u SDL_VIDEODRIVER "$game" --data-dir "$scratch/odd" 2>"$scratch/odd-hidden.err" || status=$?
[ "$status" -eq 1 ] || { echo "settings folder, no display: status $status"; exit 1; }
one_line "$scratch/odd-hidden.err" "no display to open a window on"

# OpenGL asked for where there is none (SDL's dummy video has no OpenGL): the game says so in
# one line and draws in software.
status=0
SDL_VIDEODRIVER=dummy "$game" --feed "$scratch/quit.feed" --data-dir "$scratch/gl" \
    --renderer opengl 2>"$scratch/gl.err" >/dev/null || status=$?
[ "$status" -eq 0 ] || { echo "no OpenGL: status $status"; cat "$scratch/gl.err"; exit 1; }
one_line "$scratch/gl.err" "OpenGL is not available"
one_line "$scratch/gl.err" "; drawing in software."

# A second copy on the same data folder.
mkdir -p "$scratch/busy"
exec 9>"$scratch/busy/glassfall.lock"
flock -n 9  # this script is the copy that runs
status=0
SDL_VIDEODRIVER=dummy "$game" --data-dir "$scratch/busy" 2>"$scratch/busy.err" 9>&- || status=$?
exec 9>&-
[ "$status" -eq 1 ] || { echo "second copy: status $status"; exit 1; }
one_line "$scratch/busy.err" "already running with the data folder $scratch/busy"
echo "start messages: one line each"
