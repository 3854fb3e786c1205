#!/usr/bin/env python3
"""Time from launch to the first frame of the main menu in the window, under Xvfb.

Starts one Xvfb server, launches the game N times (each with a fresh data folder and a feed
that closes the window after the first frame), and prints each time and the median: the moment
the game prints "window: first frame shown" (with --debug-log) counted from just before the
launch.

    tools/startup_time.py [--runs 10] [--game build/app/glassfall] [-- extra game flags]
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=10)
    ap.add_argument("--game", default="build/app/glassfall")
    ap.add_argument("--keep-data", action="store_true",
                    help="launch every run on the same data folder (a warm second start)")
    ap.add_argument("extra", nargs="*")
    args = ap.parse_args()
    if not os.access(args.game, os.X_OK):
        sys.exit(f"startup_time: no game at {args.game}; build it first")
    display = free_display()
    xvfb = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    work = tempfile.mkdtemp(prefix="gf-startup-")
    try:
        time.sleep(0.5)  # the server takes a moment to listen
        feed = os.path.join(work, "quit.feed")
        with open(feed, "w") as f:
            f.write("0 quit\n")
        env = dict(os.environ, DISPLAY=f":{display}", SDL_AUDIODRIVER="dummy")
        times = []
        for i in range(args.runs):
            data = os.path.join(work, "data" if args.keep_data else f"data{i}")
            t0 = time.perf_counter()
            game = subprocess.Popen([args.game, "--debug-log", "--feed", feed, "--data-dir", data]
                                    + args.extra, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                    env=env, text=True)
            shown = None
            for line in game.stdout:
                if "window: first frame shown" in line:
                    shown = time.perf_counter() - t0
                    break
            game.stdout.close()
            game.wait()
            if shown is None:
                sys.exit(f"startup_time: run {i + 1} ended (status {game.returncode}) before its first frame")
            times.append(shown)
            print(f"run {i + 1:2d}: {shown * 1000:6.1f} ms")
        print(f"median of {len(times)}: {statistics.median(times) * 1000:.1f} ms"
              f" (min {min(times) * 1000:.1f}, max {max(times) * 1000:.1f})")
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
