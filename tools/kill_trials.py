#!/usr/bin/env python3
"""Kill trials: the game writes progress (clears a mission, switches sound and music) and settings
(volume, sensitivity, a rebinding, the window mode) and is killed with SIGKILL at a random moment,
again and again; after each kill each file must hold either the old or the new values, in the form
the game writes, and the next launch must read exactly those.

Progress is checked exactly: each trial knows every file the killed run could have left (the one
before, and the one after each write it was scripted to make), and the file must be one of them.

    tools/kill_trials.py [--trials 200] [--seed N] [--binary build/skyfang] [--keep DIR]
    tools/kill_trials.py --two-copies 200   two copies at once, each clearing a mission and changing
                                            settings of its own, both killed at random: the files
                                            must hold every change either copy reported written
    tools/kill_trials.py --disk       a full disk and a read-only folder (needs root: mounts tmpfs)
    tools/kill_trials.py --self-test  the harness itself: a fake game that writes what no run could
                                      must fail it, an honest fake must pass

Every run gets a private HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_PICTURES_DIR: the player's own
files are never touched.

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
# A mission's scene by level (the level select's order); mission m is level (m - 1) // 3 + 1.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "campaign.json")) as f:
    LEVEL_SCENES = [l["scene"] for l in json.load(f)["levels"]]
MISSIONS = 3 * len(LEVEL_SCENES)
KEYS_RANGE = {"Sound": (0, 1), "Music": (0, 1), "MaxLevel": (1, MISSIONS), "ClearedLevels": (0, len(LEVEL_SCENES))}
KEYS_RANGE.update({f"Stars{m}": (1, 3) for m in range(1, MISSIONS + 1)})
KEYS_RANGE.update({f"BestTime{m}": (1, 24 * 3600) for m in range(1, MISSIONS + 1)})
MAX_CLEAR_SECONDS = 5  # the mission script takes every enemy off within about a second


def game_env(home):
    # All of the player's folders point inside the trial's own; the content cache beside it, so it
    # survives a trial that starts over from a fresh home.
    env = dict(os.environ, ALSOFT_DRIVERS="null", HOME=home, XDG_DATA_HOME=home,
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_PICTURES_DIR=os.path.join(home, "pictures"),
               XDG_CACHE_HOME=os.path.join(os.path.dirname(home), "cache"), SDL_VIDEODRIVER="offscreen")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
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


def menu_pref_states(old, frames):
    """Every preferences file a menu run can leave from `old`: the old one, then one after each switch
    (sound every frame from the second, music every other frame; both start as stored)."""
    v = dict(old or {})
    states = {canonical(v)} if old is not None else {None}
    sound, music = v.get("Sound", 1) == 1, v.get("Music", 1) == 1
    seen = set()
    for f in range(2, frames):
        sound = not sound
        v["Sound"] = int(sound)
        states.add(canonical(v))
        if f % 2 == 0:
            music = not music
            v["Music"] = int(music)
            states.add(canonical(v))
        if (sound, music, f % 2) in seen:
            break  # round and round from here: nothing new
        seen.add((sound, music, f % 2))
    return states


def mission_pref_states(old, mission):
    """Every preferences file a mission run can leave from `old`: the old one, after the clear's
    writes (the level cleared, then the next mission unlocked, then the mission's record: its stars,
    then its time; each only when it beats what is stored), then after each sound switch (a mission
    run starts with sound on). The clear's stars (1 to 3) and time (whole seconds; the script clears
    within a few) are the run's own: every value it could earn is allowed."""
    v = dict(old or {})
    progress = [dict(v)]
    level = (mission - 1) // 3 + 1
    if level > v.get("ClearedLevels", 0):
        v["ClearedLevels"] = level
        progress.append(dict(v))
    best = min(max(mission + 1, v.get("MaxLevel", 1)), MISSIONS)
    if "MaxLevel" not in v or best != v["MaxLevel"]:
        v["MaxLevel"] = best
        progress.append(dict(v))
    unlocked = dict(v)
    stars_key, time_key = f"Stars{mission}", f"BestTime{mission}"
    for stars in (1, 2, 3):
        s = dict(unlocked)
        if stars > s.get(stars_key, 0):
            s[stars_key] = stars
            progress.append(dict(s))
        for secs in range(1, MAX_CLEAR_SECONDS + 1):
            t = dict(s)
            if t.get(time_key, 0) == 0 or secs < t[time_key]:
                t[time_key] = secs
                progress.append(t)
    states = {canonical(progress[0])} if old is not None else {None}
    # The switches start at frame 70, by when the clear is normally stored; a slow clear may mix.
    for p in progress:
        states |= {canonical(p)} | {canonical(dict(p, Sound=sound)) for sound in (0, 1)}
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
    for k in old:
        # Progress and best stars never go down, a best time never up.
        if (k in ("MaxLevel", "ClearedLevels") or k.startswith("Stars")) and new[k] < old[k]:
            return f"{k} went back from {old[k]} to {new[k]}"
        if k.startswith("BestTime") and new[k] > old[k]:
            return f"{k} went from {old[k]} to the slower {new[k]}"
    return None


def check_exact(new, allowed):
    """Why `new` is none of the files the run could have left, or None."""
    if (canonical(new) if new is not None else None) not in allowed:
        shown = sorted(a for a in allowed if a)[:4]
        return f"the preferences hold {new}, which the run could not have written (it could leave: " + \
            "; ".join(a.replace("\n", " ") for a in shown) + (" ..." if len(allowed) > 4 else "") + ")"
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
        allowed = menu_pref_states(old, frames) if menu else mission_pref_states(old, mission)
        problem = problem or check_transition(old, new) or check_exact(new, allowed)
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


# A stand-in for the game, for --self-test: says its scene loaded, and in a menu run either writes
# nothing ("honest") or jumps progress to the last mission ("jump"), which no menu run can do.
FAKE_GAME = r"""#!/usr/bin/env python3
import json, os, sys, time
args = sys.argv[1:]
prefs = os.path.join(os.environ["XDG_DATA_HOME"], "skyfang", "prefs.json")
def load():
    try:
        with open(prefs) as f:
            return json.load(f)
    except FileNotFoundError:
        return {}
if "--dump" in args:
    with open(args[args.index("--dump") + 1], "w") as f:
        json.dump({"prefs": load(), "statics": {"GameSettings": {}}}, f)
    sys.exit(0)
for scene in SCENES:
    sys.stderr.write("[info] scene '%s' loaded\n" % scene)
sys.stderr.flush()
if os.environ["FAKE_WRITES"] == "jump" and "--scene" in args:
    v = load()
    v["MaxLevel"] = MISSIONS
    os.makedirs(os.path.dirname(prefs), exist_ok=True)
    with open(prefs + ".tmp", "w") as f:
        f.write(json.dumps(v, indent=2, sort_keys=True) + "\n")
    os.replace(prefs + ".tmp", prefs)
time.sleep(600)
"""


def self_test(args):
    """The harness must pass an honest fake and fail one that writes progress no run could."""
    work = tempfile.mkdtemp(prefix="skyfang-kill-self-")
    fake = os.path.join(work, "fake-game")
    with open(fake, "w") as f:
        f.write(FAKE_GAME.replace("SCENES", repr(LEVEL_SCENES + ["main menu"])))
    os.chmod(fake, 0o755)
    results = {}
    for mode in ("honest", "jump"):
        os.environ["FAKE_WRITES"] = mode
        sub = argparse.Namespace(**dict(vars(args), binary=fake, trials=8, seed=5, keep=os.path.join(work, mode)))
        # A first mission run unlocks a few missions, so the jump is a real jump.
        os.makedirs(os.path.join(sub.keep, "home", "skyfang"))
        with open(os.path.join(sub.keep, "home", "skyfang", "prefs.json"), "w") as f:
            f.write(canonical({"ClearedLevels": 1, "MaxLevel": 4}))
        print(f"self-test, a fake game that is {mode}:", flush=True)
        results[mode] = kill_trials(sub)
    os.environ.pop("FAKE_WRITES", None)
    shutil.rmtree(work, ignore_errors=True)
    ok = results["honest"] == 0 and results["jump"] != 0
    print("kill trials self-test: " + ("ok, the honest fake passed and the one that jumped progress failed" if ok else
                                       f"FAIL: honest -> exit {results['honest']}, jump -> exit {results['jump']}"))
    return 0 if ok else 1


# Two copies at once. Each clears a mission of its own, goes to the main menu, and then changes
# settings and a switch that only it changes, one step every few hundred frames, all one way in a
# round (the other way the next round), so a change lost to the other copy's write shows as an
# older value.
TWO_FRAMES, TWO_EVERY, TWO_MENU = 400000, 400, 90
TWO_OWN = [{"switch": ("SettingSound", "Sound"), "settings": ("musicVolume", "tiltSensitivity")},
           {"switch": ("SettingMusic", "Music"), "settings": ("effectsVolume", "mouseSensitivity")}]


def two_copy_script(copy, down):
    own = TWO_OWN[copy]
    lines = ['@3 send "UI Root" objfuntion']
    lines += [f'@{f} send "Mission/GameController" UnRegisterEnemies' for f in range(5, 70)]
    lines.append(f'@{TWO_MENU - 10} load "main menu"')
    for n, f in enumerate(range(TWO_MENU, TWO_FRAMES - 3, TWO_EVERY)):
        if n % 3 == 0:
            lines.append(f'@{f} send "UI Root" {own["switch"][0]}')
        else:
            key = own["settings"][n % 3 - 1]
            # Volumes go the round's way, sensitivities the other, so both keep moving between rounds.
            step = "SettingDown" if down == key.endswith("Volume") else "SettingUp"
            lines.append(f'@{f} send "UI Root" {step} {key}')
    return "\n".join(lines) + "\n"


def reported(errpath):
    """What a copy said it stored, in order: [(file, {key: value})]."""
    out = []
    with open(errpath, "rb") as f:
        for line in f.read().decode("utf-8", "replace").splitlines():
            for what in ("preferences", "settings"):
                head = f"[debug] {what} "
                if line.startswith(head) and ": stored " in line:
                    try:
                        out.append((what, json.loads(line.split(": stored ", 1)[1])))
                    except ValueError:
                        pass
    return out


def next_settings_value(key, value, down):
    if key.endswith("Volume"):
        step = -10 if down else 10
        return min(100, max(0, value + step))
    step = 0.25 if down else -0.25  # sensitivities the other way
    return min(2.5, max(0.25, round((value + step) * 4) / 4))


def two_copy_trials(args):
    rng = random.Random(args.seed)
    work = args.keep or tempfile.mkdtemp(prefix="skyfang-two-")
    home = os.path.join(work, "home")
    prefs = os.path.join(home, "skyfang", "prefs.json")
    settings = os.path.join(home, "config", "skyfang", "settings.json")
    _, defaults, problem = next_launch(args.binary, os.path.join(work, "fresh"), work)
    shutil.rmtree(os.path.join(work, "fresh"), ignore_errors=True)
    if problem:
        print(f"two-copy trials: a first launch failed: {problem}")
        return 1
    passed, writes, both_wrote = 0, 0, 0
    failures = []
    for trial in range(args.two_copies):
        down = trial % 2 == 0
        old, problem = read_state(prefs)
        old_settings, settings_problem = read_written(settings, "settings ")
        if problem or settings_problem:
            failures.append(f"trial {trial}: before the launch: {problem or settings_problem}")
            break
        top = (old or {}).get("MaxLevel", 1)
        missions = [rng.randint(1, top), rng.randint(1, top)]
        procs, errs = [], []
        for copy in (0, 1):
            script = os.path.join(work, f"copy{copy}.txt")
            with open(script, "w") as f:
                f.write(two_copy_script(copy, down))
            errs.append(os.path.join(work, f"copy{copy}.err"))
            with open(errs[-1], "wb") as e:
                procs.append(subprocess.Popen(
                    [args.binary, "--headless", "--mission", str(missions[copy]), "--frames", str(TWO_FRAMES),
                     "--seed", str(rng.randint(1, 10**6)), "--script", script, "--log-level", "debug"],
                    env=game_env(home), stdout=subprocess.DEVNULL, stderr=e))
        started = all(wait_for(p, e, "scene 'main menu' loaded", 300) for p, e in zip(procs, errs))
        # Both are past the clear and changing settings by now; kill them at random, apart.
        order = [0, 1] if rng.random() < 0.5 else [1, 0]
        time.sleep(rng.uniform(0, 1.0) if started else 0)
        ended = [p.poll() is not None for p in procs]
        procs[order[0]].send_signal(signal.SIGKILL)
        time.sleep(rng.uniform(0, 0.4))
        ended[order[1]] = ended[order[1]] or procs[order[1]].poll() is not None
        procs[order[1]].send_signal(signal.SIGKILL)
        for p in procs:
            p.wait()
        if any(ended) or not started:
            failures.append(f"trial {trial}: a copy ended before the kill (or never reached the menu)")
            shutil.rmtree(home, ignore_errors=True)
            continue
        said = [reported(e) for e in errs]
        new, problem = read_state(prefs)
        new_settings, settings_problem = read_written(settings, "settings ")
        problem = problem or settings_problem or check_transition(old, new)
        if not problem and new is None:
            problem = "no preferences file after two clears"
        # Progress: the higher of what was there and every value reported, or one a copy was about
        # to report (a kill between the write and its line).
        for key in ("ClearedLevels", "MaxLevel"):
            if problem:
                break
            said_values = [v[key] for c in said for what, v in c if what == "preferences" and key in v]
            pending = []
            for copy in (0, 1):
                own = (missions[copy] - 1) // 3 + 1 if key == "ClearedLevels" else min(missions[copy] + 1, MISSIONS)
                if not any(what == "preferences" and key in v for what, v in said[copy]):
                    pending.append(own)
            base = max([(old or {}).get(key, 0)] + said_values)
            allowed = {max([base] + list(sub)) for sub in ([], pending[:1], pending[1:], pending)}
            if key not in new or new[key] not in allowed:
                problem = f"{key} is {new.get(key)}, but the copies stored {said_values} (old {(old or {}).get(key)}): " \
                          f"a change that was reported written is lost"
        # Each copy's own keys: its last reported value, or the next it was about to store.
        for copy in (0, 1):
            if problem:
                break
            own = TWO_OWN[copy]
            file_of = {"preferences": new or {}, "settings": new_settings or {}}
            for what, key in [("preferences", own["switch"][1])] + [("settings", k) for k in own["settings"]]:
                values = [v[key] for w, v in said[copy] if w == what and key in v]
                if not values:
                    continue
                writes += len(values)
                last = values[-1]
                nxt = 1 - last if what == "preferences" else next_settings_value(key, last, down)
                have = file_of[what].get(key)
                if have not in (last, nxt):
                    problem = f"copy {copy}: {what} {key} is {have}, but it reported storing {last} last " \
                              f"({len(values)} writes): a change reported written is lost"
                    break
        if not problem:
            read, read_settings_, problem = next_launch(args.binary, home, work)
            if not problem and read != new:
                problem = f"the next launch read {read}, the file holds {new}"
            if not problem and read_settings_ != (new_settings or defaults):
                problem = f"the next launch read the settings {read_settings_}, the file holds {new_settings}"
        if problem:
            failures.append(f"trial {trial}: {problem} (missions {missions})")
            shutil.rmtree(home, ignore_errors=True)
            continue
        passed += 1
        both_wrote += all(any(w == "settings" for w, _ in c) for c in said)
        if args.verbose:
            print(f"trial {trial}: ok, missions {missions}, {old} -> {new}", flush=True)
    for f in failures[:20]:
        print("FAIL", f)
    print(f"two-copy trials: {passed} of {args.two_copies} passed; {writes} reported writes of each copy's own keys "
          f"checked, {both_wrote} rounds where both copies changed settings")
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 0 if passed == args.two_copies else 1


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--trials", type=int, default=200)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--binary", default=os.path.join(ROOT, "build", "skyfang"))
    p.add_argument("--keep", help="work in this folder and keep it")
    p.add_argument("--disk", action="store_true", help="the full-disk and read-only trials instead")
    p.add_argument("--two-copies", type=int, metavar="N", help="N rounds of two copies at once instead")
    p.add_argument("--self-test", action="store_true", help="check the harness with a fake game")
    p.add_argument("--verbose", action="store_true")
    args = p.parse_args()
    args.binary = os.path.abspath(args.binary)
    if args.self_test:
        sys.exit(self_test(args))
    if args.two_copies:
        sys.exit(two_copy_trials(args))
    sys.exit(disk_trials(args) if args.disk else kill_trials(args))


if __name__ == "__main__":
    main()
