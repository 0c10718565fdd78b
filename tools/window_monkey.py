#!/usr/bin/env python3
"""A monkey in a real window: the game under Xvfb, driven by random keys, clicks, drags, window
resizes and the window going away and back (unmapped: no focus, not seen) sent through the X
server (xdotool), as a restless player would. A run
fails on a crash, an exit the game did not ask for, a sanitizer report or an error line in its log.

    tools/window_monkey.py [--minutes 20] [--seeds 1,2,3] [--binary build-asan/skyfang]

The minutes are split over the seeds; each seed plays from the main menu until its share of the
time is up (the game is then closed with its own quit and must exit 0). A monkey that finds EXIT
and LEAVE ends the game as a player would: exit 0 counts as clean, and the game is launched again. Needs xvfb and
xdotool (installed when missing, as ../shared/tools/playtest does). Every launch gets a private home.
The last line gives the figures; exit code 0 when every run passed.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from private_home import private_env  # noqa: E402

KEYS = ["Left", "Right", "Up", "Down", "a", "d", "w", "s", "e", "q", "l", "space", "r", "f", "Return", "Escape",
        "Tab", "F3", "F11", "F12", "p", "1", "2"]
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "UndefinedBehaviorSanitizer")
SIZES = [(800, 480), (1280, 720), (1024, 600), (1900, 400), (640, 900), (1600, 900)]


def need(tool, package):
    if shutil.which(tool):
        return
    for cmd in (["apt-get", "install", "-y", "-q", package], ["sudo", "apt-get", "install", "-y", "-q", package]):
        if subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
            return
    sys.exit(f"window_monkey: needs {tool} (package {package})")


def xdo(env, *args):
    return subprocess.run(["xdotool", *args], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)


def run_one(binary, seed, seconds, workdir, rng, launch):
    display = f":{200 + seed % 500}"
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1920x1200x24"], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    env = private_env(os.path.join(workdir, f"home-{seed}"))
    env.update(DISPLAY=display, ALSOFT_DRIVERS="null")
    env.setdefault("LSAN_OPTIONS", f"suppressions={ROOT}/scripts/lsan.supp:print_suppressions=0")
    log_path = os.path.join(workdir, f"seed-{seed}-{launch}.log")
    actions = 0
    with open(log_path, "w") as log:
        game = subprocess.Popen([binary, "--windowed", "--width", "800", "--height", "480", "--seed", str(seed),
                                 "--log-level", "warning"], env=env, stdout=log, stderr=subprocess.STDOUT)
        win = ""
        for _ in range(100):
            win = xdo(env, "search", "--pid", str(game.pid)).stdout.split("\n")[0].strip()
            if win or game.poll() is not None:
                break
            time.sleep(0.2)
        end = time.time() + seconds
        while win and game.poll() is None and time.time() < end:
            kind = rng.choice(["key"] * 6 + ["click"] * 3 + ["drag", "resize", "focus", "wait"])
            if kind == "key":
                k = rng.choice(KEYS)
                xdo(env, "keydown", "--window", win, k)
                time.sleep(rng.uniform(0.02, 0.8))
                xdo(env, "keyup", "--window", win, k)
            elif kind == "click":
                g = xdo(env, "getwindowgeometry", win).stdout
                w, h = 800, 480
                for line in g.splitlines():
                    if "Geometry:" in line:
                        w, h = (int(v) for v in line.split()[-1].split("x"))
                xdo(env, "mousemove", "--window", win, str(rng.randint(0, w)), str(rng.randint(0, h)), "click", "1")
            elif kind == "drag":
                xdo(env, "mousemove", "--window", win, str(rng.randint(0, 800)), str(rng.randint(0, 480)))
                xdo(env, "mousedown", "3")
                xdo(env, "mousemove_relative", "--", str(rng.randint(-200, 200)), str(rng.randint(-200, 200)))
                time.sleep(rng.uniform(0.05, 0.5))
                xdo(env, "mouseup", "3")
            elif kind == "resize":
                w, h = rng.choice(SIZES)
                xdo(env, "windowsize", win, str(w), str(h))
            elif kind == "focus":
                # The window goes away a while (as minimised: no focus, not seen), then comes back.
                xdo(env, "windowunmap", win)
                time.sleep(rng.uniform(0.2, 1.5))
                xdo(env, "windowmap", win)
                xdo(env, "windowfocus", win)
            else:
                time.sleep(rng.uniform(0.1, 1.5))
            actions += 1
        alive = game.poll() is None
        if alive:
            game.terminate()  # SIGTERM: the game's own quit path (SDL_QUIT)
            try:
                game.wait(timeout=60)
            except subprocess.TimeoutExpired:
                game.kill()
                game.wait()
    xvfb.terminate()
    xvfb.wait()
    text = open(log_path, errors="replace").read()
    problems = []
    if not win:
        problems.append("no window appeared")
    if not alive:
        problems.append(f"the game ended by itself, exit {game.returncode}")
    elif game.returncode != 0:
        problems.append(f"exit {game.returncode} after the quit")
    for mark in SANITIZER_MARKS:
        if mark in text:
            problems.append(f"sanitizer report ({mark})")
    errors = [l for l in text.splitlines() if l.startswith("[error]")]
    if errors:
        problems.append(f"{len(errors)} error lines, first: {errors[0][:160]}")
    return actions, problems, log_path, alive


def run_seed(binary, seed, seconds, workdir):
    """Launches until the seed's time is up; the figures and the problems of every launch."""
    rng = random.Random(seed)
    end = time.time() + seconds
    actions, problems, logs, launch = 0, [], [], 0
    while time.time() < end - 5:
        launch += 1
        n, found, log, timed_out = run_one(binary, seed, end - time.time(), workdir, rng, launch)
        actions += n
        logs.append(log)
        quit_by_itself = "the game ended by itself, exit 0"
        problems += [p for p in found if p != quit_by_itself]
        if problems or timed_out:
            break
    return actions, problems, logs[-1] if logs else "", launch


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--minutes", type=float, default=20)
    ap.add_argument("--seeds", default="1,2,3")
    ap.add_argument("--binary", default=os.path.join(ROOT, "build-asan", "skyfang"))
    args = ap.parse_args()
    seeds = [int(s) for s in args.seeds.split(",")]
    if not os.access(args.binary, os.X_OK):
        sys.exit(f"window_monkey: {args.binary} is not an executable (./test --sanitize builds build-asan/)")
    need("Xvfb", "xvfb")
    need("xdotool", "xdotool")
    workdir = tempfile.mkdtemp(prefix="skyfang-monkey-")
    per = args.minutes * 60 / len(seeds)
    failed, total = 0, 0
    start = time.time()
    for seed in seeds:
        actions, problems, log, launches = run_seed(args.binary, seed, per, workdir)
        total += actions
        if problems:
            failed += 1
            print(f"FAIL seed {seed}: {'; '.join(problems)} (log: {log})")
        else:
            print(f"seed {seed}: {actions} actions over {launches} launches in {per / 60:.1f} min, clean")
    print(f"window monkey: {len(seeds) - failed} of {len(seeds)} runs clean, {total} actions in "
          f"{(time.time() - start) / 60:.1f} min; logs in {workdir}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
