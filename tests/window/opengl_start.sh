#!/usr/bin/env bash
# The window with --renderer opengl on an X server (Xvfb, Mesa's software OpenGL): it draws with
# OpenGL whichever way the context comes, through EGL (the game's first choice), through GLX
# where EGL cannot be loaded, and through GLX when the player asks for it; and it says nothing.
#   opengl_start.sh GLASSFALL SCRATCH
set -euo pipefail
game=$1
scratch=$2/opengl_start
command -v Xvfb >/dev/null || { echo "no Xvfb: skipped"; exit 77; }
rm -rf "$scratch" && mkdir -p "$scratch"
echo "2 quit" >"$scratch/quit.feed"
display=
for n in $(seq 150 199); do
    [ -e "/tmp/.X$n-lock" ] || { display=$n; break; }
done
[ -n "$display" ] || { echo "no free X display: skipped"; exit 77; }
Xvfb ":$display" -screen 0 800x1000x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=:$display SDL_AUDIODRIVER=dummy
# This X server has no session bus. Without an address libdbus forks dbus-launch to start one
# while the game's start-up threads run, and the sanitizers' allocator can leave that child
# waiting on a lock forever; a bus that is not there is simply not reached.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-session-bus"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER SDL_VIDEO_X11_FORCE_EGL SDL_VIDEO_EGL_DRIVER

# name | environment for the run
cases=(
    "egl|"
    "no EGL library|SDL_VIDEO_EGL_DRIVER=$scratch/missing-libEGL.so"
    "GLX asked for|SDL_VIDEO_X11_FORCE_EGL=0"
)
for c in "${cases[@]}"; do
    name=${c%%|*}
    env_set=${c#*|}
    out="$scratch/${name// /_}"
    status=0
    env $env_set timeout 60 "$game" --renderer opengl --debug-log --feed "$scratch/quit.feed" \
        --data-dir "$out.data" >"$out.log" 2>"$out.err" || status=$?
    [ "$status" -eq 0 ] || { echo "$name: status $status"; cat "$out.err"; exit 1; }
    grep -qx "window: drawing with opengl" "$out.log" ||
        { echo "$name: not drawn with OpenGL:"; cat "$out.log" "$out.err"; exit 1; }
    grep -qx "window: first frame shown" "$out.log" || { echo "$name: no frame shown"; exit 1; }
    [ ! -s "$out.err" ] || { echo "$name: said something:"; cat "$out.err"; exit 1; }
done
echo "opengl start: drawn with OpenGL through EGL and through GLX"
