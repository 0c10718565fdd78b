#!/usr/bin/env python3
"""The browser build on an emulated phone (844 x 390 at 3 device pixels per CSS pixel) and tablet
(1024 x 768 at 2), in headless Chromium: menus by taps; two fingers held on FWD and GUN fire while
thrusting and a third finger's tap on ROCKETS launches rockets; the motion sensor turns the helicopter
the way the device is tilted in both landscape orientations; a refused motion permission gives
finger steering, said once; held upright the page shows the turn card and the clock stops; after
one visit the game starts and flies with the network off, and a new build replaces the offline
copy whole at the next visit. With --figures, page load to first frame and the frame rate in
mission 1 at the phone size with the CPU slowed 4x.

  tests/web/mobile_test.py --site build-web/site [--shots DIR] [--only NAME] [--figures]
"""
import argparse
import functools
import http.server
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PHONE = (844, 390, 3)
TABLET = (1024, 768, 2)
ORIENTATION = {0: "portraitPrimary", 90: "landscapePrimary", 180: "portraitSecondary", 270: "landscapeSecondary"}
# The touch zones, laid out on 800 x 480 and stretched to the screen (x, y from the top left, w, h).
# ROCKETS fires the launcher the game calls "Missile" (counted in c_missileCount); the guided
# MISSILE zone fires only with a lock on a target, which a test cannot count on.
FWD, GUN, ROCKETS = (24, 286, 96, 74), (682, 356, 96, 96), (574, 380, 96, 72)
# Menu buttons on 800 x 480 (centre) and the edge they keep to; the layout scales uniformly.
PLAY, LEVEL1, EASY_PLAY, START = ((164, 242), "left"), ((104, 160), "center"), ((178, 353), "center"), ((400, 376), "center")
G = 9.80665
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


class Server:
    """A local web server that can be stopped (the network gone) and started again on its port."""

    def __init__(self, site):
        self.port = 0
        self.httpd = None
        self.start(site)

    def start(self, site):
        handler = functools.partial(QuietHandler, directory=site)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", self.port), handler)
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        if self.httpd:
            self.httpd.shutdown()
            self.httpd.server_close()
            self.httpd = None

    @property
    def base(self):
        return f"http://127.0.0.1:{self.port}/"


def emulate(b, size, angle=90):
    w, h, dpr = size
    if angle in (0, 180) and w > h or angle in (90, 270) and h > w:
        w, h = h, w
    b.page("Emulation.setDeviceMetricsOverride", width=w, height=h, deviceScaleFactor=dpr, mobile=True,
           screenWidth=w, screenHeight=h, screenOrientation={"type": ORIENTATION[angle], "angle": angle})
    b.page("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    b.size = (w, h)


def ui(b, spot):
    """A menu button's centre in CSS pixels."""
    (x, y), edge = spot
    w, h = b.size
    s = min(w / 800, h / 480)
    px = x * s if edge == "left" else w / 2 + (x - 400) * s
    return px, h / 2 + (y - 240) * s


def zone(b, rect):
    w, h = b.size
    return (rect[0] + rect[2] / 2) * w / 800, (rect[1] + rect[3] / 2) * h / 480


def touches(b, kind, points):
    """points: {id: (x, y)}, every finger on the screen after this event (none for a touchEnd)."""
    b.page("Input.dispatchTouchEvent", type=kind,
           touchPoints=[{"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1} for i, (x, y) in points.items()])


def tap(b, x, y, held=None):
    held = dict(held or {})
    touches(b, "touchStart", {**held, 9: (x, y)})
    time.sleep(0.12)
    # The protocol lifts the fingers left out of a touchMove; a touchEnd lifts every finger.
    touches(b, "touchMove", held) if held else touches(b, "touchEnd", {})


def state(b, expr):
    return b.eval(f"(d => d && ({expr}))(Module.dump ? Module.dump() : null)")


def player(b):
    return state(b, "(o => o && {p: o.position, e: o.euler})(d.objects.find(o => o.path === 'Player'))")


def ammo(b):
    return state(b, "(s => s && [s.c_bulletCount, s.c_missileCount, s.c_guideMissileCount])(d.statics.GlobalGameState)")


def open_page(b, url, scene="main menu", timeout=120):
    start = len(b.console)
    b.goto(url)
    b.wait_console(f"scene '{scene}' loaded", timeout, start)
    return start


def errors(b, start=0):
    return [t for kind, t in b.console[start:] if kind in ("error", "exception", "assert")]


def shot(b, args, name):
    if args.shots:
        b.screenshot(os.path.join(args.shots, name))


def fly_mission_1(b, base, args, prefix):
    """Main menu to mission 1 in flight by taps alone; the start of the run's console."""
    start = open_page(b, base)
    time.sleep(1)
    shot(b, args, f"{prefix}-main-menu.png")
    tap(b, *ui(b, PLAY))
    time.sleep(1.5)
    shot(b, args, f"{prefix}-level-select.png")
    tap(b, *ui(b, LEVEL1))
    time.sleep(1.5)
    tap(b, *ui(b, EASY_PLAY))
    b.wait_console("scene 'Sea' loaded", 90, start)
    time.sleep(1)
    expect(state(b, "d.timeScale") == 0, "taps did not reach mission 1's objective panel")
    tap(b, *ui(b, START))
    b.wait_for("(d => d.timeScale > 0)(Module.dump())", 10)
    return start


def speed(b, seconds):
    a, t0 = player(b)["p"], state(b, "d.time")
    time.sleep(seconds)
    z, t1 = player(b)["p"], state(b, "d.time")
    return math.dist(a, z) / max(t1 - t0, 1e-6)


def fingers_fire_while_thrusting(b, base, args, size, prefix):
    emulate(b, size)
    start = fly_mission_1(b, base, args, prefix)
    idle = speed(b, 1.5)
    before = ammo(b)
    held = {1: zone(b, FWD), 2: zone(b, GUN)}
    touches(b, "touchStart", {1: held[1]})
    touches(b, "touchStart", held)
    time.sleep(1.0)
    thrusting = speed(b, 1.5)
    mid = ammo(b)
    tap(b, *zone(b, ROCKETS), held=held)  # a third finger, the other two still down
    for _ in range(20):  # the launch may wait on the launcher's own rate
        if ammo(b)[1] < mid[1]:
            break
        time.sleep(0.1)
    shot(b, args, f"{prefix}-in-flight.png")
    after = ammo(b)
    touches(b, "touchEnd", {})
    expect(mid[0] < before[0], f"FWD + GUN held: the gun did not fire ({before[0]} -> {mid[0]})")
    expect(thrusting > idle + 1, f"FWD + GUN held: no speed gained ({idle:.1f} -> {thrusting:.1f} units/s)")
    expect(after[1] < mid[1], f"a third finger's tap on ROCKETS launched nothing ({mid[1]} -> {after[1]})")
    expect(after[0] < mid[0], "the gun stopped while the third finger tapped")
    expect(not errors(b, start), f"console errors: {errors(b, start)[:3]}")
    return (f"gun {before[0]} -> {after[0]}, speed {idle:.1f} -> {thrusting:.1f} units/s, "
            f"rockets {mid[1]} -> {after[1]}")


@check
def phone_taps_and_three_fingers(b, base, args):
    return fingers_fire_while_thrusting(b, base, args, PHONE, "phone")


@check
def tablet_taps_and_three_fingers(b, base, args):
    return fingers_fire_while_thrusting(b, base, args, TABLET, "tablet")


def device_reading(roll, angle):
    """The devicemotion reading (m/s^2, the device's axes, the push against gravity) of a device
    held in landscape with the screen's right edge lowered by `roll` degrees, its screen facing up
    at 45 degrees. Worked out from the screen's axes, then turned into the device's."""
    r, p = math.radians(roll), math.radians(45)
    # The push in the screen's axes (x right, y up, z out of the glass).
    sx, sy, sz = -G * math.sin(r), G * math.cos(r) * math.sin(p), G * math.cos(r) * math.cos(p)
    if angle == 90:   # turned counter-clockwise: the screen's right is the device's bottom
        return {"x": sy, "y": -sx, "z": sz}
    return {"x": -sy, "y": sx, "z": sz}  # 270: the screen's right is the device's top


def set_tilt(b, roll, angle):
    b.page("Emulation.setSensorOverrideReadings", type="accelerometer", reading={"xyz": device_reading(roll, angle)})


def yaw_rate(b, seconds=1.5):
    """Degrees of heading a game second, summed over short steps (a fast turn wraps past 360)."""
    e, t = player(b)["e"][1], state(b, "d.time")
    turned, t0 = 0.0, t
    end = time.time() + seconds
    while time.time() < end:
        time.sleep(0.1)
        e1, t = player(b)["e"][1], state(b, "d.time")
        turned += (e1 - e + 180) % 360 - 180
        e = e1
    return turned / max(t - t0, 1e-6)


@check
def tilt_turns_the_helicopter_in_both_landscapes(b, base, args):
    notes = []
    for angle in (90, 270):
        emulate(b, PHONE, angle)
        b.page("Emulation.setSensorOverrideEnabled", enabled=True, type="accelerometer")
        set_tilt(b, 0, angle)  # held level (for this player) while the mission starts: the calibration
        start = open_page(b, f"{base}?mission=1", scene="Sea")
        time.sleep(1)
        tap(b, *ui(b, START))
        b.wait_for("(d => d.timeScale > 0)(Module.dump())", 10)
        b.wait_for("(d => d.modules.input.tiltSource === 'sensor')(Module.dump())", 10)
        level = yaw_rate(b)
        set_tilt(b, 20, angle)
        time.sleep(0.3)
        right = yaw_rate(b)
        set_tilt(b, -20, angle)
        time.sleep(0.3)
        left = yaw_rate(b)
        set_tilt(b, 0, angle)
        expect(abs(level) < 5, f"angle {angle}: held as at the start, it still turns ({level:.1f} deg/s)")
        expect(right > 20, f"angle {angle}: the right edge lowered does not turn right ({right:.1f} deg/s)")
        expect(left < -20, f"angle {angle}: the left edge lowered does not turn left ({left:.1f} deg/s)")
        expect(not errors(b, start), f"console errors: {errors(b, start)[:3]}")
        notes.append(f"{angle} deg: {level:.0f} / {right:.0f} / {left:.0f} deg/s")
        b.page("Emulation.setSensorOverrideEnabled", enabled=False, type="accelerometer")
    return "level / right / left: " + ", ".join(notes)


REFUSE = "DeviceMotionEvent.requestPermission = () => Promise.resolve('denied');"


@check
def a_refused_motion_permission_gives_finger_steering(b, base, args):
    emulate(b, PHONE)
    script = b.page("Page.addScriptToEvaluateOnNewDocument", source=REFUSE)["identifier"]
    try:
        start = open_page(b, f"{base}?mission=1", scene="Sea")
        time.sleep(1)
        tap(b, *ui(b, START))  # the first tap asks, and is refused
        b.wait_for("(d => d.timeScale > 0)(Module.dump())", 10)
        time.sleep(0.5)
        said = [t for _, t in b.console[start:] if "steer by dragging" in t]
        expect(len(said) == 1 and "not allowed" in said[0], f"the refusal was not said once: {said}")
        w, h = b.size
        x0, y0 = w * 0.45, h * 0.5
        touches(b, "touchStart", {3: (x0, y0)})
        for k in range(1, 9):
            touches(b, "touchMove", {3: (x0 + k * w * 0.03, y0)})
            time.sleep(0.05)
        time.sleep(0.5)
        right = yaw_rate(b)
        touches(b, "touchEnd", {})
        tap(b, w * 0.5, h * 0.5)
        time.sleep(0.5)
        again = [t for _, t in b.console[start:] if "steer by dragging" in t]
        expect(right > 10, f"a finger dragged to the right does not turn right ({right:.1f} deg/s)")
        expect(len(again) == 1, f"the fallback was said more than once: {again}")
        expect(not errors(b, start), f"console errors: {errors(b, start)[:3]}")
        return f"{said[0][:70]}...; drag right: {right:.0f} deg/s"
    finally:
        b.page("Page.removeScriptToEvaluateOnNewDocument", identifier=script)


@check
def upright_shows_the_turn_card_and_stops_the_clock(b, base, args):
    emulate(b, PHONE)
    start = open_page(b, f"{base}?mission=1", scene="Sea")
    time.sleep(1)
    tap(b, *ui(b, START))
    b.wait_for("(d => d.timeScale > 0)(Module.dump())", 10)
    emulate(b, PHONE, 0)
    time.sleep(1)
    shot(b, args, "phone-upright.png")
    card = b.eval("getComputedStyle(document.getElementById('turn')).display")
    t0 = state(b, "d.time")
    time.sleep(1.5)
    t1 = state(b, "d.time")
    emulate(b, PHONE, 90)
    time.sleep(1)
    card_after = b.eval("getComputedStyle(document.getElementById('turn')).display")
    paused_after = state(b, "d.timeScale")
    expect(card == "flex", f"held upright, no turn card (display {card})")
    expect(t1 == t0, f"held upright, the clock went on ({t0} -> {t1})")
    expect(card_after == "none", "back in landscape, the turn card stays")
    expect(paused_after == 0, "back in landscape, the mission went on without the pause panel")
    expect(not errors(b, start), f"console errors: {errors(b, start)[:3]}")
    return f"card {card}, clock {t0:.2f} -> {t1:.2f} upright; back in landscape paused"


OFFLINE_READY = """(async () => {
  const r = await navigator.serviceWorker.ready;
  const names = await caches.keys();
  const v = (await (await fetch('files.json')).json()).version;
  if (!names.includes('skyfang-' + v)) return false;
  const keys = await (await caches.open('skyfang-' + v)).keys();
  return r.active && keys.length >= 10 ? names.join() : false;
})()"""


@check
def offline_after_one_visit_and_a_new_build_at_the_next(b, base, args):
    emulate(b, PHONE)
    open_page(b, base)
    cached = b.wait_for(OFFLINE_READY, 60)
    b.page("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1, uploadThroughput=-1)
    args.server.stop()
    try:
        start = open_page(b, f"{base}?mission=1&bot=1", scene="Sea", timeout=120)
        b.wait_for("(d => d.time > 5)(Module.dump())", 60)
        shot(b, args, "phone-offline-flight.png")
        flying = state(b, "d.scene") == "Sea" and state(b, "d.time") > 5
        expect(flying, "offline, mission 1 did not play")
        expect(not errors(b, start), f"offline console errors: {errors(b, start)[:3]}")
    finally:
        b.page("Network.emulateNetworkConditions", offline=False, latency=0, downloadThroughput=-1, uploadThroughput=-1)
    # A new build on the server: the next online visit runs it, and the offline copy becomes it whole.
    site = tempfile.mkdtemp(prefix="skyfang-site-")
    try:
        shutil.copytree(args.site, site, dirs_exist_ok=True)
        with open(os.path.join(site, "loader.js"), "a") as f:
            f.write("window.skyfangNewBuild = true;\n")
        subprocess.run(["cmake", f"-DSITE={site}", f"-DSW_TEMPLATE={ROOT}/browser/sw.js.in", "-P",
                        f"{ROOT}/cmake/WebManifest.cmake"], check=True)
        args.server.start(site)
        open_page(b, base)
        fresh = b.eval("window.skyfangNewBuild === true")
        served = b.eval("fetch('loader.js').then(r => r.text()).then(t => t.includes('skyfangNewBuild'))")
        loads = b.eval("JSON.stringify(performance.getEntriesByType('resource').filter(e => /loader|files/.test(e.name))"
                       ".map(e => [e.name.split('/').pop(), e.workerStart > 0, e.transferSize]))")
        served = f"{served}; loads (name, through the worker, bytes): {loads}"
        version = b.eval("fetch('files.json').then(r => r.json()).then(j => j.version)")
        expect(fresh, f"the next online visit after a new build still ran the old one (loader.js now served new: {served})")
        b.wait_for(f"caches.keys().then(n => n.join() === 'skyfang-{version}')", 60)
    finally:
        args.server.stop()
        args.server.start(args.site)
        shutil.rmtree(site, ignore_errors=True)
    return f"offline copy {cached}; offline reload flew mission 1; new build {version[:8]} replaced it"


@check
def figures(b, base, args):
    if not args.figures:
        return "skipped (no --figures)"
    emulate(b, PHONE)
    b.page("Emulation.setCPUThrottlingRate", rate=4)
    try:
        start = open_page(b, f"{base}?quality=low&frames=2", scene="startup", timeout=120)
        line = b.console[b.wait_console(r"first frame \d+ ms", 120, start)][1]
        first = int(re.search(r"first frame (\d+) ms", line).group(1))
        open_page(b, f"{base}?mission=1&bot=1&quality=low", scene="Sea", timeout=180)
        b.wait_for("(d => d.time > 3)(Module.dump())", 120)
        f0, t0 = state(b, "d.frame"), time.time()
        time.sleep(10)
        f1, t1 = state(b, "d.frame"), time.time()
        fps = (f1 - f0) / (t1 - t0)
        canvas = b.eval("[document.getElementById('canvas').width, document.getElementById('canvas').height]")
    finally:
        b.page("Emulation.setCPUThrottlingRate", rate=1)
    return f"phone, CPU 4x slower: first frame {first} ms after the page began; mission 1 low {fps:.1f} fps (goal 30) at {canvas[0]}x{canvas[1]} px"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--site", default="build-web/site")
    ap.add_argument("--shots", help="keep screenshots in this folder")
    ap.add_argument("--only", help="run only the checks whose name contains this")
    ap.add_argument("--figures", action="store_true", help="also measure load time and frame rate on the phone")
    args = ap.parse_args()
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    args.server = Server(args.site)
    failed = 0
    try:
        for fn in CHECKS:
            if args.only and args.only not in fn.__name__:
                continue
            # A fresh browser each: no offline copy, stored progress or permission carried over.
            b = cdp.Browser(*PHONE[:2], extra_flags=["--disable-gpu-vsync"] if fn is figures else
                            ["--disable-frame-rate-limit", "--disable-gpu-vsync"])
            t = time.time()
            try:
                note = fn(b, args.server.base, args)
                print(f"PASS {fn.__name__} ({time.time() - t:.0f} s): {note}", flush=True)
            except (Failed, TimeoutError, RuntimeError, subprocess.SubprocessError, ValueError, TypeError) as e:
                failed += 1
                print(f"FAIL {fn.__name__} ({time.time() - t:.0f} s): {e}", flush=True)
                for kind, text in b.console[-12:]:
                    print(f"    {kind}: {text[:200]}")
            finally:
                b.close()
    finally:
        args.server.stop()
    ran = sum(1 for fn in CHECKS if not args.only or args.only in fn.__name__)
    print(f"mobile test: {ran - failed} of {ran} passed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
