// Loads the game into the page: checks for WebGL 2, fetches the program and its data with a
// loading bar, keeps progress and settings in IndexedDB, and starts sound on the first gesture.
"use strict";
(function () {
  const cover = document.getElementById("cover");
  const bar = document.querySelector("#bar div");
  const message = document.getElementById("message");
  const canvas = document.getElementById("canvas");
  const say = (text) => { message.textContent = text; };

  if (!document.createElement("canvas").getContext("webgl2")) {
    document.getElementById("bar").style.display = "none";
    say("Skyfang needs WebGL 2, which this browser does not offer or has turned off. " +
        "A current Chrome, Edge, Firefox or Safari has it.");
    console.error("skyfang: no WebGL 2 in this browser");
    return;
  }

  // URL parameters are the command line: ?mission=7&bot=1&quality=low&seed=3&scene=Demo.
  const flags = { mission: "--mission", bot: "--bot", quality: "--quality", seed: "--seed", scene: "--scene",
                  frames: "--frames", seconds: "--seconds", dt: "--dt", log: "--log-level",
                  screenshot: "--screenshot", bench: "--bench", record: "--record", prefs: "--prefs",
                  settings: "--settings" };
  const args = [];
  for (const [key, value] of new URLSearchParams(location.search)) {
    const flag = flags[key];
    if (!flag) { console.warn(`skyfang: the URL parameter '${key}' is not one the game knows; left out`); continue; }
    args.push(flag);
    if (key === "bot") { if (value && value !== "1") args.push(value); } else args.push(value);
  }

  // The game's log: its level decides the console's.
  const logLine = (text) => {
    if (/^\[error\]|^skyfang: /.test(text)) console.error(text);
    else if (/^\[warning\]/.test(text)) console.warn(text);
    else console.log(text);
  };

  // IndexedDB holds the home folder; sfPersist copies what changed there in one transaction.
  const home = "/home/web_user";
  let persisting = false, again = false;
  const persist = () => {
    window.skyfangStoring = true;
    if (persisting) { again = true; return; }
    persisting = true;
    FS.syncfs(false, (err) => {
      persisting = false;
      if (err) console.error("skyfang: could not keep progress in the browser's storage: " + err);
      else window.skyfangStored = (window.skyfangStored || 0) + 1;  // tests wait on it
      if (again) { again = false; persist(); } else window.skyfangStoring = false;
    });
  };

  const audioContexts = () => (typeof AL !== "undefined" && AL.contexts ? Object.values(AL.contexts) : [])
    .filter((c) => c && c.audioCtx).map((c) => c.audioCtx);
  // Browsers start sound only after a gesture; a hidden tab is silent (the game pauses itself).
  const resumeAudio = () => { if (!document.hidden) for (const a of audioContexts()) if (a.state !== "running") a.resume(); };
  for (const ev of ["pointerdown", "keydown", "touchend"]) window.addEventListener(ev, resumeAudio, { capture: true });
  document.addEventListener("visibilitychange", () => {
    if (document.hidden) for (const a of audioContexts()) a.suspend();
    else resumeAudio();
  });

  const fetchWithProgress = async (url, onBytes) => {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
    const reader = response.body.getReader();
    const chunks = [];
    let got = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      got += value.length;
      onBytes(value.length);
    }
    const all = new Uint8Array(got);
    let at = 0;
    for (const c of chunks) { all.set(c, at); at += c.length; }
    return all.buffer;
  };

  const start = async () => {
    const sizes = await (await fetch("files.json")).json();
    // The build's files by its version: the offline copy answers only for its own build (sw.js).
    const file = (name) => `${name}?b=${sizes.version}`;
    const total = sizes["game.wasm"] + sizes["game.data"] + sizes["game.js"];
    let got = 0;
    const progress = (n) => {
      got += n;
      bar.style.width = `${Math.min(100, (100 * got) / total).toFixed(1)}%`;
      say(`Loading… ${(got / 1048576).toFixed(1)} of ${(total / 1048576).toFixed(1)} MB`);
    };
    const [wasm, data] = await Promise.all([fetchWithProgress(file("game.wasm"), progress),
                                        fetchWithProgress(file("game.data"), progress)]);
    window.Module = {
      canvas,
      arguments: args,
      wasmBinary: wasm,
      getPreloadedPackage: () => data,
      print: logLine,
      printErr: logLine,
      setStatus: () => {},
      preRun: [() => {
        ENV.SKYFANG_BUILD_KEY = sizes.build;  // generated content kept from an earlier visit is used only by the same build
        FS.mount(IDBFS, {}, home);
        Module.addRunDependency("storage");
        FS.syncfs(true, (err) => {
          if (err) console.error("skyfang: the browser's storage could not be read; starting on defaults: " + err);
          window.skyfangDevice.beforeRun(args);
          Module.removeRunDependency("storage");
        });
      }],
      onRuntimeInitialized: () => { cover.style.display = "none"; canvas.focus(); },
      onGameReady: () => window.skyfangDevice.started(),
      // The world dump as an object, for tests driving the page.
      dump: () => { const t = UTF8ToString(Module._skyfang_dump()); return t ? JSON.parse(t) : null; },
      sfPersist: persist,
      onRunEnded: (code) => { window.skyfangExitCode = code; },
      onAbort: (what) => { cover.style.display = ""; say("Skyfang stopped: " + what); },
    };
    const script = document.createElement("script");
    script.src = file("game.js");
    script.onload = () => progress(sizes["game.js"]);
    document.body.appendChild(script);
  };
  start().catch((err) => { say("Skyfang could not load: " + err.message); console.error("skyfang: " + err.message); });
})();
