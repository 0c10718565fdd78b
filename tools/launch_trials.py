#!/usr/bin/env python3
"""Launch trials: the real binary, launched again and again through every scene and mission with
a random seed and a short random script of keys, touches, tilts, zone taps and scene loads. A
launch fails on a crash, a non-zero exit, a sanitizer report or an error line in its log.

    tools/launch_trials.py [--launches 200] [--seed N] [--jobs 2] [--binary build/skyfang] [--window]

--window runs each launch in a real window under Xvfb (xvfb-run) instead of headless. First, unless
--no-displays, the game is launched without --headless where no display is (DISPLAY=:999, garbage,
a bogus WAYLAND_DISPLAY, none): each must be one line and exit 2. Every launch gets a private HOME,
XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_PICTURES_DIR. The scripts
and logs of failed launches are kept in the folder named on the last lines; the last line gives the
figures. Exit code 0 when every launch passed.
"""
import argparse
import concurrent.futures
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KEYS = ["Left", "Right", "Up", "Down", "A", "D", "W", "S", "E", "L", "Space", "R", "F", "Return", "Escape",
        "1", "2", "3", "4", "5", "C", "F3", "F11", "Tab", "LeftShift"]
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "UndefinedBehaviorSanitizer")


def random_script(rng, scenes, frames, width, height):
    lines = []
    for _ in range(rng.randint(4, 16)):
        at = rng.randint(1, max(2, frames - 2))
        kind = rng.choice(["key", "key", "key", "pointer", "touch", "tilt", "zone", "axis", "focus", "objective",
                           "load", "timescale"])
        if kind == "key":
            k = rng.choice(KEYS)
            lines.append(f"@{at} key {k} down")
            lines.append(f"@{min(frames - 1, at + rng.randint(1, 60))} key {k} up")
        elif kind == "pointer":
            x, y = rng.randint(0, width), rng.randint(0, height)
            lines.append(f"@{at} pointer {x} {y} down")
            lines.append(f"@{at + 1} pointer {x} {y} up")
        elif kind == "touch":
            i, x, y = rng.randint(0, 3), rng.randint(0, width), rng.randint(0, height)
            lines.append(f"@{at} touch {i} {x} {y} down")
            lines.append(f"@{at + 1} touch {i} {x + rng.randint(-40, 40)} {y} move")
            lines.append(f"@{at + 2} touch {i} {x} {y} up")
        elif kind == "tilt":
            lines.append(f"@{at} tilt {rng.uniform(-1, 1):.2f} {rng.uniform(-1, 1):.2f} {rng.uniform(-1.2, 0):.2f}")
            lines.append(f"@{at + rng.randint(5, 60)} tilt off")
        elif kind == "zone":
            lines.append(f"@{at} zone {rng.randint(0, 7)} {rng.choice(['tap', 'down', 'up'])}")
        elif kind == "axis":
            lines.append(f"@{at} axis {rng.choice(['Horizontal', 'Vertical'])} {rng.uniform(-1, 1):.2f}")
        elif kind == "focus":
            lines.append(f"@{at} focus lost")
            lines.append(f"@{at + rng.randint(1, 30)} focus gained")
        elif kind == "objective":
            # START MISSION as a player presses it (the button has the focus), where there is one.
            lines.append(f"@{at} key Return down")
            lines.append(f"@{at + 1} key Return up")
        elif kind == "load":
            lines.append(f'@{at} load "{rng.choice(scenes)}"')
        else:
            lines.append(f"@{at} timescale {rng.choice(['0', '0.5', '1', '2'])}")
    lines.sort(key=lambda l: int(l.split()[0][1:]))
    return "\n".join(lines) + "\n"


def private_env(home):
    """The environment of a launch: all of the player's folders inside `home` (random F11 presses and
    clears never reach the player's own files), the sanitizers' options."""
    return dict(os.environ, ALSOFT_DRIVERS="null", HOME=home, XDG_DATA_HOME=home,
                XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_PICTURES_DIR=os.path.join(home, "pictures"),
                ASAN_OPTIONS="detect_leaks=1", UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1",
                LSAN_OPTIONS=f"suppressions={ROOT}/scripts/lsan.supp:print_suppressions=0")


NO_DISPLAY_LINE = "skyfang: no display: set DISPLAY, or use --headless"
# Displays that are not there, tried without --headless: the game must say so in one line and exit 2
# at once, never run unseen.
MISSING_DISPLAYS = [
    ("DISPLAY=:999", {"DISPLAY": ":999"}),
    ("a garbage DISPLAY", {"DISPLAY": "not a display!"}),
    ("a bogus WAYLAND_DISPLAY", {"WAYLAND_DISPLAY": "wayland-bogus", "XDG_RUNTIME_DIR": "/tmp"}),
    ("DISPLAY and WAYLAND_DISPLAY unset", {}),
    ("DISPLAY empty", {"DISPLAY": ""}),
]


def missing_display_launches(binary, workdir):
    """(name, problem or None) for each missing display."""
    out = []
    for name, extra in MISSING_DISPLAYS:
        env = private_env(os.path.join(workdir, "home-display"))
        for k in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
            env.pop(k, None)
        env.update(extra)
        try:
            res = subprocess.run([binary, "--frames", "600"], env=env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, timeout=60)
            rc, lines = res.returncode, res.stderr.decode("utf-8", "replace").splitlines()
        except subprocess.TimeoutExpired:
            rc, lines = "timeout", []
        problem = None
        if rc != 2:
            problem = f"exit {rc}" + (" (ran unseen until killed)" if rc == "timeout" else "")
        elif lines != [NO_DISPLAY_LINE]:
            problem = f"said {lines[:3]}"
        out.append((name, problem))
        shutil.rmtree(env["HOME"], ignore_errors=True)
    return out


def launch(job):
    n, cmd, script, workdir, window, timeout = job
    path = os.path.join(workdir, f"launch{n:03d}.txt")
    with open(path, "w") as f:
        f.write(script)
    env = private_env(os.path.join(workdir, f"home{n:03d}"))
    full = cmd + ["--script", path]
    if window:
        full = ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24"] + full
    else:
        env.pop("DISPLAY", None)
    try:
        res = subprocess.run(full, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=timeout)
        rc, err = res.returncode, res.stderr.decode("utf-8", "replace")
    except subprocess.TimeoutExpired as e:
        rc, err = "timeout", (e.stderr or b"").decode("utf-8", "replace")
    lines = err.splitlines()
    problem = None
    if rc != 0:
        problem = f"exit {rc}" if rc != "timeout" else f"no exit within {timeout} s"
    elif any(m in err for m in SANITIZER_MARKS):
        problem = "sanitizer report: " + next(l for l in lines if any(m in l for m in SANITIZER_MARKS))
    else:
        errors = [l for l in lines if l.startswith("[error]")]
        if errors:
            problem = f"error line: {errors[0]}"
    if problem:
        with open(os.path.join(workdir, f"launch{n:03d}.log"), "w") as f:
            f.write(" ".join(cmd) + "\n" + err)
    else:
        os.remove(path)
    shutil.rmtree(env["HOME"], ignore_errors=True)
    return n, problem, " ".join(full[-12:])


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--launches", type=int, default=200)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--jobs", type=int, default=2)
    p.add_argument("--binary", default=os.path.join(ROOT, "build", "skyfang"))
    p.add_argument("--window", action="store_true", help="a real window under Xvfb instead of headless")
    p.add_argument("--timeout", type=int, default=600, help="seconds a launch may take")
    p.add_argument("--no-displays", action="store_true", help="leave out the launches with no display")
    args = p.parse_args()
    binary = os.path.abspath(args.binary)
    # "Loading" only ever follows a mission's play button (--mission does that); on its own it
    # rightly says there is no mission to load and goes to the main menu.
    with open(os.path.join(ROOT, "data", "build.json")) as f:
        scenes = [s for s in json.load(f)["scenes"] if s != "Loading"]
    rng = random.Random(args.seed)
    workdir = tempfile.mkdtemp(prefix="skyfang-launch-")
    # Every scene, then every mission, then round again.
    starts = [["--scene", s] for s in scenes] + [["--mission", str(m)] for m in range(1, 31)]
    jobs = []
    for n in range(args.launches):
        frames = rng.randint(60, 400)
        w, h = rng.choice([(800, 480), (1280, 720), (640, 360), (480, 800)])
        cmd = [binary] + ([] if args.window else ["--headless"]) + starts[n % len(starts)] + [
            "--frames", str(frames), "--seed", str(rng.randint(1, 2**31 - 1)), "--width", str(w), "--height", str(h)]
        if rng.random() < 0.1:
            cmd += ["--screenshot", os.path.join(workdir, f"shot{n:03d}.png")]
        jobs.append((n, cmd, random_script(rng, scenes, frames, w, h), workdir, args.window, args.timeout))
    failures = []
    displays_bad = 0
    if not args.no_displays:
        for name, problem in missing_display_launches(binary, workdir):
            displays_bad += problem is not None
            print(f"missing display, {name}: " + (f"FAIL {problem}" if problem else "ok, one line and exit 2"), flush=True)
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for n, problem, what in pool.map(launch, jobs):
            if problem:
                failures.append(n)
                print(f"FAIL launch {n}: {problem}\n    {what}", flush=True)
    passed = args.launches - len(failures)
    mode = "in a window under Xvfb" if args.window else "headless"
    if failures:
        print(f"failed launches' scripts and logs: {workdir}")
    else:
        shutil.rmtree(workdir, ignore_errors=True)
    displays = "" if args.no_displays else \
        f"; missing displays: {len(MISSING_DISPLAYS) - displays_bad} of {len(MISSING_DISPLAYS)} said so and exited 2"
    print(f"launch trials ({mode}): {passed} of {args.launches} without a crash, a sanitizer report or an error line"
          + displays)
    sys.exit(0 if not failures and not displays_bad else 1)


if __name__ == "__main__":
    main()
