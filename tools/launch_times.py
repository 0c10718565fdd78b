#!/usr/bin/env python3
"""Launch times: how long each mission takes from launch to the first frame of its scene, and the
resident memory after a short flight, headless and in a real window under Xvfb, pinned to two cores.

    tools/launch_times.py [--runs 3] [--frames 120] [--missions 1,4,...] [--window] [--cold]
                          [--binary build/skyfang] [--baseline OTHER_BINARY]

Each launch runs `--mission N --bench frames`; the table gives the median of the runs. --window
opens one Xvfb server for all launches. The content cache lives in a temporary folder: warmed by
one launch before the timed ones, or emptied before each (--cold); the driver's shader cache, in the
same folder, is warmed by that first launch either way, as it is on a player's machine.
--baseline alternates the launches of another build with this one's, so both see the same load.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from private_home import private_env

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MISSIONS = [1, 4, 7, 10, 13, 16, 19, 22, 25, 28]
SCENE_FRAME = re.compile(r"'([^']+)' ([0-9.]+) ms")
RSS = re.compile(r"resident memory ([0-9.]+) MB")


def launch(args, mission, env, workdir, binary=None):
    cmd = ["taskset", "-c", "0,1", binary or args.binary, "--mission", str(mission), "--frames", str(args.frames),
           "--bench", "frames", "--prefs", os.path.join(workdir, "prefs.json"),
           "--settings", os.path.join(workdir, "settings.json")]
    if not args.window:
        # A headless run draws only when it takes a picture; the picture is taken at exit.
        cmd += ["--headless", "--screenshot", os.path.join(workdir, "shot.png")]
    out = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=120)
    scenes = [line for line in out.stdout.splitlines() if line.startswith("bench scenes:")]
    rss = RSS.search(out.stdout)
    if out.returncode != 0 or not scenes or not rss:
        sys.exit(f"launch_times: mission {mission} failed (exit {out.returncode}):\n{out.stdout}{out.stderr}")
    frames = SCENE_FRAME.findall(scenes[0])
    # The mission's scene is the last one loaded ("Loading" comes first).
    scene, ms = frames[-1]
    return scene, float(ms), float(rss.group(1))


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--frames", type=int, default=120)
    p.add_argument("--missions", default=",".join(map(str, MISSIONS)))
    p.add_argument("--window", action="store_true")
    p.add_argument("--cold", action="store_true", help="empty the game's content cache before every launch")
    p.add_argument("--binary", default=os.path.join(ROOT, "build", "skyfang"))
    p.add_argument("--baseline", help="another build, launched in turn with this one")
    args = p.parse_args()
    missions = [int(m) for m in args.missions.split(",") if m]

    workdir = tempfile.mkdtemp(prefix="skyfang-launch-")
    cache = os.path.join(workdir, "cache")
    ours = os.path.join(cache, "skyfang")
    env = private_env(os.path.join(workdir, "home"), ALSOFT_DRIVERS="null", XDG_CACHE_HOME=cache)
    xvfb = None
    try:
        if args.window:
            display = f":{150 + os.getpid() % 100}"
            xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1920x1200x24"], stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            time.sleep(0.5)
            env["DISPLAY"] = display
        else:
            env.pop("DISPLAY", None)
            env.pop("WAYLAND_DISPLAY", None)
        mode = ("window under Xvfb" if args.window else "headless") + (", cold cache" if args.cold else ", warm cache")
        print(f"{mode}, {args.runs} runs each, median; first frame of the mission's scene since launch")
        builds = [("", args.binary)] + ([("before", args.baseline)] if args.baseline else [])
        print(f"{'mission':>7}  {'scene':<12} {'build':<7} {'first frame ms':>14} {'RSS MB':>7}   runs (ms)")
        for m in missions:
            for _, binary in builds:
                launch(args, m, env, workdir, binary)  # fills the caches
            results = {label: ([], []) for label, _ in builds}
            scene = ""
            for _ in range(args.runs):
                for label, binary in builds:
                    if args.cold:
                        shutil.rmtree(ours, ignore_errors=True)
                    scene, ms, mb = launch(args, m, env, workdir, binary)
                    results[label][0].append(ms)
                    results[label][1].append(mb)
            for label, _ in reversed(builds):
                times, rss = results[label]
                runs = " ".join(f"{t:.0f}" for t in times)
                print(f"{m:>7}  {scene:<12} {label or 'this':<7} {statistics.median(times):>14.1f} "
                      f"{statistics.median(rss):>7.1f}   {runs}", flush=True)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
