// Phones and tablets: the offline copy, full screen and landscape on the first tap, the motion
// sensor as the game's accelerometer (with on-screen steering where there is none), a card and a
// paused game while the device is held upright, and a picture quality the device can carry.
// loader.js calls beforeRun() once the stored files are read and started() before the first frame.
"use strict";
window.skyfangDevice = (function () {
  const touch = navigator.maxTouchPoints > 0 || "ontouchstart" in window;
  const turn = document.getElementById("turn");
  const toast = document.getElementById("toast");
  let running = false;

  // The offline copy: every file of this build, kept by sw.js (not on file:// pages).
  if ("serviceWorker" in navigator && /^https?:$/.test(location.protocol)) {
    navigator.serviceWorker.register("sw.js").catch((err) => console.warn("skyfang: no offline copy: " + err.message));
  }

  let toastTimer = 0;
  const say = (text) => {
    console.log("skyfang: " + text);
    toast.textContent = text;
    toast.style.opacity = "1";
    clearTimeout(toastTimer);
    toastTimer = setTimeout(() => { toast.style.opacity = "0"; }, 6000);
  };

  // --- the screen: upright shows the card and pauses the game (as a hidden tab does) ---
  let upright = false;
  const checkPosture = () => {
    const now = touch && window.innerHeight > window.innerWidth;
    turn.style.display = now ? "flex" : "none";
    if (now === upright) return;
    upright = now;
    if (running) Module._skyfang_page_focus(now ? 0 : 1);
  };
  window.addEventListener("resize", checkPosture);
  window.addEventListener("orientationchange", checkPosture);
  checkPosture();

  const angle = () => {
    if (screen.orientation && typeof screen.orientation.angle === "number") return screen.orientation.angle;
    return typeof window.orientation === "number" ? window.orientation : 0;
  };

  // --- motion: acceleration including gravity, in the device's axes; the game turns it for the screen ---
  let motionSeen = false, fallback = false, listening = false;
  let lastMotion = null;
  const onMotion = (e) => {
    const a = e.accelerationIncludingGravity;
    if (!a || a.x === null || a.y === null || a.z === null) return;  // no sensor behind the event
    motionSeen = true;
    lastMotion = e;
    if (running) Module._skyfang_motion(a.x, a.y, a.z, angle());
  };
  const steerByFinger = (why) => {
    if (fallback || motionSeen) return;
    fallback = true;
    say(why + ": steer by dragging a finger across the middle of the screen.");
    if (running) Module._skyfang_finger_steering(1);
  };
  const listen = () => {
    if (listening) return;
    listening = true;
    window.addEventListener("devicemotion", onMotion);
    setTimeout(() => { if (!motionSeen) steerByFinger("No motion sensor found"); }, 2500);
  };
  const needsPermission = typeof DeviceMotionEvent !== "undefined" && typeof DeviceMotionEvent.requestPermission === "function";
  const ask = () => DeviceMotionEvent.requestPermission()
    .then((answer) => { if (answer === "granted") listen(); else steerByFinger("Motion not allowed"); });
  let askOnTap = false;
  if (touch) {
    if (typeof DeviceMotionEvent === "undefined") steerByFinger("This browser gives no motion readings");
    else if (!needsPermission) listen();
    else ask().catch(() => { askOnTap = true; });  // a browser that asks only on a tap (Safari)
  }

  // --- the first tap: full screen, landscape, and the motion permission where the browser asks for one ---
  let tapped = false;
  const firstTap = () => {
    if (tapped || !touch) return;
    tapped = true;
    const root = document.documentElement;
    if (root.requestFullscreen && !document.fullscreenElement) {
      root.requestFullscreen({ navigationUI: "hide" })
        .then(() => screen.orientation && screen.orientation.lock ? screen.orientation.lock("landscape") : null)
        .catch(() => {});  // not allowed here (iPhone Safari, an installed app): the page as it is
    }
    if (askOnTap) ask().catch(() => steerByFinger("Motion not allowed"));
  };
  window.addEventListener("touchend", firstTap, { capture: true });

  // --- picture quality: from the device unless the player chose one ---
  const settingsFile = "/home/web_user/.config/skyfang/settings.json";
  const storedQuality = () => {
    try {
      return JSON.parse(new TextDecoder().decode(FS.readFile(settingsFile))).quality || null;
    } catch (e) {
      return null;  // no settings yet, or a file the game itself will report
    }
  };
  // A fixed piece of arithmetic for 20 ms: how much of it the device gets through.
  const cpuProbe = () => {
    const until = performance.now() + 20;
    let n = 0, x = 1;
    while (performance.now() < until) {
      for (let i = 0; i < 2000; i++) x = (x * 1.000001 + 0.5) % 1000;
      n++;
    }
    return x >= 0 ? n : 0;
  };
  const devicePreset = () => {
    const shortSide = Math.min(screen.width, screen.height);
    const memory = navigator.deviceMemory || 4;
    const cpu = cpuProbe();
    let preset = shortSide < 600 ? "low" : "medium";  // a phone, or a tablet
    if (memory <= 2 || cpu < 150) preset = "low";
    else if (shortSide >= 600 && memory >= 8 && cpu >= 600) preset = "high";
    return { preset, why: `short side ${shortSide} px, ${memory} GB, probe ${cpu}` };
  };

  return {
    touch,
    // For tests and for a developer's console on a real phone.
    status: () => ({ running, upright, listening, motionSeen, fallback, angle: angle() }),
    // Before main: the quality flag, and a drawing resolution the device can fill.
    beforeRun(args) {
      if (!touch) return;
      let quality = args.includes("--quality") ? args[args.indexOf("--quality") + 1] : null;
      const stored = storedQuality();
      if (!quality && (stored === null || stored === "high")) {  // "high" is the default, not a choice
        const pick = devicePreset();
        quality = pick.preset;
        args.push("--quality", quality);
        console.log(`skyfang: quality ${quality} for this device (${pick.why})`);
      }
      // Three pixels to the CSS pixel is more than a phone's GPU can fill at 60 fps; the HUD is
      // drawn at the same resolution, still sharper than a 1x screen's.
      const cap = (quality || stored) === "low" ? 1.5 : 2;
      if (window.devicePixelRatio > cap) window.devicePixelRatio = cap;  // a replaceable property
    },
    // The game's input is up and its first frame is still to come: what the page knows goes in now,
    // so a mission opened straight from the address is calibrated on the device's real posture.
    started() {
      running = true;
      if (upright) Module._skyfang_page_focus(0);
      if (fallback) Module._skyfang_finger_steering(1);
      if (lastMotion) onMotion(lastMotion);
    },
  };
})();
