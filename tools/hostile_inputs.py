#!/usr/bin/env python3
"""Hostile inputs: a corrupt, empty, truncated, enormous (100 MB), deeply nested, wrong-typed and
non-UTF-8 version of each file kind the game reads, saves that are links or cannot be read, and bad
command lines, each tried on the real binary. Prints one table row per case: what the game did, and whether that is what it must do
(refused before the first frame with exit code 3, or 2 for a command line or a named preferences
file; or one logged error later with the run going on; always one line naming the file).

    tools/hostile_inputs.py [--binary build/skyfang] [--no-enormous] [--saves-only]

Exit code 0 when every case behaved.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "data")


def wrong_typed(value):
    """The same structure with each value's type changed: numbers become text, text a number,
    true/false a list."""
    if isinstance(value, dict):
        return {k: wrong_typed(v) for k, v in value.items()}
    if isinstance(value, list):
        return [wrong_typed(v) for v in value] if value else {"not": "a list"}
    if isinstance(value, bool):
        return [value]
    if isinstance(value, (int, float)):
        return str(value)
    if isinstance(value, str):
        return 7
    return value


def variants(good, enormous):
    """(name, bytes) of each hostile version of the file whose good content is `good`."""
    out = []
    third = len(good) // 3
    out.append(("corrupt", good[:third] + b'\x00}{]"\x07,,:' + good[third + 9:]))
    out.append(("empty", b""))
    out.append(("truncated", good[: len(good) // 2]))
    try:
        parsed = json.loads(good)
    except ValueError:
        parsed = None
    if enormous:
        # Valid JSON of 100 MB: the good content with a huge array beside it.
        pad = b"[" + b"0," * (50 * 1024 * 1024 - 1) + b"0]"
        if isinstance(parsed, dict):
            body = good.rstrip()
            out.append(("enormous (100 MB)", body[:-1] + b', "padding": ' + pad + b"}"))
        else:
            out.append(("enormous (100 MB)", good + b"#" * (100 * 1024 * 1024)))
    depth = 100000
    if isinstance(parsed, dict):
        key = next(iter(parsed))
        nested = dict(parsed)
        out.append(("deeply nested", json.dumps({**nested, key: "X"}).encode().replace(
            b'"X"', b"[" * depth + b"]" * depth)))
        out.append(("wrong-typed", json.dumps(wrong_typed(parsed)).encode()))
    else:
        out.append(("deeply nested", good + b"\n" + b"(" * depth + b"\n"))
        out.append(("wrong-typed", good.replace(b"@", b"@x").replace(b" 1", b" one")))
    at = good.find(b'"name": "')
    if at >= 0:
        out.append(("non-UTF-8", good[: at + 9] + b"\xff\xfe\xc3" + good[at + 9:]))
    else:
        out.append(("non-UTF-8", b"\xff\xfe" + good + b"\xc3\x28"))
    return out


def run(binary, args, env_home, timeout=600, as_other_user=False):
    # All of the player's folders inside the trial's own: the player's files are never touched.
    env = dict(os.environ, ALSOFT_DRIVERS="null", HOME=env_home, XDG_DATA_HOME=env_home, XDG_CONFIG_HOME=env_home,
               XDG_PICTURES_DIR=os.path.join(env_home, "pictures"))
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    t0 = time.monotonic()

    def drop_root():
        # Root reads any file: an unreadable save is only unreadable to someone else.
        if as_other_user and os.geteuid() == 0:
            os.setgid(65534)
            os.setuid(65534)
    try:
        res = subprocess.run([binary] + args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             timeout=timeout, preexec_fn=drop_root)
        rc, err = res.returncode, res.stderr.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        rc, err = "timeout", ""
    return rc, err.splitlines(), time.monotonic() - t0


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--binary", default=os.path.join(ROOT, "build", "skyfang"))
    p.add_argument("--no-enormous", action="store_true", help="leave out the 100 MB files")
    p.add_argument("--saves-only", action="store_true", help="only the linked and unreadable saves")
    args = p.parse_args()
    binary = os.path.abspath(args.binary)
    work = tempfile.mkdtemp(prefix="skyfang-hostile-")
    home = os.path.join(work, "home")
    script_load = os.path.join(work, "load.txt")
    with open(script_load, "w") as f:
        f.write('@3 load "Sea"\n@6 spawn "bullet_enemy" 0 60 -200\n')
    good_script = b'# a short run\n@2 key Space down\n@4 key Space up\n@5 send "UI Root" SettingSound\n@8 quit\n'
    good_prefs = b'{\n  "MaxLevel": 5,\n  "Sound": 1\n}\n'
    good_settings = b'{\n  "musicVolume": 40,\n  "quality": "medium",\n  "keys": {"gun": "Space"},\n  "invertPitch": true\n}\n'

    def read(rel):
        with open(os.path.join(DATA, rel), "rb") as f:
            return f.read()

    # kind: (good bytes, where it goes, command line, when it is met)
    kinds = [
        ("scene (first)", read("scenes/Sea.json"), "data/scenes/Sea.json", ["--scene", "Sea"], "start"),
        ("scene (loaded later)", read("scenes/Sea.json"), "data/scenes/Sea.json",
         ["--scene", "main menu", "--script", script_load], "later"),
        ("template (first scene)", read("templates/model_helicopter.json"), "data/templates/model_helicopter.json",
         ["--scene", "main menu"], "start"),
        ("template (copied later)", read("templates/bullet_enemy.json"), "data/templates/bullet_enemy.json",
         ["--mission", "1", "--script", script_load], "later"),
        ("build list", read("build.json"), "data/build.json", [], "start"),
        ("physics settings", read("physics.json"), "data/physics.json", ["--scene", "Demo"], "later"),
        ("touch bindings", read("touch_bindings.json"), "data/touch_bindings.json", ["--mission", "1"], "later"),
        ("campaign", read("campaign.json"), "data/campaign.json", ["--mission", "1"], "later"),
        ("script", good_script, "script.txt", ["--scene", "main menu", "--script", "{file}"], "start"),
        ("preferences (own folder)", good_prefs, "home/skyfang/prefs.json", ["--scene", "main menu"], "later"),
        ("preferences (--prefs)", good_prefs, "named.json", ["--prefs", "{file}"], "named"),
        ("settings (own folder)", good_settings, "home/skyfang/settings.json", ["--scene", "main menu"], "later"),
        ("settings (--settings)", good_settings, "named-settings.json", ["--settings", "{file}"], "named"),
    ]
    rows, bad = [], 0
    for kind, good, where, cmd, when in ([] if args.saves_only else kinds):
        for variant, content in variants(good, not args.no_enormous):
            shutil.rmtree(os.path.join(work, "data"), ignore_errors=True)
            shutil.rmtree(home, ignore_errors=True)
            shutil.copytree(DATA, os.path.join(work, "data"))
            path = os.path.join(work, where)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(content)
            dump = os.path.join(work, "dump.json")
            if os.path.exists(dump):
                os.remove(dump)
            full = [a.replace("{file}", path) for a in cmd] + ["--headless", "--frames", "20", "--data",
                                                                os.path.join(work, "data"), "--dump", dump]
            rc, err, secs = run(binary, full, home)
            said = [l for l in err if l.startswith("skyfang:") or l.startswith("[error]")]
            # The scene reader reports each fault it finds (up to 20), each line naming its file: the
            # broken one, or for the closing "more than 20 errors" the scene that placed it.
            names_file = bool(said) and os.path.basename(path) in said[0] and all(".json" in l or ".txt" in l for l in said)
            warnings = [l for l in err if l.startswith("[warning]")]
            if variant == "wrong-typed" and kind.startswith("settings"):
                # Each value it cannot take is a warning naming the file and the key; the rest is used.
                said = warnings
                ok = rc == 0 and bool(said) and all(os.path.basename(path) in l and "key '" in l for l in said)
            elif variant == "empty" and kind in ("script", "preferences (--prefs)", "settings (--settings)"):
                # A script with no lines is a run with no commands; an empty preferences file holds
                # nothing yet and is used where it is.
                ok = rc == 0 and not said and not os.path.exists(path + ".corrupt")
            elif when == "start":
                ok = rc == 3 and names_file
            elif when == "named":
                ok = rc == 2 and len(said) == 1 and names_file
            else:
                # Logged and the run goes on; a variant the game can take as it is may say nothing.
                ok = rc == 0 and (not said or names_file) and os.path.exists(dump)
            if kind.endswith("(own folder)") and ok and said != warnings:
                ok = os.path.exists(path + ".corrupt") or not said  # moved aside, never written over
            bad += not ok
            line = said[0] if said else "(nothing said)"
            if len(line) > 150:
                line = line[:147] + "..."
            rows.append(f"| {kind} | {variant} | {rc} | {len(said)} | {secs:.1f} s | {'ok' if ok else 'FAIL'} | {line} |")
            print(rows[-1], flush=True)
    # Saves that are not plain files: a link (to a synced copy), a link to nothing yet, and files that
    # cannot be read (permission). A link is followed and stays a link; an unreadable file stays as it
    # was, never moved or written over, one line naming it, and the run goes on.
    script_changes = os.path.join(work, "changes.txt")
    with open(script_changes, "w") as f:
        f.write('@2 send "UI Root" SettingSound\n@3 send "UI Root" SettingDown musicVolume\n')
    saves = [("preferences", "skyfang/prefs.json", good_prefs, "Sound"),
             ("settings", "skyfang/settings.json", good_settings, "musicVolume")]
    for what, rel, good, key in saves:
        for case in ("symlink", "symlink to nothing yet", "unreadable"):
            shutil.rmtree(home, ignore_errors=True)
            shutil.rmtree(os.path.join(work, "synced"), ignore_errors=True)
            path = os.path.join(home, rel)
            os.makedirs(os.path.dirname(path))
            target = os.path.join(work, "synced", os.path.basename(rel))
            os.makedirs(os.path.dirname(target))
            if case.startswith("symlink"):
                if case == "symlink":
                    with open(target, "wb") as f:
                        f.write(good)
                os.symlink(os.path.relpath(target, os.path.dirname(path)), path)
            else:
                with open(path, "wb") as f:
                    f.write(good)
                os.chmod(path, 0)
                for d in (work, home, os.path.dirname(path)):
                    os.chmod(d, 0o777)  # the folders are the player's: only the file cannot be read
            rc, err, secs = run(binary, ["--headless", "--scene", "main menu", "--frames", "8", "--script",
                                         script_changes], home, as_other_user=case == "unreadable")
            said = [l for l in err if l.startswith(("skyfang:", "[error]", "[warning]"))]
            ok, problem = rc == 0, f"exit {rc}"
            if ok and case.startswith("symlink"):
                stored = {}
                try:
                    with open(target) as f:
                        stored = json.load(f)
                except (OSError, ValueError) as e:
                    problem = f"the link's target: {e}"
                ok = not said and os.path.islink(path) and key in stored and \
                    not [n for n in os.listdir(os.path.dirname(path)) if n.startswith(os.path.basename(rel) + ".")]
                if not ok and problem.startswith("exit"):
                    problem = f"said {said[:1]}" if said else "the link was replaced or the target not written"
            elif ok:
                os.chmod(path, 0o600)
                with open(path, "rb") as f:
                    kept = f.read()
                ok = kept == good and len(said) == 1 and "cannot be read" in said[0] and \
                    os.path.basename(rel) in said[0] and not os.path.exists(path + ".corrupt")
                problem = f"{len(said)} lines, file {'kept' if kept == good else 'changed'}"
            bad += not ok
            line = said[0] if said else "(nothing said)"
            rows.append(f"| {what} | {case} | {rc} | {len(said)} | {secs:.1f} s | {'ok' if ok else 'FAIL ' + problem} | "
                        f"{line[:150]} |")
            print(rows[-1], flush=True)
            os.chmod(work, 0o700)
    shutil.rmtree(os.path.join(work, "synced"), ignore_errors=True)

    bad_lines = [
        ["--mission", "31"], ["--mission", "x"], ["--frames", "-1"], ["--dt", "nan"], ["--seed"],
        ["--width", "99999999999"], ["--scene", "Nowhere"], ["--scene", "../etc/passwd"], ["--log-level", "loud"],
        ["--bogus"], ["--prefs", "/"], ["--data", "/nonexistent"], ["--script", "/nonexistent.txt"],
        ["--mission", "--frames", "5"], ["--scene", "\xff\xfe"],
    ]
    for argv in ([] if args.saves_only else bad_lines):
        rc, err, secs = run(binary, ["--headless", "--frames", "5"] + argv, home)
        said = [l for l in err if l.startswith("skyfang:")]
        ok = rc in (2, 3) and len(said) == 1
        bad += not ok
        shown = " ".join(argv).encode("unicode_escape").decode()
        line = said[0] if said else "(nothing said)"
        rows.append(f"| command line | `{shown}` | {rc} | {len(said)} | {secs:.1f} s | {'ok' if ok else 'FAIL'} | {line[:150]} |")
        print(rows[-1], flush=True)
    shutil.rmtree(work, ignore_errors=True)
    print(f"hostile inputs: {len(rows) - bad} of {len(rows)} cases as they must be")
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
