#!/usr/bin/env python3
"""Flies every mission with the autopilot, headless, and prints one table row per mission.

    tools/bot_campaign.py [--binary build/skyfang] [--missions 1-30 | --easy] [--seeds 1,2,3] [--pilot auto|human|passive]

Each mission is its own run (`skyfang --headless --bot [human] --mission N`), which ends when the
mission is cleared or failed, or after 15 minutes of game time. `--pilot human` flies with a
person's limits (keys only, a reaction time, a wandering aim, only what the screen shows);
`--pilot passive` closes the objective panel and then does nothing, so its rows say when the
enemies first hit a player who waits ("hit s") and when they shot it down (the game time of a
failed row). With several seeds each mission is flown once per seed and a summary per seed follows
the table. Exits 1 if any mission was not cleared (never for the passive pilot).
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

from private_home import private_env
from scene_parts import campaign_levels

MISSIONS = 3 * len(campaign_levels())  # each level at easy, medium and hard

LINE = re.compile(r"^bot: mission (\d+) (.+?), ([\d.]+) s game time, rounds gun (\d+) rockets (\d+) guided (\d+), "
                  r"health (\d+)%, ammunition left gun (\d+) rockets (\d+) guided (\d+)$")
HIT = re.compile(r"^bot: mission (\d+) (?:first hit after ([\d.]+) s|never hit)$")


def missions(spec):
    out = []
    for part in spec.split(","):
        lo, _, hi = part.partition("-")
        out += range(int(lo), int(hi or lo) + 1)
    if not out or min(out) < 1 or max(out) > MISSIONS:
        raise argparse.ArgumentTypeError(f"missions must lie in 1..{MISSIONS}, got '{spec}'")
    return out


def seeds(spec):
    try:
        out = [int(s) for s in spec.split(",")]
    except ValueError:
        raise argparse.ArgumentTypeError(f"seeds are whole numbers separated by commas, got '{spec}'")
    if not out or min(out) < 0:
        raise argparse.ArgumentTypeError(f"seeds are whole numbers 0 or more, got '{spec}'")
    return out


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--binary", default=os.path.join(root, "build", "skyfang"))
    ap.add_argument("--missions", type=missions, default=list(range(1, MISSIONS + 1)))
    ap.add_argument("--easy", action="store_true", help="the ten easy missions (1, 4, ..., 28)")
    ap.add_argument("--seed", type=seeds, dest="seeds", default=[1], help=argparse.SUPPRESS)
    ap.add_argument("--seeds", type=seeds, default=None, help="seeds, comma-separated (default 1)")
    ap.add_argument("--pilot", choices=["auto", "human", "passive"], default="auto")
    args = ap.parse_args()
    if args.easy:
        args.missions = list(range(1, MISSIONS + 1, 3))
    run_seeds = args.seeds or [1]
    if not os.access(args.binary, os.X_OK):
        sys.exit(f"bot_campaign: {args.binary} is not an executable (build it with ./test or ./play)")

    # The autopilot's clears and any settings stay out of the invoking user's files.
    home = tempfile.TemporaryDirectory(prefix="skyfang-bot-campaign-")
    env = private_env(home.name, ALSOFT_DRIVERS="null")
    print(f"{'mission':>7} {'seed':>4} {'result':<28} {'game s':>7} {'gun':>5} {'rockets':>7} {'guided':>6} {'health':>6} "
          f"{'gun left':>8} {'rkt left':>8} {'gdd left':>8} {'hit s':>6} {'wall s':>6}")
    summary = {s: [] for s in run_seeds}
    for m in args.missions:
        for seed in run_seeds:
            t0 = time.monotonic()
            run = subprocess.run([args.binary, "--headless", "--bot", args.pilot, "--mission", str(m), "--seed", str(seed),
                                  "--log-level", "error"], capture_output=True, text=True, env=env)
            wall = time.monotonic() - t0
            rows = [LINE.match(l) for l in run.stdout.splitlines()]
            rows = [r for r in rows if r]
            hits = [h for h in (HIT.match(l) for l in run.stdout.splitlines()) if h]
            hit = hits[-1].group(2) if hits and hits[-1].group(2) else "-"
            errors = [l for l in run.stderr.splitlines() if l.strip()]
            if not rows:
                print(f"{m:>7} {seed:>4} {'no result line (exit ' + str(run.returncode) + ')':<28}")
                summary[seed].append((m, False, None, None))
                for l in errors[:5]:
                    print(f"        {l}")
                continue
            r = rows[-1]
            summary[seed].append((m, r.group(2) == "cleared", float(r.group(3)), int(r.group(7))))
            print(f"{m:>7} {seed:>4} {r.group(2):<28} {float(r.group(3)):>7.1f} {r.group(4):>5} {r.group(5):>7} {r.group(6):>6} "
                  f"{r.group(7) + '%':>6} {r.group(8):>8} {r.group(9):>8} {r.group(10):>8} {hit:>6} {wall:>6.1f}")
            for l in errors[:3]:
                print(f"        {l}")
    total = sum(ok for rows in summary.values() for _, ok, _, _ in rows)
    runs = sum(len(rows) for rows in summary.values())
    if len(run_seeds) > 1:
        for seed, rows in summary.items():
            cleared = [r for r in rows if r[1]]
            mean_t = sum(r[2] for r in cleared) / len(cleared) if cleared else 0
            mean_h = sum(r[3] for r in cleared) / len(cleared) if cleared else 0
            print(f"seed {seed}: {len(cleared)} of {len(rows)} cleared, mean {mean_t:.1f} s and {mean_h:.0f}% health over the cleared")
    print(f"bot campaign ({args.pilot}): {total} of {runs} missions cleared")
    return 0 if total == runs or args.pilot == "passive" else 1


if __name__ == "__main__":
    sys.exit(main())
