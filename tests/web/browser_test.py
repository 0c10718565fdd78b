#!/usr/bin/env python3
"""The browser build in headless Chromium: the page loads cleanly, the menus lead to a mission by
clicks, the clock starts with the mission, Space fires, a hidden tab is silent and pauses the
game, the autopilot clears mission 1 and the
unlock survives a reload, a corrupt stored value gives the defaults with one console line, and
the browser draws what the desktop draws.

  tests/web/browser_test.py --site build-web/site --native build/skyfang [--shots DIR] [--only NAME]
"""
import argparse
import base64
import functools
import http.server
import os
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import pngdiff  # noqa: E402

PREFS = "/home/web_user/.local/share/skyfang/prefs.json"
FIXED = "dt=0.0166667&seed=7"
# 800 x 480 CSS pixels: where the menus put their buttons.
PLAY, LEVEL1, EASY_PLAY, START_MISSION = (164, 241), (104, 160), (178, 352), (400, 376)
EXIT_BUTTON = [(40, 334, 248, 52)]  # where the desktop's main menu draws EXIT at 800 x 480
CHECKS = []


def check(fn):
    CHECKS.append(fn)
    return fn


class Failed(Exception):
    pass


def expect(cond, what):
    if not cond:
        raise Failed(what)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(site):
    handler = functools.partial(QuietHandler, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


def state(b, expr):
    """A value from the world dump: `expr` is JavaScript over `d`."""
    return b.eval(f"(d => d && ({expr}))(Module.dump ? Module.dump() : null)")


def open_page(b, url, scene="main menu", timeout=90):
    start = len(b.console)
    b.goto(url)
    b.wait_console(f"scene '{scene}' loaded", timeout, start)
    return start


def errors(b, start=0):
    return [t for kind, t in b.console[start:] if kind in ("error", "exception", "assert")]


@check
def menus_to_a_mission(b, base, args):
    start = open_page(b, base)
    time.sleep(1)
    if args.shots:
        b.screenshot(os.path.join(args.shots, "web-main-menu.png"))
    b.click(*PLAY)
    time.sleep(1.5)
    b.click(*LEVEL1)
    time.sleep(1.5)
    b.click(*EASY_PLAY)
    b.wait_console("scene 'Sea' loaded", 90, start)
    time.sleep(1)
    expect(state(b, "d.scene") == "Sea", "PLAY, level 1, Easy, PLAY did not reach mission 1")
    expect(state(b, "d.timeScale") == 0, "the objective panel is not holding the clock")
    b.click(*START_MISSION)
    b.wait_for("(d => d.timeScale > 0)(Module.dump())", 10)
    t0 = state(b, "d.statics.GlobalGameState ? d.time : 0")
    time.sleep(1)
    expect(state(b, "d.time") > t0, "the game clock does not run after START MISSION")
    before = state(b, "d.statics.GlobalGameState.c_bulletCount")
    b.key("Space", " ", True)
    time.sleep(1.5)
    b.key("Space", " ", False)
    after = state(b, "d.statics.GlobalGameState.c_bulletCount")
    expect(after < before, f"holding Space did not fire (gun {before} -> {after})")
    if args.shots:
        b.screenshot(os.path.join(args.shots, "web-in-flight.png"))
    # Another tab in front hides this one: its sound stops, and back in front the game is paused.
    audio = "Object.values(AL.contexts).map(c => c.audioCtx.state).join()"
    other = b.call("Target.createTarget", url="about:blank")["targetId"]
    b.call("Target.activateTarget", targetId=other)
    time.sleep(1.5)
    hidden_audio = b.eval(audio)
    b.call("Target.closeTarget", targetId=other)
    time.sleep(1.5)
    expect("running" not in hidden_audio, f"sound went on in a hidden tab ({hidden_audio})")
    expect(state(b, "d.timeScale") == 0, "the game was not paused by the hidden tab")
    expect(not errors(b, start), f"console errors: {errors(b, start)[:3]}")
    return f"gun {before} -> {after} after 1.5 s of Space; hidden tab: sound {hidden_audio}, then paused"


@check
def autopilot_clears_mission_1_and_the_unlock_survives_a_reload(b, base, args):
    start = open_page(b, f"{base}?bot=1&mission=1&{FIXED}&prefs={PREFS}", scene="Sea")
    line = b.console[b.wait_console("bot: mission 1 (cleared|failed)", 600, start)][1]
    expect("cleared" in line, line)
    b.wait_for("window.skyfangExitCode !== undefined", 30)
    expect(b.eval("window.skyfangExitCode") == 0, "the run's exit code is not 0")
    b.wait_for("window.skyfangStored > 0 && !window.skyfangStoring", 30)
    if args.shots:
        b.screenshot(os.path.join(args.shots, "web-cleared.png"))
    start2 = open_page(b, base)
    cleared = state(b, "d.prefs.ClearedLevels || 0")
    expect(cleared >= 1, f"after a reload the progress is gone (ClearedLevels {cleared})")
    if args.shots:
        time.sleep(1)
        b.click(*PLAY)
        time.sleep(1.5)
        b.screenshot(os.path.join(args.shots, "web-levels-after-clear.png"))
    expect(not errors(b, start), f"console errors: {errors(b, start)[:3]}")
    return line.split("bot: ", 1)[1][:80]


# IDBFS keeps each file as {timestamp, mode, contents} under its path in the store FILE_DATA of a
# database named after the mount point.
CORRUPT = """new Promise((done, fail) => {
  const open = indexedDB.open("/home/web_user");
  open.onerror = () => fail(open.error);
  open.onsuccess = () => {
    const tx = open.result.transaction("FILE_DATA", "readwrite");
    const files = tx.objectStore("FILE_DATA");
    const get = files.get(%r);
    get.onsuccess = () => {
      if (!get.result) { done("no stored preferences"); return; }
      get.result.contents = new TextEncoder().encode("{\\"ClearedLevels\\": 3, \\u0000\\u0001 not json");
      files.put(get.result, %r);
    };
    tx.oncomplete = () => done("corrupted");
    tx.onerror = () => fail(tx.error);
  };
})"""


@check
def a_corrupt_stored_value_gives_the_defaults_and_one_console_line(b, base, args):
    open_page(b, f"{base}?bot=1&mission=1&{FIXED}&prefs={PREFS}&frames=2", scene="Loading")
    b.wait_for("window.skyfangExitCode !== undefined", 60)
    b.wait_for("!window.skyfangStoring", 30)
    # Progress first (the run above may have written none), then spoil it.
    b.eval(f"FS.writeFile({PREFS!r}, '{{\"ClearedLevels\": 1, \"MaxLevel\": 4}}'); Module.sfPersist()")
    b.wait_for("!window.skyfangStoring", 30)
    what = b.eval(CORRUPT % (PREFS, PREFS))
    expect(what == "corrupted", what)
    start = open_page(b, base)
    time.sleep(1)
    lines = [t for _, t in b.console[start:] if "prefs.json" in t]
    expect(len(lines) == 1, f"expected one console line about the stored preferences, got {lines}")
    cleared = state(b, "d.prefs.ClearedLevels || 0")
    expect(cleared == 0, f"the game did not start on the defaults (ClearedLevels {cleared})")
    return lines[0][:120]


def browser_shot(b, base, query, path):
    b.goto(f"{base}?{query}&screenshot=/tmp/shot.png")
    b.wait_for("window.skyfangExitCode !== undefined", 120)
    expect(b.eval("window.skyfangExitCode") == 0, f"?{query} ended with {b.eval('window.skyfangExitCode')}")
    data = b.eval("(() => { const d = FS.readFile('/tmp/shot.png'); let s = ''; "
                  "for (let i = 0; i < d.length; i += 8192) s += String.fromCharCode.apply(null, d.subarray(i, i + 8192)); "
                  "return btoa(s); })()")
    with open(path, "wb") as f:
        f.write(base64.b64decode(data))


@check
def the_browser_draws_what_the_desktop_draws(b, base, args):
    if not args.native:
        return "skipped (no --native binary)"
    out = args.shots or tempfile.mkdtemp(prefix="skyfang-shots-")
    results = []
    for scene, frames in (("0", 150), ("Sea", 120)):
        native = os.path.join(out, f"native-{scene}.png")
        web = os.path.join(out, f"web-{scene}.png")
        home = tempfile.mkdtemp(prefix="skyfang-home-")
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CONFIG_HOME=f"{home}/config",
                   XDG_CACHE_HOME=f"{home}/cache", ALSOFT_DRIVERS="null")
        subprocess.run([args.native, "--headless", "--scene", scene, "--seed", "7", "--frames", str(frames),
                        "--dt", "0.0166667", "--width", "800", "--height", "480", "--screenshot", native,
                        "--log-level", "warning"], env=env, check=True, timeout=120)
        browser_shot(b, base, f"scene={scene}&{FIXED}&frames={frames}", web)
        # A pixel differs where a channel is off by more than 8. The desktop's main menu has an EXIT
        # button that a browser tab leaves out (the player closes the tab).
        frac = pngdiff.differing_fraction(native, web, leave_out=EXIT_BUTTON if scene == "0" else ())
        results.append(f"{scene} {100 * frac:.2f}%")
        expect(frac <= 0.02, f"scene {scene}: {100 * frac:.2f}% of pixels differ (goal 2%): {native} {web}")
    return "pixels differing: " + ", ".join(results)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--site", default="build-web/site")
    ap.add_argument("--native", help="the desktop binary, for the picture comparison")
    ap.add_argument("--shots", help="keep screenshots in this folder")
    ap.add_argument("--only", help="run only the checks whose name contains this")
    args = ap.parse_args()
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    server, base = serve(args.site)
    failed = 0
    # Frames as fast as the page can draw them: runs with a fixed frame time need not wait for 60 Hz.
    b = cdp.Browser(extra_flags=["--disable-frame-rate-limit", "--disable-gpu-vsync"])
    try:
        for fn in CHECKS:
            if args.only and args.only not in fn.__name__:
                continue
            t = time.time()
            try:
                note = fn(b, base, args)
                print(f"PASS {fn.__name__} ({time.time() - t:.0f} s): {note}", flush=True)
            except (Failed, TimeoutError, RuntimeError, subprocess.SubprocessError, ValueError) as e:
                failed += 1
                print(f"FAIL {fn.__name__} ({time.time() - t:.0f} s): {e}", flush=True)
                for kind, text in b.console[-12:]:
                    print(f"    {kind}: {text[:200]}")
    finally:
        b.close()
        server.shutdown()
    ran = sum(1 for fn in CHECKS if not args.only or args.only in fn.__name__)
    print(f"browser test: {ran - failed} of {ran} passed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
