#!/usr/bin/env python3
"""The campaign soak: one process plays the 30 missions through the menus, the autopilot flying,
PASSES times over, and reports resident memory at the start and end of every mission.

    tools/soak.py [--passes 3] [--binary build-release/skyfang] [--render] [--max-growth 5]
                  [--allow-retries 0] [--log FILE]

--render draws every frame through the offscreen renderer (meshes and textures on the GPU side
too), which is slower. The run passes when the game exits 0 (every mission cleared, no error
line), nothing crashed, no sanitizer report was written, no mission had to be flown again (a
failed or stuck flight retried) beyond --allow-retries, every mission opened on the same number
of objects each time and the resident memory grew less than --max-growth MB from the end of the
first pass (which fills the caches: every scene, enemy, effect and sound used once) to the end of
the last; the growth from the first mission's start is printed too. One pass opens each mission
once and is the pass that fills the caches, so it can judge neither: the last line says so rather
than calling them passed. A sanitizer build's allocator keeps no count and its quarantine swells
the resident memory, so there its leak check at exit stands in for the memory check. The last
line gives the figures; the exit code is 0 on a pass.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

from private_home import private_env
from scene_parts import campaign_levels  # noqa: E402

MISSIONS = 3 * len(campaign_levels())  # each level at easy, medium and hard

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "UndefinedBehaviorSanitizer")
MISSION = re.compile(r"^soak (\d+)/\d+ mission (\d+) \(([^)]*)\) (\w+): .*rss ([\d.]+) MB")
START = re.compile(r"^soak (\d+)/\d+ mission (\d+) \(([^)]*)\) start: rss ([\d.]+) MB, heap ([\d.]+) MB, (\d+) objects")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--passes", type=int, default=3)
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "skyfang"))
    ap.add_argument("--render", action="store_true")
    ap.add_argument("--max-growth", type=float, default=5.0, help="MB of resident memory growth allowed")
    ap.add_argument("--allow-retries", type=int, default=0, metavar="N",
                    help="missions that may be flown again (a failed or stuck flight) without failing the soak")
    ap.add_argument("--log", help="keep the game's stdout and stderr in FILE.out and FILE.err (written as it runs)")
    a = ap.parse_args()
    if not os.access(a.binary, os.X_OK):
        print(f"soak.py: no game binary at {a.binary}; build it first (./test or ./bench)", file=sys.stderr)
        return 2

    with tempfile.TemporaryDirectory(prefix="skyfang-soak-") as tmp:
        env = private_env(os.path.join(tmp, "home"), ALSOFT_DRIVERS="null")
        env.setdefault("ASAN_OPTIONS", "detect_leaks=1")
        # Progress on a file of its own (the atomic writes are part of the soak), settings in memory.
        cmd = [a.binary, "--headless", "--soak", str(a.passes), "--prefs", os.path.join(tmp, "prefs.json"),
               "--log-level", "warning"]
        if a.render:
            cmd += ["--screenshot", os.path.join(tmp, "last.png")]
        err_path = (a.log + ".err") if a.log else os.path.join(tmp, "stderr.txt")
        out_file = open(a.log + ".out", "w") if a.log else None
        began = time.monotonic()
        lines = []
        with open(err_path, "w") as err:
            p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=err, text=True, errors="replace", env=env)
            for line in p.stdout:
                lines.append(line.rstrip("\n"))
                if out_file:
                    out_file.write(line)
                    out_file.flush()
                # The pass lines and any fault as they come: a long run shows where it is.
                if line.startswith("soak pass ") or ": error: " in line or "not cleared in" in line:
                    print(line, end="", flush=True)
            p.wait()
        wall = time.monotonic() - began
        with open(err_path, errors="replace") as f:
            stderr = f.read()
        if out_file:
            out_file.close()

    starts, ends, outcomes = [], [], {}
    pass_one_end = None  # memory at the last mission end of the first pass
    later_pass = False
    objects = {}  # mission -> the scene's object count at each start
    heap_counted = False  # a sanitizer's allocator keeps no count, and its quarantine swells the rss
    retried = []  # the end lines of the flights that had to be flown again
    for line in lines:
        if m := START.match(line):
            starts.append(float(m.group(4)))
            heap_counted |= float(m.group(5)) > 0
            objects.setdefault(int(m.group(2)), []).append(int(m.group(6)))
        elif m := MISSION.match(line):
            ends.append(float(m.group(5)))
            if m.group(1) == "1":
                pass_one_end = ends[-1]
            else:
                later_pass = True
            outcomes[m.group(4)] = outcomes.get(m.group(4), 0) + 1
            if m.group(4) != "cleared":
                retried.append(line)
    summary = [l for l in lines if l.startswith("soak: ")]
    sanitizer = [l for l in stderr.splitlines() if any(m in l for m in SANITIZER_MARKS)]
    errors = [l for l in stderr.splitlines() if l.startswith("[error]")]
    faults, unjudged = [], []
    if p.returncode < 0:
        faults.append(f"killed by signal {-p.returncode}")
    elif p.returncode != 0:
        faults.append(f"exit code {p.returncode}")
    if sanitizer:
        faults.append(f"sanitizer: {sanitizer[0]}")
    if errors:
        faults.append(f"{len(errors)} error lines, the first: {errors[0]}")
    cleared = outcomes.get("cleared", 0)
    if cleared != MISSIONS * a.passes:
        faults.append(f"{cleared} of {MISSIONS * a.passes} missions cleared")
    retries = len(retried)
    if retries > a.allow_retries:
        faults.append(f"{retries} retries (allowed {a.allow_retries}), the first: {retried[0]}")
    # A mission opens on the same objects every time: more means something outlived a scene. It
    # takes a mission opened twice (a retry is one more opening) to say anything.
    grown = sorted(m for m, counts in objects.items() if len(set(counts)) > 1)
    if grown:
        faults.append("missions that did not open on the same number of objects each time: " +
                      ", ".join(f"{m} {sorted(set(objects[m]))}" for m in grown))
    if a.passes < 2:
        unjudged.append("object counts (one pass opens each mission once)")
    growth = (ends[-1] - starts[0]) if starts and ends else float("nan")
    # The first pass is the first use of every scene, enemy, effect and sound (the template, mesh
    # and clip caches fill, bounded by the data); what counts is growth over the passes after it.
    steady = (ends[-1] - pass_one_end) if pass_one_end is not None and later_pass else float("nan")
    if a.passes < 2 or not later_pass:
        unjudged.append("memory growth (one pass only fills the caches)")
    elif not heap_counted:
        unjudged.append("memory growth (the allocator keeps no count: a sanitizer build, whose leak check at "
                        "exit stands in for it)")
    elif not steady < a.max_growth:
        faults.append(f"resident memory grew {steady:.1f} MB after the first pass (allowed {a.max_growth:g})")
    for l in summary:
        print(l)
    for u in unjudged:
        print(f"soak.py: not judged: {u}")
    rss = starts + ends
    figures = (f"soak.py: {cleared} missions cleared in {a.passes} passes, retries {retries} (allowed {a.allow_retries}), "
               f"error lines {len(errors)}, "
               f"{wall:.1f} s; rss start {starts[0] if starts else 0:.1f} MB, end {ends[-1] if ends else 0:.1f} MB, "
               f"max {max(rss) if rss else 0:.1f} MB, growth {growth:+.1f} MB" +
               (f", after the first pass {steady:+.1f} MB" if steady == steady else ""))
    if faults:
        verdict = "; FAILED: " + "; ".join(faults)
    elif unjudged:
        verdict = "; passed, except what was not judged: " + ", ".join(u.split(" (")[0] for u in unjudged)
    else:
        verdict = "; passed"
    print(figures + verdict)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
