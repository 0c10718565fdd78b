#!/usr/bin/env python3
"""Flies every mission with the autopilot, headless, and prints one table row per mission.

    tools/bot_campaign.py [--binary build/skyfang] [--missions 1-30] [--seed N]

Each mission is its own run (`skyfang --headless --bot --mission N`), which ends when the mission
is cleared or failed, or after 15 minutes of game time. Exits 1 if any mission was not cleared.
"""
import argparse
import os
import re
import subprocess
import sys
import time

LINE = re.compile(r"^bot: mission (\d+) (.+?), ([\d.]+) s game time, rounds gun (\d+) rockets (\d+) guided (\d+), "
                  r"health (\d+)%, ammunition left gun (\d+) rockets (\d+) guided (\d+)$")


def missions(spec):
    out = []
    for part in spec.split(","):
        lo, _, hi = part.partition("-")
        out += range(int(lo), int(hi or lo) + 1)
    if not out or min(out) < 1 or max(out) > 30:
        raise argparse.ArgumentTypeError(f"missions must lie in 1..30, got '{spec}'")
    return out


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--binary", default=os.path.join(root, "build", "skyfang"))
    ap.add_argument("--missions", type=missions, default=list(range(1, 31)))
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    if not os.access(args.binary, os.X_OK):
        sys.exit(f"bot_campaign: {args.binary} is not an executable (build it with ./test or ./play)")

    env = dict(os.environ, ALSOFT_DRIVERS="null")
    print(f"{'mission':>7} {'result':<28} {'game s':>7} {'gun':>5} {'rockets':>7} {'guided':>6} {'health':>6} "
          f"{'gun left':>8} {'rkt left':>8} {'gdd left':>8} {'wall s':>6}")
    cleared = 0
    for m in args.missions:
        t0 = time.monotonic()
        run = subprocess.run([args.binary, "--headless", "--bot", "--mission", str(m), "--seed", str(args.seed),
                              "--log-level", "error"], capture_output=True, text=True, env=env)
        wall = time.monotonic() - t0
        rows = [LINE.match(l) for l in run.stdout.splitlines()]
        rows = [r for r in rows if r]
        errors = [l for l in run.stderr.splitlines() if l.strip()]
        if not rows:
            print(f"{m:>7} {'no result line (exit ' + str(run.returncode) + ')':<28}")
            for l in errors[:5]:
                print(f"        {l}")
            continue
        r = rows[-1]
        cleared += r.group(2) == "cleared"
        print(f"{m:>7} {r.group(2):<28} {float(r.group(3)):>7.1f} {r.group(4):>5} {r.group(5):>7} {r.group(6):>6} "
              f"{r.group(7) + '%':>6} {r.group(8):>8} {r.group(9):>8} {r.group(10):>8} {wall:>6.1f}")
        for l in errors[:3]:
            print(f"        {l}")
    print(f"bot campaign: {cleared} of {len(args.missions)} missions cleared")
    return 0 if cleared == len(args.missions) else 1


if __name__ == "__main__":
    sys.exit(main())
