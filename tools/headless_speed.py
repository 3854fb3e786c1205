#!/usr/bin/env python3
"""Headless speed of game builds side by side: the bot's game, pinned to one cpu, builds taking turns.

Runs `GAME --headless --autoplay --minutes M --seed S --data-dir (fresh)` for every seed, every
build in turn, RUNS rounds, all on the same cpu (taskset), and prints each run's "Nx real time",
the medians and their ratio to the first build's, with the load average before and after (the
machine is shared: a busy moment falls on every build alike, but compare at a quiet one). It
also checks that the builds play the same game: the two summary lines must be the same but for
the speed and memory figures, or the script says which seed differs and exits with 1.

    tools/headless_speed.py [--runs 5] [--minutes 10] [--seeds 1,2,3] [--cpu 3]
                            NAME=GAME [NAME=GAME ...]

for example `tools/headless_speed.py before=../glassfall-1.0/build/app/glassfall after=build/app/glassfall`.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

SPEED = re.compile(r"(\d+)x real time")
MEMORY = re.compile(r"/\d+MB")


def run(game, cpu, minutes, seed):
    data = tempfile.mkdtemp(prefix="headless_speed.")
    try:
        out = subprocess.run(["taskset", "-c", str(cpu), game, "--headless", "--autoplay",
                              "--minutes", str(minutes), "--seed", str(seed), "--data-dir", data],
                             capture_output=True, text=True, check=True).stdout
    finally:
        shutil.rmtree(data, ignore_errors=True)
    found = SPEED.search(out)
    if not found:
        sys.exit(f"headless_speed: {game} printed no speed: {out.strip()[:200]}")
    return int(found.group(1)), MEMORY.sub("/MB", SPEED.sub("Nx real time", out))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--minutes", type=float, default=10)
    ap.add_argument("--seeds", default="1,2,3")
    ap.add_argument("--cpu", type=int, default=3)
    ap.add_argument("builds", nargs="+", metavar="NAME=GAME")
    a = ap.parse_args()
    builds = []
    for b in a.builds:
        name, sep, game = b.partition("=")
        if not sep or not os.access(game, os.X_OK):
            sys.exit(f"headless_speed: '{b}' is not NAME=GAME with an executable game")
        builds.append((name, game))
    seeds = [int(s) for s in a.seeds.split(",")]
    print("load before:", " ".join(open("/proc/loadavg").read().split()[:3]))
    speeds = {}
    summaries = {}
    for _ in range(a.runs):
        for seed in seeds:
            for name, game in builds:
                x, summary = run(game, a.cpu, a.minutes, seed)
                speeds.setdefault((name, seed), []).append(x)
                summaries.setdefault((name, seed), summary)
    print("load after: ", " ".join(open("/proc/loadavg").read().split()[:3]))
    same = True
    for seed in seeds:
        first = statistics.median(speeds[(builds[0][0], seed)])
        for name, _ in builds:
            xs = speeds[(name, seed)]
            m = statistics.median(xs)
            print(f"seed {seed} {name:>10}: {' '.join(f'{x:4d}' for x in xs)}   median {m:6.1f}x"
                  f"   {m / first:.3f} of {builds[0][0]}")
            if summaries[(name, seed)] != summaries[(builds[0][0], seed)]:
                print(f"seed {seed}: {name} plays another game than {builds[0][0]}")
                same = False
    if same:
        print("every build played the same games (summaries equal but for speed and memory)")
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
