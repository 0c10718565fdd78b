#!/usr/bin/env python3
"""The browser build's figures beside the desktop build's, measured in one run: what the page
downloads (raw and gzip, as a web server sends it), page load to the start-up scene's first
frame (warm and cold browser cache), frame rate of missions flown by the autopilot (browser
against native, same frames, same fixed frame time), and the WebAssembly heap's high-water mark.

  tools/web_bench.py --site build-web/site --native build/skyfang [--cores 0,1] [--rounds 1]
                     [--seconds 60] [--loads 5] [--only download,load,fps,memory] [--profile FILE]

The page is served from this machine with gzip (precompressed, as a static host with gzip on
sends it) and validators (ETag, no-cache), so a warm visit revalidates and reuses its cache.
Chromium runs headless with --disable-frame-rate-limit, without which its animation frames
(and so the game's frames) are held to 60 Hz. With --cores, both the desktop binary and
Chromium (all its processes) run on those cores only.
"""
import argparse
import gzip
import hashlib
import http.server
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import cdp  # noqa: E402

DT = "0.0166667"
SEED = "3"
WIDTH, HEIGHT = 800, 480
UNCAPPED = ["--disable-frame-rate-limit", "--disable-gpu-vsync", "--enable-precise-memory-info"]
GOALS = {"download": 6.0, "load": 1500.0, "ratio": 0.5, "memory": 256.0}
TYPES = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".json": "application/json",
         ".svg": "image/svg+xml", ".data": "application/octet-stream"}

# Runs before the page's own scripts: the start and end of every animation-frame callback, so
# the browser's wall-clock frame rate and its time inside a frame can be told apart.
FRAME_CLOCK = """(() => {
  const raf = window.requestAnimationFrame.bind(window);
  window.sfFrames = [];
  window.requestAnimationFrame = (cb) => raf((t) => {
    const a = performance.now();
    try { cb(t); } finally { window.sfFrames.push(a, performance.now()); }
  });
})();"""


# ---------------------------------------------------------------------------------------------
# The local web server: every file precompressed once, sent gzip-encoded when asked for.

class Site:
    def __init__(self, folder):
        self.files = {}
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                raw = f.read()
            self.files["/" + name] = (raw, gzip.compress(raw, compresslevel=6, mtime=0), hashlib.sha1(raw).hexdigest()[:16])


def serve(site):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_GET(self):
            path = self.path.split("?", 1)[0]
            path = "/index.html" if path == "/" else path
            if path not in site.files:
                self.send_error(404)
                return
            raw, packed, tag = site.files[path]
            etag = f'"{tag}"'
            if self.headers.get("If-None-Match") == etag:
                self.send_response(304)
                self.send_header("ETag", etag)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            zipped = "gzip" in (self.headers.get("Accept-Encoding") or "")
            body = packed if zipped else raw
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1], "application/octet-stream"))
            self.send_header("Content-Length", str(len(body)))
            self.send_header("ETag", etag)
            self.send_header("Cache-Control", "no-cache")
            if zipped:
                self.send_header("Content-Encoding", "gzip")
            self.end_headers()
            self.wfile.write(body)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


# ---------------------------------------------------------------------------------------------
# Chromium with the network and the page's processes in view.

ANGLE = {"swiftshader": [], "llvmpipe": ["--use-angle=gl-egl", "--ignore-gpu-blocklist"]}  # the latter: ANGLE over Mesa's EGL, as native draws


class Browser(cdp.Browser):
    def __init__(self, cores=None, gl="swiftshader"):
        # Affinity is inherited: set on this process while Chromium starts, every one of its
        # processes (renderer, GPU, and those started later) keeps it.
        old = os.sched_getaffinity(0)
        if cores:
            os.sched_setaffinity(0, cores)
        self.requests = {}
        self.cores_seen = set()  # the affinity of every Chromium process looked at
        try:
            super().__init__(WIDTH, HEIGHT, UNCAPPED + ANGLE[gl])
        finally:
            os.sched_setaffinity(0, old)
        self.page("Page.addScriptToEvaluateOnNewDocument", source=FRAME_CLOCK)

    def _event(self, msg):
        super()._event(msg)
        method, p = msg.get("method"), msg.get("params", {})
        if method == "Network.responseReceived":
            r = p["response"]
            self.requests[p["requestId"]] = {"url": r["url"], "status": r["status"], "cached": r.get("fromDiskCache", False),
                                             "encoding": (r.get("headers", {}).get("Content-Encoding") or
                                                          r.get("headers", {}).get("content-encoding") or "")}
        elif method == "Network.loadingFinished" and p["requestId"] in self.requests:
            self.requests[p["requestId"]]["wire"] = p.get("encodedDataLength", 0)

    def processes(self):
        """CPU seconds used so far by each kind of Chromium process (browser, renderer, gpu-process, ...)."""
        tick = os.sysconf("SC_CLK_TCK")
        kinds = {}
        todo = [self.proc.pid]
        while todo:
            pid = todo.pop()
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    cmd = f.read().decode(errors="replace")
                with open(f"/proc/{pid}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                with open(f"/proc/{pid}/task/{pid}/children") as f:
                    todo += [int(c) for c in f.read().split()]
                with open(f"/proc/{pid}/status") as f:
                    self.cores_seen.update(re.findall(r"Cpus_allowed_list:\s*(\S+)", f.read()))
            except OSError:
                continue
            m = re.search(r"--type=([\w-]+)", cmd)
            kind = m.group(1) if m else "browser"
            if kind == "utility" or "zygote" in kind:
                kind = "other"
            kinds[kind] = kinds.get(kind, 0.0) + (int(fields[11]) + int(fields[12])) / tick
        return kinds


def native_env():
    home = tempfile.mkdtemp(prefix="skyfang-bench-home-")
    return dict(os.environ, HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CONFIG_HOME=f"{home}/config",
                XDG_CACHE_HOME=f"{home}/cache", ALSOFT_DRIVERS="null"), home


BENCH_FRAMES = re.compile(r"bench frames: (\d+) frames after (\d+) warm-up: mean ([\d.]+) ms.*?\(([\d.]+) fps\)")
BENCH_SPLIT = re.compile(r"bench split: logic ([\d.]+) ms, physics ([\d.]+) ms, render ([\d.]+) ms.*?CPU time ([\d.]+) ms")
BENCH_SCENE = re.compile(r"bench scene: '([^']*)', enemies registered (\d+) at the start of the timed frames and (\d+) at the end")


def parse_bench(text):
    f, s, c = BENCH_FRAMES.search(text), BENCH_SPLIT.search(text), BENCH_SCENE.search(text)
    if not f:
        return None
    out = {"frames": int(f.group(1)), "warmup": int(f.group(2)), "mean_ms": float(f.group(3)), "fps": float(f.group(4))}
    if s:
        out.update(logic=float(s.group(1)), physics=float(s.group(2)), render=float(s.group(3)), cpu=float(s.group(4)))
    if c:
        out.update(scene=c.group(1), enemies=f"{c.group(2)}->{c.group(3)}")
    return out


# ---------------------------------------------------------------------------------------------
# The figures.

def download(site, base, args):
    b = Browser()
    try:
        b.goto(base)
        b.wait_console(r"video: first frame \d+ ms", 120)
        time.sleep(1)
        rows = []
        for r in b.requests.values():
            path = "/" + r["url"].split("/", 3)[-1].split("?", 1)[0] if r["url"].startswith(base) else None
            if path is None:
                continue
            path = "/index.html" if path == "/" else path
            raw, packed, _ = site.files.get(path, (b"", b"", ""))
            rows.append((path[1:], len(raw), len(packed), r.get("wire", 0), r["encoding"]))
        return sorted(rows, key=lambda r: -r[1])
    finally:
        b.close()


LOAD_KINDS = {
    "warm": "warm cache",                          # files and stored state from the visit before
    "cold": "cold cache",                          # the HTTP cache emptied; the game's stored state kept
    "first": "first visit",                        # the cache and the origin's storage emptied
}


def page_loads(base, args):
    """Navigation start to the start-up scene's first frame, as the game logs it, in ms; and the
    bytes that came over the wire for each visit."""
    b = Browser()
    out = {k: [] for k in LOAD_KINDS}
    wire = {k: [] for k in LOAD_KINDS}
    try:
        origin = base.rstrip("/")
        for i in range(args.loads):
            for kind in ("first", "warm", "cold"):
                if kind != "warm":
                    b.page("Network.clearBrowserCache")
                if kind == "first":
                    b.page("Storage.clearDataForOrigin", origin=origin, storageTypes="all")
                b.goto("about:blank")
                time.sleep(0.3)
                start = len(b.console)
                b.requests.clear()
                b.goto(base)
                line = b.console[b.wait_console(r"video: first frame \d+ ms", 120, start)][1]
                out[kind].append(int(re.search(r"first frame (\d+) ms", line).group(1)))
                time.sleep(1.5)  # the start-up scene's storage writes finish before the next visit
                wire[kind].append(sum(r.get("wire", 0) for r in list(b.requests.values())))
        return out, wire
    finally:
        b.close()


def native_run(args, mission, quality):
    env, home = native_env()
    cmd = ["taskset", "-c", args.cores_text] if args.cores else []
    cmd += [args.native, "--headless", "--bot", "--mission", str(mission), "--quality", quality, "--seed", SEED,
            "--dt", DT, "--seconds", str(args.seconds), "--width", str(WIDTH), "--height", str(HEIGHT),
            "--bench", "frames", "--screenshot", f"{home}/last.png", "--log-level", "warning"]
    t = time.time()
    p = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=1800)
    wall = time.time() - t
    r = parse_bench(p.stdout + p.stderr)
    if not r:
        raise RuntimeError(f"native mission {mission} {quality}: no bench figures (exit {p.returncode}): {p.stderr[-300:]}")
    r["wall_s"] = wall
    return r


def browser_run(b, base, args, mission, quality, profile=None):
    start = len(b.console)
    query = (f"?mission={mission}&bot=1&quality={quality}&seed={SEED}&dt={DT}&seconds={args.seconds}"
             f"&bench=frames&log=warning")
    b.goto("about:blank")
    time.sleep(0.3)
    cpu0 = b.processes()
    if profile is not None:
        b.page("Profiler.enable")
        b.page("Profiler.setSamplingInterval", interval=500)
        b.page("Profiler.start")
    b.goto(base + query)
    b.wait_for("window.skyfangExitCode !== undefined", 1800)
    cpu1 = b.processes()
    if profile is not None:
        prof = b.page("Profiler.stop")["profile"]
        profile.append(prof)
    text = "\n".join(t for _, t in b.console[start:])
    r = parse_bench(text)
    if not r:
        raise RuntimeError(f"browser mission {mission} {quality}: no bench figures: {text[-300:]}")
    frames = b.eval("window.sfFrames")
    n = len(frames) // 2
    w = r["warmup"]
    if n > w + 1:
        timed = n - w
        span = frames[2 * (n - 1) + 1] - frames[2 * w]
        busy = sum(frames[2 * i + 1] - frames[2 * i] for i in range(w, n))
        r["wall_fps"] = 1000.0 * timed / span
        r["busy_ms"] = busy / timed
        r["gap_ms"] = (span - busy) / timed
        r["raf_frames"] = n
    mem = b.eval("({wasm: typeof wasmMemory !== 'undefined' ? wasmMemory.buffer.byteLength : HEAP8.buffer.byteLength, "
                 "js: performance.memory ? performance.memory.usedJSHeapSize : 0, "
                 "jsTotal: performance.memory ? performance.memory.totalJSHeapSize : 0, "
                 "mall: Module._sf_mallinfo ? Module._sf_mallinfo() : null})")
    r["heap_mb"] = mem["wasm"] / 1048576
    r["malloc_mb"] = (mem["mall"] or 0) / 1048576
    r["js_mb"] = mem["js"] / 1048576
    r["exit"] = b.eval("window.skyfangExitCode")
    total_frames = r.get("raf_frames", r["frames"] + r["warmup"])
    r["cpu_ms"] = {k: 1000.0 * (cpu1.get(k, 0) - cpu0.get(k, 0)) / total_frames for k in cpu1}
    return r


RENDERER = """(() => { const gl = document.createElement('canvas').getContext('webgl2'); if (!gl) return 'no WebGL 2';
  const e = gl.getExtension('WEBGL_debug_renderer_info'); return e ? gl.getParameter(e.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER); })()"""


def frame_rates(base, args, profile=None):
    b = Browser(args.cores, args.gl)
    results = []
    try:
        # Warm the page's cache so the first measured run does not pay for the download.
        b.goto(base)
        b.wait_console(r"video: first frame \d+ ms", 120)
        print(f"  browser draws with: {b.eval(RENDERER)}; the game's context: "
              f"{b.eval('JSON.stringify(GL.currentContext && GL.currentContext.GLctx.getContextAttributes())')}", flush=True)
        for rnd in range(args.rounds):
            cases = [(m, q) for m in args.missions for q in args.qualities]
            if rnd % 2:
                cases.reverse()
            for m, q in cases:
                nat = native_run(args, m, q)
                web = browser_run(b, base, args, m, q, profile if (profile is not None and not profile and m == args.missions[0]
                                                                    and q == args.qualities[0]) else None)
                results.append((rnd, m, q, nat, web))
                print(f"  round {rnd + 1} mission {m} {q}: native {nat['fps']:.0f} fps, browser {web.get('wall_fps', 0):.0f} fps "
                      f"(in-frame {web['fps']:.0f}), heap {web['heap_mb']:.0f} MB", flush=True)
        print(f"  Chromium's processes ran on cores {sorted(b.cores_seen)}; the desktop binary under "
              f"{'taskset -c ' + args.cores_text if args.cores else 'no taskset'}", flush=True)
        return results
    finally:
        b.close()


def profile_summary(prof, top=15):
    """Self time per function from a DevTools CPU profile."""
    nodes = {n["id"]: n for n in prof["nodes"]}
    dt = prof.get("timeDeltas", [])
    self_us = {}
    for sid, d in zip(prof.get("samples", []), dt[1:] + [0]):
        self_us[sid] = self_us.get(sid, 0) + d
    by_name = {}
    total = sum(self_us.values()) or 1
    for nid, us in self_us.items():
        cf = nodes[nid]["callFrame"]
        name = cf.get("functionName") or "(anonymous)"
        url = cf.get("url", "").rsplit("/", 1)[-1]
        key = f"{name} [{url}]" if url else name
        by_name[key] = by_name.get(key, 0) + us
    return total, sorted(by_name.items(), key=lambda kv: -kv[1])[:top]


def median(v):
    return statistics.median(v) if v else float("nan")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--site", default="build-web/site")
    ap.add_argument("--native", default="build/skyfang")
    ap.add_argument("--cores", default="0,1", help="cores for both builds in the frame-rate runs ('' for any)")
    ap.add_argument("--rounds", type=int, default=1)
    ap.add_argument("--gl", choices=sorted(ANGLE), default="swiftshader",
                    help="the browser's rasteriser for the frame-rate runs: SwiftShader (as the browser test) or llvmpipe "
                         "(ANGLE over Mesa's EGL, the rasteriser the desktop build draws with here)")
    ap.add_argument("--seconds", type=float, default=60, help="run time of each mission run (fixed frame time 1/60 s)")
    ap.add_argument("--missions", default="1,7")
    ap.add_argument("--qualities", default="high,low")
    ap.add_argument("--loads", type=int, default=5, help="page loads of each kind (cold, warm)")
    ap.add_argument("--only", default="download,load,fps", help="which figures: download, load, fps (fps gives memory too)")
    ap.add_argument("--profile", help="write the first browser mission run's CPU profile summary (and .cpuprofile) here")
    args = ap.parse_args()
    args.cores_text = args.cores
    args.cores = {int(c) for c in args.cores.split(",")} if args.cores else None
    args.missions = [int(m) for m in args.missions.split(",")]
    args.qualities = args.qualities.split(",")
    if args.seconds == int(args.seconds):
        args.seconds = int(args.seconds)
    only = set(args.only.split(","))
    site = Site(args.site)
    server, base = serve(site)
    table = []  # (figure, value, goal, met)
    try:
        if "download" in only:
            rows = download(site, base, args)
            print(f"{'file':<12} {'raw bytes':>11} {'gzip -6':>11} {'on the wire':>12}")
            for name, raw, packed, wire, enc in rows:
                print(f"{name:<12} {raw:>11,} {packed:>11,} {wire:>12,} {enc}")
            raw_total = sum(r[1] for r in rows)
            packed_total = sum(r[2] for r in rows)
            print(f"{'total':<12} {raw_total:>11,} {packed_total:>11,} {sum(r[3] for r in rows):>12,}")
            mb = packed_total / 1e6
            table.append(("download, gzip (all files fetched)", f"{mb:.2f} MB ({raw_total / 1e6:.2f} MB raw)", "<= 6 MB",
                          mb <= GOALS["download"]))
        if "load" in only:
            loads, wire = page_loads(base, args)
            for kind, what in LOAD_KINDS.items():
                v = loads[kind]
                print(f"page load to first frame, {what}: {v} ms (bytes over the wire per visit: {wire[kind]})")
                table.append((f"page load -> first frame, {what} (median of {len(v)})", f"{median(v):.0f} ms",
                              "<= 1500 ms", median(v) <= GOALS["load"]))
        if "fps" in only:
            profile = [] if args.profile else None
            res = frame_rates(base, args, profile)
            heap = 0.0
            for m in args.missions:
                for q in args.qualities:
                    runs = [(n, w) for _, mm, qq, n, w in res if mm == m and qq == q]
                    nat = median([n["fps"] for n, _ in runs])
                    web = median([w.get("wall_fps", 0) for _, w in runs])
                    ratio = median([w.get("wall_fps", 0) / n["fps"] for n, w in runs])
                    table.append((f"frame rate, mission {m} {q}: browser / native", f"{web:.0f} / {nat:.0f} fps = {ratio:.2f}x",
                                  ">= 0.5x", ratio >= GOALS["ratio"]))
                    heap = max([heap] + [w["heap_mb"] for _, w in runs])
            table.append(("WebAssembly heap, high-water mark over a mission (max over runs)", f"{heap:.0f} MB", "<= 256 MB",
                          heap <= GOALS["memory"]))
            print("\nper run (browser: wall-clock fps over the timed frames; in-frame = the game's own --bench figure, "
                  "time inside the animation-frame callback; gap = time between callbacks; CPU ms per frame by process):")
            for rnd, m, q, n, w in res:
                cpu = ", ".join(f"{k} {v:.1f}" for k, v in sorted(w["cpu_ms"].items()) if v >= 0.05)
                print(f"  r{rnd + 1} m{m} {q:<4} native {n['fps']:6.0f} fps (logic {n.get('logic', 0):.2f} physics "
                      f"{n.get('physics', 0):.2f} render {n.get('render', 0):.2f} ms, CPU {n.get('cpu', 0):.1f} ms/frame, enemies {n.get('enemies')}) | browser "
                      f"{w.get('wall_fps', 0):6.0f} fps, in-frame {w['fps']:.0f} fps (logic {w.get('logic', 0):.2f} physics "
                      f"{w.get('physics', 0):.2f} render {w.get('render', 0):.2f} ms), busy {w.get('busy_ms', 0):.2f} ms gap "
                      f"{w.get('gap_ms', 0):.2f} ms, enemies {w.get('enemies')}, heap {w['heap_mb']:.0f} MB (malloc in use {w['malloc_mb']:.1f} MB), JS heap "
                      f"{w['js_mb']:.1f} MB, exit {w['exit']}; CPU ms/frame: {cpu}")
            if profile:
                total, top = profile_summary(profile[0])
                with open(args.profile + ".cpuprofile", "w") as f:
                    json.dump(profile[0], f)
                with open(args.profile, "w") as f:
                    f.write(f"renderer main thread, self time, {total / 1e6:.1f} s sampled\n")
                    for name, us in top:
                        f.write(f"{100 * us / total:5.1f}%  {us / 1e3:9.0f} ms  {name}\n")
                print(f"profile: {args.profile}")
    finally:
        server.shutdown()
    print("\n" + f"{'figure':<66} {'measured':<28} {'goal':<11} result")
    for name, value, goal, met in table:
        print(f"{name:<66} {value:<28} {goal:<11} {'met' if met else 'MISSED'}")
    return 0 if all(t[3] for t in table) else 1


if __name__ == "__main__":
    sys.exit(main())
