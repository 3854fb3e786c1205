#!/usr/bin/env python3
"""Time from launch to the first frame of the main menu in the window, under Xvfb.

Starts one Xvfb server, launches the game N times for each renderer asked for (each launch
with a fresh data folder and a feed that closes the window after the first frame; the
renderers take turns, so a busy moment of the machine falls on all of them alike), and prints
each time and the medians: the moment the game prints "window: first frame shown" (with
--debug-log) counted from just before the launch, and the CPU time the game had used by then
(the main thread's and the whole process's, from the line after it).

The server is started with -noreset, as a desktop's X server runs: otherwise Xvfb starts
over whenever its last client leaves (building its keyboard map again), and the next launch
waits for that.

    tools/startup_time.py [--runs 10] [--renderers software,opengl] [--game build/app/glassfall]
                          [-- extra game flags]

--game takes several builds, comma-separated (an old and a new one, say): every build and
renderer takes its turn in each round, and the medians of each are printed side by side.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

def free_display():
    for n in range(90, 200):
        if not os.path.exists(f"/tmp/.X{n}-lock"):
            return n
    sys.exit("startup_time: no free X display number between :90 and :199")


def launch(game, feed, data, extra, env):
    t0 = time.perf_counter()
    proc = subprocess.Popen([game, "--debug-log", "--feed", feed, "--data-dir", data] + extra,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
    shown = main_cpu = all_cpu = None
    for line in proc.stdout:
        if "window: first frame shown" in line:
            shown = time.perf_counter() - t0
        elif shown is not None:
            # "window: start-up CPU 123.4 ms main thread, 234.5 ms in all"
            words = line.split()
            if "start-up" in words and "CPU" in words:
                at = words.index("CPU")
                main_cpu, all_cpu = float(words[at + 1]), float(words[at + 5])
            break
    proc.stdout.close()
    proc.wait()
    return proc.returncode, shown, main_cpu, all_cpu


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=10)
    ap.add_argument("--game", default="build/app/glassfall",
                    help="the game to launch; several, comma-separated, take turns")
    ap.add_argument("--renderers", default="",
                    help="comma-separated renderers to take turns (software,opengl); "
                         "none: the game's own choice or the extra flags'")
    ap.add_argument("--keep-data", action="store_true",
                    help="launch every run on the same data folder (a warm second start)")
    ap.add_argument("extra", nargs="*")
    args = ap.parse_args()
    games = [g for g in args.game.split(",") if g]
    for game in games:
        if not os.access(game, os.X_OK):
            sys.exit(f"startup_time: no game at {game}; build it first")
    renderers = [r for r in args.renderers.split(",") if r] or [None]
    # What takes turns: each build with each renderer.
    kinds = [(g, r) for g in games for r in renderers]

    def label(kind):
        g, r = kind
        name = r or "game"
        return f"{name} ({g})" if len(games) > 1 else name

    display = free_display()
    xvfb = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1280x1024x24", "-nolisten",
                             "tcp", "-noreset"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    work = tempfile.mkdtemp(prefix="gf-startup-")
    figures = {k: [] for k in kinds}
    try:
        time.sleep(0.5)  # the server takes a moment to listen
        feed = os.path.join(work, "quit.feed")
        with open(feed, "w") as f:
            f.write("0 quit\n")
        env = dict(os.environ, DISPLAY=f":{display}", SDL_AUDIODRIVER="dummy")
        print(f"load average {os.getloadavg()[0]:.1f} at the start")
        for i in range(args.runs):
            for k, kind in enumerate(kinds):
                game, r = kind
                name = label(kind)
                data = os.path.join(work, "data" if args.keep_data else f"data{i}-{k}")
                extra = (["--renderer", r] if r else []) + args.extra
                status, shown, main_cpu, all_cpu = launch(game, feed, data, extra, env)
                if shown is None:
                    sys.exit(f"startup_time: run {i + 1} ({name}) ended (status {status}) "
                             "before its first frame")
                figures[kind].append((shown * 1000, main_cpu, all_cpu))
                print(f"run {i + 1:2d} {name:9s}: {shown * 1000:6.1f} ms"
                      f" (CPU: main thread {main_cpu:5.1f} ms, all threads {all_cpu:5.1f} ms)")
        print(f"load average {os.getloadavg()[0]:.1f} at the end")
        for kind in kinds:
            wall = [f[0] for f in figures[kind]]
            print(f"{label(kind)}: median of {len(wall)}: {statistics.median(wall):.1f} ms"
                  f" (min {min(wall):.1f}, max {max(wall):.1f}); CPU medians: main thread"
                  f" {statistics.median(f[1] for f in figures[kind]):.1f} ms, all threads"
                  f" {statistics.median(f[2] for f in figures[kind]):.1f} ms")
        for g in games:
            if len(renderers) == 2:
                a, b = (statistics.median(f[0] for f in figures[(g, r)]) for r in renderers)
                where = f" ({g})" if len(games) > 1 else ""
                print(f"{renderers[1]} / {renderers[0]}{where}: {b / a:.2f}")
        if len(games) == 2:
            for r in renderers:
                a, b = (statistics.median(f[0] for f in figures[(g, r)]) for g in games)
                print(f"{r or 'game'}: {games[1]} / {games[0]}: {b / a:.2f}")
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
