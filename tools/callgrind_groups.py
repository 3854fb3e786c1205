#!/usr/bin/env python3
"""Groups the self cost of a callgrind profile of the game by who spends it.

    valgrind --tool=callgrind --callgrind-out-file=OUT build/app/glassfall --headless \
        --autoplay --minutes 1 --seed 1 --data-dir $(mktemp -d)
    tools/callgrind_groups.py OUT [OTHER_OUT]     # one column per profile

The groups:
  Box2D           libbox2d, and our float sines in platform/core/same_maths.cpp (Box2D makes
                  nearly all of their calls)
  physics layer   platform/physics, gf::PhysicsSystem
  engine          the rest of our executable (platform/, app/, gf::)
  bot             game/autoplay, AutoplayBot, ControlCache
  behaviours      the rest of game/ (glassfall::)
  loader          ld.so: relocations and symbol look-ups at start and at each dlopen
  libc/libstdc++  libc, libm, libstdc++, libgcc, and std:: code instantiated in our executable
  other           every other shared library (SDL2 and what it brings, OpenSSL, ...)

A function's group comes from its object, its name and the file it was compiled in (not the
files of what was inlined into it). --top N also lists the N dearest functions of each group.
"""
import argparse
import re
import sys
from collections import defaultdict

GROUPS = ["Box2D", "physics layer", "engine", "bot", "behaviours", "loader",
          "libc/libstdc++", "other"]


def parse(path):
    """Returns {(object, file, function): self Ir} and the program's total."""
    names = {"ob": {}, "fl": {}, "fn": {}}
    alias = {"cob": "ob", "cfi": "fl", "cfl": "fl", "cfn": "fn", "fi": "fl", "fe": "fl"}
    cost = defaultdict(int)
    calls = defaultdict(lambda: [0, 0])  # (caller, callee) -> [count, inclusive Ir]
    ob = fl = fn = ""
    cob = cfl = cfn = ""
    key = None
    skip_next = False
    total = None
    spec = re.compile(r"^(ob|fl|fi|fe|fn|cob|cfi|cfl|cfn)=(?:\((\d+)\))?\s*(.*)$")
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line[0] == "#":
                continue
            m = spec.match(line)
            if m:
                kind, ident, name = m.groups()
                table = names[alias.get(kind, kind)]
                if ident is not None:
                    if name:
                        table[ident] = name
                    else:
                        name = table.get(ident, "?")
                if kind == "ob":
                    ob = name
                elif kind == "fl":
                    fl = name
                elif kind == "fn":
                    fn = name
                    key = (ob, fl, fn)
                    cob, cfl = ob, fl
                elif kind == "cob":
                    cob = name
                elif kind in ("cfi", "cfl"):
                    cfl = name
                elif kind == "cfn":
                    cfn = name
                continue
            if line.startswith("calls="):
                skip_next = True  # the next cost line is the call's inclusive cost
                callee = (cob, cfl, cfn)
                calls[(key, callee)][0] += int(line.split("=")[1].split()[0])
                cob, cfl = ob, fl
                continue
            if line.startswith(("summary:", "totals:")):
                if line.startswith("summary:"):
                    total = int(line.split()[1])
                continue
            if line[0] in "0123456789+-*":
                if skip_next:
                    skip_next = False
                    parts = line.split()
                    if len(parts) >= 2:
                        calls[(key, callee)][1] += int(parts[1])
                    continue
                parts = line.split()
                if len(parts) >= 2 and key is not None:
                    cost[key] += int(parts[1])
                continue
            # jump=, jcnd=, events:, positions: and the header: nothing to count
    if total is None:
        total = sum(cost.values())
    return cost, total, calls


def group_of(ob, fl, fn, exe):
    if "libbox2d" in ob:
        return "Box2D"
    if "ld-linux" in ob or "/ld-" in ob:
        return "loader"
    ours = ob == exe or ob.endswith("/glassfall")
    if ours:
        if "same_maths.cpp" in fl:
            return "Box2D"
        if "platform/physics/" in fl or "PhysicsSystem" in fn:
            return "physics layer"
        if "game/autoplay/" in fl or "AutoplayBot" in fn or "ControlCache" in fn:
            return "bot"
        if fl.startswith("game/") or "/game/" in fl or fn.startswith("glassfall::"):
            return "behaviours"
        if fl.startswith(("platform/", "app/")) or "/platform/" in fl or "/app/" in fl \
                or "gf::" in fn:
            return "engine"
        return "libc/libstdc++"
    base = ob.rsplit("/", 1)[-1]
    if base.startswith(("libc.so", "libm.so", "libstdc++", "libgcc_s", "libc-")):
        return "libc/libstdc++"
    return "other"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("profiles", nargs="+", help="callgrind.out files")
    ap.add_argument("--top", type=int, default=0, help="list the N dearest functions per group")
    ap.add_argument("--callers", metavar="TEXT",
                    help="instead, list who calls the functions whose name holds TEXT")
    args = ap.parse_args()

    columns = []
    for path in args.profiles:
        cost, total, calls = parse(path)
        exe = ""
        # our executable is the object that holds the game's own files
        by_ob = defaultdict(int)
        for (ob, fl, fn), c in cost.items():
            if fl.startswith(("platform/", "game/", "app/")) or "/platform/" in fl:
                by_ob[ob] += c
        if by_ob:
            exe = max(by_ob, key=by_ob.get)
        groups = defaultdict(int)
        funcs = defaultdict(lambda: defaultdict(int))
        for (ob, fl, fn), c in cost.items():
            g = group_of(ob, fl, fn, exe)
            groups[g] += c
            funcs[g][fn + "  [" + ob.rsplit("/", 1)[-1] + "]"] += c
        columns.append((path, total, groups, funcs))
        if args.callers:
            callers = defaultdict(lambda: defaultdict(lambda: [0, 0]))
            for (caller, callee), (n, inc) in calls.items():
                if args.callers in callee[2] and caller is not None:
                    row = callers[callee[2]][caller[2]]
                    row[0] += n
                    row[1] += inc
            for callee, rows in sorted(callers.items(), key=lambda kv: -sum(r[1] for r in kv[1].values())):
                print(f"{callee}  (self {sum(c for k, c in cost.items() if k[2] == callee) / 1e6:.2f} M)")
                for name, (n, inc) in sorted(rows.items(), key=lambda kv: -kv[1][1])[: args.top or 10]:
                    print(f"    {inc / 1e6:8.2f} M incl {n:>9}x  {name}")
    if args.callers:
        return 0

    def m(x):
        return f"{x / 1e6:,.1f} M"

    head = "| group | " + " | ".join(p for p, *_ in columns) + " |"
    print(head)
    print("|---|" + "---|" * len(columns))
    print("| total | " + " | ".join(m(t) for _, t, _, _ in columns) + " |")
    for g in GROUPS:
        cells = []
        for _, t, groups, _ in columns:
            cells.append(f"{m(groups[g])} ({100 * groups[g] / t:.1f} %)")
        print(f"| {g} | " + " | ".join(cells) + " |")
    cells = []
    for _, t, groups, _ in columns:
        rest = t - groups["Box2D"]
        cells.append(f"**{100 * rest / t:.1f} %** ({m(rest)})")
    print("| **not Box2D** | " + " | ".join(cells) + " |")

    if args.top:
        for path, total, groups, funcs in columns:
            print(f"\n{path}")
            for g in GROUPS:
                print(f"  {g}: {m(groups[g])}")
                for name, c in sorted(funcs[g].items(), key=lambda kv: -kv[1])[: args.top]:
                    print(f"    {c / 1e6:8.2f} M  {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
