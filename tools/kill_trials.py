#!/usr/bin/env python3
"""Kill trials: the game writes progress (clears a mission, switches sound and music) and settings
(volume, sensitivity, a rebinding, the window mode) and is killed with SIGKILL at a random moment,
again and again; after each kill each file must hold either the old or the new values, in the form
the game writes, and the next launch must read exactly those.

    tools/kill_trials.py [--trials 200] [--seed N] [--binary build/skyfang] [--keep DIR]
    tools/kill_trials.py --disk       a full disk and a read-only folder (needs root: mounts tmpfs)

Exit code 0 when every trial passed; the last line gives the figures.
"""
import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KEYS_RANGE = {"Sound": (0, 1), "Music": (0, 1), "MaxLevel": (1, 30), "ClearedLevels": (0, 10)}
# A mission's scene by level (the level select's order); mission m is level (m - 1) // 3 + 1.
LEVEL_SCENES = ["Sea", "Desert", "ArabianCity", "Snow", "DarkOcean", "Sea 1", "Desert 1", "Sea 2", "Snow 1", "DarkOcean 1"]


def game_env(home):
    env = dict(os.environ, ALSOFT_DRIVERS="null", XDG_DATA_HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               SDL_VIDEODRIVER="offscreen")
    env.pop("DISPLAY", None)
    return env


def canonical(values):
    """The bytes the game writes for these values (sorted keys, two-space indent, final newline)."""
    return json.dumps(values, indent=2, sort_keys=True) + "\n"


# The settings changes of the menu runs, one every third frame, in this order, round and round:
# each is one of the settings screen's buttons, a rebinding on the keys screen, or F11.
SETTINGS_OPS = [("SettingDown", "musicVolume"), ("SettingUp", "tiltSensitivity"), ("RebindKey", "G"), ("F11", None),
                ("SettingUp", "musicVolume"), ("SettingDown", "tiltSensitivity"), ("RebindKey", "Space"), ("F11", None)]
SETTINGS_START, SETTINGS_EVERY = 3, 3


def settings_op_lines(f, op):
    what, arg = op
    if what == "F11":
        return [f"@{f} key F11 down", f"@{f + 1} key F11 up"]
    if what == "RebindKey":  # the gun's key: CHANGE, then the key
        return [f'@{f} send "UI Root" RebindKey gun', f"@{f + 1} key {arg} down", f"@{f + 2} key {arg} up"]
    return [f'@{f} send "UI Root" {what} {arg}']


def menu_script(frames):
    lines = ["# switches sound every frame and music every other frame until killed, and changes a setting"
             " every third frame"]
    for f in range(2, frames):
        lines.append(f'@{f} send "UI Root" SettingSound')
        if f % 2 == 0:
            lines.append(f'@{f} send "UI Root" SettingMusic')
    for n, f in enumerate(range(SETTINGS_START, frames - 3, SETTINGS_EVERY)):
        lines += settings_op_lines(f, SETTINGS_OPS[n % len(SETTINGS_OPS)])
    return "\n".join(lines) + "\n"


def apply_settings_op(values, op):
    """The settings after one change, as the game makes it (the settings screen's steps and clamps)."""
    v = json.loads(json.dumps(values))
    what, arg = op
    if what == "F11":
        v["fullscreen"] = not v["fullscreen"]
    elif what == "RebindKey":
        # No other action has G or Space by default, so nothing trades; a key back at its default
        # is dropped from the file.
        if arg == "Space":
            v["keys"].pop("gun", None)
        else:
            v["keys"]["gun"] = arg
    elif arg == "musicVolume":
        v[arg] = min(100, max(0, (v[arg] // 10 + (1 if what == "SettingUp" else -1)) * 10))
    else:
        step = 0.25 if what == "SettingUp" else -0.25
        v[arg] = min(2.5, max(0.25, round((v[arg] + step) * 4) / 4))
    return v


def settings_states(start, count):
    """Every state a menu run can leave, in order, from `start`: the old file, then each change."""
    states, v = [start], start
    for n in range(count):
        v = apply_settings_op(v, SETTINGS_OPS[n % len(SETTINGS_OPS)])
        states.append(v)
    return states


def mission_script(frames):
    # START MISSION, then every enemy is taken off the manager's count, one a frame: the mission
    # clears and stores its unlock; then the switches, as in the menu.
    lines = ['@3 send "UI Root" objfuntion']
    for f in range(5, 70):
        lines.append(f'@{f} send "Mission/GameController" UnRegisterEnemies')
    for f in range(70, frames):
        lines.append(f'@{f} send "UI Root" SettingSound')
    return "\n".join(lines) + "\n"


def read_written(path, what=""):
    """(values, problem): a JSON object file as the game writes it, or why it is not one; (None, None)
    when there is no file. `what` names the file in the problem."""
    if not os.path.exists(path):
        return None, None
    with open(path, "rb") as f:
        raw = f.read()
    try:
        values = json.loads(raw.decode("utf-8"))
    except (UnicodeDecodeError, ValueError) as e:
        return None, f"{what}not JSON ({e}): {raw[:80]!r}"
    if not isinstance(values, dict):
        return None, f"{what}not an object"
    if raw.decode("utf-8") != canonical(values):
        return None, f"{what}not in the form the game writes (a mix of two writes?): {raw[:80]!r}"
    return values, None


def read_state(path):
    """(values, problem) of the preferences file, each value in its key's range."""
    values, problem = read_written(path)
    if values is None:
        return None, problem
    for k, v in values.items():
        lo, hi = KEYS_RANGE.get(k, (-2**31, 2**31 - 1))
        if not isinstance(v, int) or not lo <= v <= hi:
            return None, f"{k} = {v!r} out of range"
    return values, None


def check_transition(old, new):
    """Why `new` is not old-or-later of `old`, or None."""
    if old is None:
        return None
    if new is None:
        return "the file is gone: the next launch would start from the defaults"
    for k in old:
        if k not in new:
            return f"key {k} was lost"
    for k in ("MaxLevel", "ClearedLevels"):
        if k in old and new[k] < old[k]:
            return f"{k} went back from {old[k]} to {new[k]}"
    return None


def check_settings(old, new, defaults, ops):
    """Why `new` is not a state the run could have left from `old` after up to `ops` changes, or None."""
    if old is not None and new is None:
        return "the settings file is gone: the next launch would start from the defaults"
    if new is None:
        return None
    allowed = {canonical(v) for v in settings_states(old or defaults, ops)}
    if canonical(new) not in allowed:
        return f"the settings hold {new}, which no run of changes from {old or 'the defaults'} makes (a mix?)"
    return None


def wait_for(proc, errpath, text, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if proc.poll() is not None:
            return False
        try:
            with open(errpath, "rb") as f:
                if text.encode() in f.read():
                    return True
        except OSError:
            pass
        time.sleep(0.01)
    return False


def next_launch(binary, home, workdir):
    """Launches the game once more (start-up scene, one frame): its stored preferences and settings."""
    dump = os.path.join(workdir, "dump.json")
    err = os.path.join(workdir, "next.err")
    with open(err, "wb") as e:
        rc = subprocess.run([binary, "--headless", "--frames", "1", "--dump", dump], env=game_env(home),
                            stdout=subprocess.DEVNULL, stderr=e, timeout=300).returncode
    with open(err, "rb") as f:
        errors = [l for l in f.read().decode("utf-8", "replace").splitlines()
                  if "preferences" in l or l.startswith(("[warning] settings", "[error] settings"))]
    if rc != 0:
        return None, None, f"the next launch exited with {rc}"
    if errors:
        return None, None, f"the next launch said: {errors[0]}"
    with open(dump) as f:
        d = json.load(f)
    read_settings_ = dict(d["statics"]["GameSettings"])
    read_settings_.pop("file", None)
    return d["prefs"], read_settings_, None


def kill_trials(args):
    rng = random.Random(args.seed)
    work = args.keep or tempfile.mkdtemp(prefix="skyfang-kill-")
    home = os.path.join(work, "home")
    prefs = os.path.join(home, "skyfang", "prefs.json")
    settings = os.path.join(home, "config", "skyfang", "settings.json")
    # What a first launch runs with, before any settings file exists.
    fresh = os.path.join(work, "fresh")
    _, defaults, problem = next_launch(args.binary, fresh, work)
    shutil.rmtree(fresh, ignore_errors=True)
    if problem:
        print(f"kill trials: a first launch failed: {problem}")
        return 1
    frames = 20000
    settings_ops = len(range(SETTINGS_START, frames - 3, SETTINGS_EVERY))
    scripts = {}
    for name, text in (("menu", menu_script(frames)), ("mission", mission_script(frames))):
        scripts[name] = os.path.join(work, name + ".txt")
        with open(scripts[name], "w") as f:
            f.write(text)
    passed = mid_write = changed = settings_changed = 0
    failures = []
    for trial in range(args.trials):
        old, problem = read_state(prefs)
        old_settings, settings_problem = read_written(settings, "settings ")
        problem = problem or settings_problem
        if problem:
            failures.append(f"trial {trial}: before the launch: {problem}")
            break
        menu = rng.random() >= 0.5
        if not menu:
            # A mission the player has unlocked, so progress grows a step at a time over the trials.
            mission = rng.randint(1, (old or {}).get("MaxLevel", 1))
            scene = LEVEL_SCENES[(mission - 1) // 3]
            cmd = [args.binary, "--headless", "--mission", str(mission), "--frames", str(frames),
                   "--seed", str(rng.randint(1, 10**6)), "--script", scripts["mission"]]
            ready, window = f"scene '{scene}' loaded", 1.5
        else:
            cmd = [args.binary, "--headless", "--scene", "main menu", "--frames", str(frames),
                   "--seed", str(rng.randint(1, 10**6)), "--script", scripts["menu"]]
            ready, window = "scene 'main menu' loaded", 1.0
        errpath = os.path.join(work, "run.err")
        with open(errpath, "wb") as e:
            proc = subprocess.Popen(cmd, env=game_env(home), stdout=subprocess.DEVNULL, stderr=e)
        started = wait_for(proc, errpath, ready, 300)
        # Anywhere from before the first write to well into the writing.
        time.sleep(rng.uniform(0, window) if started else 0)
        ended_early = proc.poll() is not None
        proc.send_signal(signal.SIGKILL)
        proc.wait()
        if ended_early:
            failures.append(f"trial {trial}: the game ended before the kill (exit {proc.returncode}): {' '.join(cmd)}")
            continue
        def temporaries():
            return [n for p in (prefs, settings) if os.path.isdir(os.path.dirname(p))
                    for n in os.listdir(os.path.dirname(p)) if ".tmp." in n]
        if temporaries():
            mid_write += 1
        new, problem = read_state(prefs)
        problem = problem or check_transition(old, new)
        new_settings, settings_problem = read_written(settings, "settings ")
        problem = problem or settings_problem or check_settings(old_settings, new_settings, defaults,
                                                                 settings_ops if menu else 0)
        if not problem:
            read, read_settings_, problem = next_launch(args.binary, home, work)
            if not problem and read != (new or {}):
                problem = f"the next launch read {read}, the file holds {new}"
            if not problem and read_settings_ != (new_settings or defaults):
                problem = f"the next launch read the settings {read_settings_}, the file holds {new_settings}"
            if not problem and temporaries():
                problem = f"a killed write's temporary file is still there after the next launch: {temporaries()}"
        if problem:
            failures.append(f"trial {trial}: {problem} ({' '.join(cmd[1:6])})")
            # Start the next trial from a sound file, so one fault is not counted again and again.
            shutil.rmtree(home, ignore_errors=True)
            continue
        passed += 1
        changed += new != old
        settings_changed += new_settings != old_settings
        if args.verbose:
            brief = lambda v: v and {k: v[k] for k in ("musicVolume", "tiltSensitivity", "keys", "fullscreen")}
            print(f"trial {trial}: ok, {old} -> {new}; settings {brief(old_settings)} -> {brief(new_settings)}",
                  flush=True)
    for f in failures[:20]:
        print("FAIL", f)
    print(f"kill trials: {passed} of {args.trials} passed; {changed} changed the preferences, "
          f"{settings_changed} the settings, {mid_write} killed while a write was under way")
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 0 if passed == args.trials else 1


def disk_trials(args):
    """A full disk and a read-only folder: one line for each file, the run goes on, the files are kept."""
    if os.geteuid() != 0:
        print("disk trials: skipped (mounting a small tmpfs needs root)")
        return 0
    work = tempfile.mkdtemp(prefix="skyfang-disk-")
    script = os.path.join(work, "menu.txt")
    with open(script, "w") as f:
        f.write(menu_script(40))
    saved = canonical({"ClearedLevels": 2, "MaxLevel": 5, "Music": 1, "Sound": 1})
    saved_settings = canonical({"musicVolume": 40, "keys": {"gun": "G"}})
    failures = []
    for case in ("full disk", "read-only folder", "read-only data folder"):
        mnt = os.path.join(work, case.replace(" ", "-"))
        os.makedirs(mnt)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", mnt], check=True)
        try:
            home = os.path.join(mnt, "home")
            os.makedirs(os.path.join(home, "skyfang"))
            with open(os.path.join(home, "skyfang", "prefs.json"), "w") as f:
                f.write(saved)
            os.makedirs(os.path.join(home, "config", "skyfang"))
            with open(os.path.join(home, "config", "skyfang", "settings.json"), "w") as f:
                f.write(saved_settings)
            cmd = [args.binary, "--headless", "--scene", "main menu", "--frames", "60", "--script", script]
            if case == "full disk":
                fd = os.open(os.path.join(mnt, "filler"), os.O_WRONLY | os.O_CREAT)
                try:
                    while os.write(fd, b"\0" * 512):
                        pass
                except OSError:
                    pass
                os.close(fd)
            elif case == "read-only folder":
                subprocess.run(["mount", "-o", "remount,ro", mnt], check=True)
            else:
                # The game's own data on a read-only file system, and a full one for its saves.
                shutil.rmtree(home)
                home = tempfile.mkdtemp(dir=work)
                data = os.path.join(work, "data-ro")
                os.makedirs(data)
                subprocess.run(["mount", "--bind", os.path.join(ROOT, "data"), data], check=True)
                subprocess.run(["mount", "-o", "remount,ro,bind", data], check=True)
                cmd += ["--data", data]
            dump = os.path.join(work, "dump.json")
            res = subprocess.run(cmd + ["--dump", dump], env=game_env(home), stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, timeout=300)
            if case == "read-only data folder":
                subprocess.run(["umount", data], check=True)
            err = res.stderr.decode("utf-8", "replace").splitlines()
            said = [l for l in err if "preferences" in l]
            said_settings = [l for l in err if "] settings " in l]
            with open(dump) as f:
                frames = json.load(f)["frame"]
            problem = None
            if res.returncode != 0 or frames != 60:
                problem = f"exit {res.returncode} after {frames} frames"
            elif case == "read-only data folder":
                errors = [l for l in err if "[error]" in l or "[warning]" in l]
                if errors:
                    problem = f"said {errors[0]!r}"
            else:
                with open(os.path.join(home, "skyfang", "prefs.json")) as f:
                    kept = f.read()
                with open(os.path.join(home, "config", "skyfang", "settings.json")) as f:
                    kept_settings = f.read()
                if len(said) != 1:
                    problem = f"{len(said)} lines about the preferences: {said[:3]}"
                elif len(said_settings) != 1:
                    problem = f"{len(said_settings)} lines about the settings: {said_settings[:3]}"
                elif kept != saved:
                    problem = f"the saved file changed to {kept!r}"
                elif kept_settings != saved_settings:
                    problem = f"the settings file changed to {kept_settings!r}"
            print(f"disk trials: {case}: " + (f"FAIL {problem}" if problem else "ok") +
                  "".join(f" -- {l}" for l in (said + said_settings)[:2]))
            if problem:
                failures.append(case)
        finally:
            subprocess.run(["umount", "-l", mnt])
    shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--trials", type=int, default=200)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--binary", default=os.path.join(ROOT, "build", "skyfang"))
    p.add_argument("--keep", help="work in this folder and keep it")
    p.add_argument("--disk", action="store_true", help="the full-disk and read-only trials instead")
    p.add_argument("--verbose", action="store_true")
    args = p.parse_args()
    args.binary = os.path.abspath(args.binary)
    sys.exit(disk_trials(args) if args.disk else kill_trials(args))


if __name__ == "__main__":
    main()
