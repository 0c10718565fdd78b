#!/usr/bin/env python3
"""The mix as a player hears it, measured from the game's own output: headless runs write what the
loopback mixer made (SKYFANG_RECORD_MIX, at SKYFANG_MIX_RATE Hz) and this prints its levels.

    tools/mix_levels.py [--binary build/skyfang] [--rate 44100] [--keep DIR] [--check]

Runs: the main menu for 10 s; mission 1 flown by the autopilot for 60 s (seed 7), as set and
again with the music off and with the effects off. Levels are RMS in dBFS over both channels:
  menu      the menu from 2 s (the start-up scene's load left out)
  flight    the median 1-s window of the mission from 4 s: flying, mostly between fights
  combat    the loudest fifth of the 1-s windows, their power averaged
  music     the mission with the effects off: the music alone
  no music  the mission with the music off: how much the music adds to the mix
  peak      the highest sample, dBFS; clipped counts samples at full scale (|s| >= 32767)
  >16 kHz   the share of the mission's energy above 16 kHz, dB, and its strongest line
--check exits 1 unless menu and flight are within 3 dB, nothing clipped and nothing above 16 kHz
stands out (below -60 dB).
"""
import argparse
import array
import cmath
import json
import math
import os
import subprocess
import sys
import tempfile
import wave

from private_home import private_env

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def record(binary, args, wav, rate, home, settings=None):
    env = private_env(home, SKYFANG_RECORD_MIX=wav, SKYFANG_MIX_RATE=str(rate), ALSOFT_DRIVERS="null")
    cmd = [binary, "--headless", "--seed", "7", "--log-level", "error"] + args
    if settings is not None:
        path = os.path.join(home, "settings-%d.json" % abs(hash(json.dumps(settings))))
        with open(path, "w") as f:
            json.dump(settings, f)
        cmd += ["--settings", path]
    r = subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        sys.exit("mix_levels: %s exited %d: %s" % (" ".join(cmd), r.returncode, r.stderr.strip()[-300:]))
    with wave.open(wav) as w:
        assert w.getnchannels() == 2 and w.getsampwidth() == 2
        data = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder != "little":
        data.byteswap()
    return data


def db(power):
    return 10 * math.log10(power) if power > 0 else -120.0


def power(s, rate, t0, t1):
    a, b = int(t0 * rate) * 2, min(int(t1 * rate) * 2, len(s))
    return sum(x * x for x in s[a:b]) / max(1, b - a) / 32768.0 ** 2


def windows(s, rate, t0):
    out, t = [], t0
    while (t + 1) * rate * 2 <= len(s):
        out.append(power(s, rate, t, t + 1))
        t += 1
    return out


def fft(x):
    n = len(x)
    if n == 1:
        return x
    even, odd = fft(x[0::2]), fft(x[1::2])
    tw = [cmath.exp(-2j * math.pi * k / n) * odd[k] for k in range(n // 2)]
    return [even[k] + tw[k] for k in range(n // 2)] + [even[k] - tw[k] for k in range(n // 2)]


def high_band(s, rate, t0, cut=16000.0, n=4096, count=60):
    """Share of the energy above `cut` (dB) over `count` Hann windows of the left and right mean,
    and the frequency of the strongest bin above it."""
    frames = len(s) // 2
    start = int(t0 * rate)
    step = max(n, (frames - start - n) // count)
    hann = [0.5 - 0.5 * math.cos(2 * math.pi * i / n) for i in range(n)]
    spec = [0.0] * (n // 2)
    for a in range(start, frames - n, step):
        x = [(s[2 * (a + i)] + s[2 * (a + i) + 1]) * 0.5 * hann[i] for i in range(n)]
        for k, v in enumerate(fft(x)[: n // 2]):
            spec[k] += abs(v) ** 2
    lo = int(cut * n / rate)
    total, high = sum(spec[1:]), sum(spec[lo:])
    peak = max(range(lo, n // 2), key=lambda k: spec[k]) if lo < n // 2 else 0
    return db(high / total) if total > 0 else -120.0, peak * rate / n, db(spec[peak] / total) if total > 0 else -120.0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "skyfang"))
    ap.add_argument("--rate", type=int, default=44100)
    ap.add_argument("--keep", help="keep the recordings in this folder")
    ap.add_argument("--check", action="store_true")
    a = ap.parse_args()
    rate = a.rate
    with tempfile.TemporaryDirectory() as home:
        out = a.keep or home
        os.makedirs(out, exist_ok=True)
        mission = ["--mission", "1", "--bot", "--seconds", "60"]
        menu = record(a.binary, ["--seconds", "10"], os.path.join(out, "menu.wav"), rate, home)
        full = record(a.binary, mission, os.path.join(out, "mission1.wav"), rate, home)
        music = record(a.binary, mission, os.path.join(out, "mission1-music.wav"), rate, home,
                       {"musicVolume": 100, "effectsVolume": 0})
        nomusic = record(a.binary, mission, os.path.join(out, "mission1-nomusic.wav"), rate, home,
                         {"musicVolume": 0, "effectsVolume": 100})

    menu_db = db(power(menu, rate, 2, 10))
    w = sorted(windows(full, rate, 4))
    flight_db = db(w[len(w) // 2])
    loud = w[-max(1, len(w) // 5):]
    combat_db = db(sum(loud) / len(loud))
    whole = power(full, rate, 4, 60)
    music_db = db(power(music, rate, 4, 60))
    nomusic_db = db(power(nomusic, rate, 4, 60))
    peak = max(max(full), -min(full), max(menu), -min(menu))
    clipped = sum(1 for x in full if abs(x) >= 32767) + sum(1 for x in menu if abs(x) >= 32767)
    share, line_hz, line_db = high_band(full, rate, 4)
    mshare, mline_hz, mline_db = high_band(menu, rate, 2, count=20)

    print("mix levels (RMS dBFS, %d Hz, mission 1 autopilot 60 s, menu 10 s, seed 7)" % rate)
    print("  menu                 %6.1f dB" % menu_db)
    print("  flight (median 1 s)  %6.1f dB   menu - flight %+.1f dB" % (flight_db, menu_db - flight_db))
    print("  combat (loudest 1/5) %6.1f dB" % combat_db)
    print("  mission as a whole   %6.1f dB" % db(whole))
    print("  music alone          %6.1f dB" % music_db)
    print("  music off            %6.1f dB   (the music adds %.1f dB)" % (nomusic_db, db(whole) - nomusic_db))
    print("  peak                 %6.1f dBFS, clipped samples %d" % (db(peak * peak / 32768.0 ** 2), clipped))
    print("  >16 kHz, mission     %6.1f dB of the energy, strongest line %.0f Hz at %.1f dB" % (share, line_hz, line_db))
    print("  >16 kHz, menu        %6.1f dB of the energy, strongest line %.0f Hz at %.1f dB" % (mshare, mline_hz, mline_db))
    if a.check:
        ok = abs(menu_db - flight_db) <= 3 and clipped == 0 and line_db < -60 and mline_db < -60
        print("check:", "met" if ok else "MISSED")
        return 0 if ok else 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
