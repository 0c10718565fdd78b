#!/usr/bin/env python3
"""The benchmarks' goals, checked: reads what ./bench measured (Google Benchmark's JSON files and
the game runs' figures) and prints one line per goal, `goal ... met` or `goal ... MISSED`.

    tools/bench_goals.py DIR [--check]

DIR holds bench_<area>.json (--benchmark_out of each suite) and figures.txt (lines "name value" that
./bench writes for the game's own runs). A goal whose figure is missing is MISSED. With --check the
exit code is 1 when any goal is missed. On these shared machines a goal is a ratio of two figures of
the same run wherever a ratio exists (the engine against raw Bullet, a preset against another, what
a crowd adds beside the same scene without it); absolute only where nothing to compare with exists.
"""
import json
import os
import sys


def load(folder):
    runs = {}
    for f in sorted(os.listdir(folder)):
        if f.startswith("bench_") and f.endswith(".json"):
            try:
                with open(os.path.join(folder, f)) as fh:
                    data = json.load(fh)
            except (OSError, ValueError):
                continue
            for b in data.get("benchmarks", []):
                runs[(f[:-5], b.get("run_name", b["name"]))] = b
    figures = {}
    path = os.path.join(folder, "figures.txt")
    if os.path.exists(path):
        for line in open(path):
            parts = line.split()
            if len(parts) == 2:
                try:
                    figures[parts[0]] = float(parts[1])
                except ValueError:
                    pass
    return runs, figures


def bench(runs, suite, name, field):
    """A figure of one benchmark run: its name up to any '/iterations:' or '/min_time:' part."""
    for (s, run_name), b in runs.items():
        base = run_name.split("/iterations:")[0].split("/min_time:")[0].split("/real_time")[0]
        if s == suite and base == name and field in b:
            return float(b[field])
    return None


# (what, how it is got, comparison, limit, unit)
def goals(runs, figures):
    b = lambda *a: bench(runs, *a)  # noqa: E731

    def ratio(x, y):
        return x / y if x is not None and y not in (None, 0) else None

    def diff(x, y):
        return x - y if x is not None and y is not None else None

    out = [
        ("physics: mission-sized world, engine / raw Bullet per step",
         ratio(b("bench_physics", "BM_MissionEngine", "ms/step"), b("bench_physics", "BM_MissionRaw", "ms/step")), "<=", 1.3, "x"),
        ("physics: landing drop, engine / raw Bullet per step",
         ratio(b("bench_physics", "BM_DropLandingEngine", "ms/step"), b("bench_physics", "BM_DropLandingRaw", "ms/step")), "<=", 1.3, "x"),
        ("physics: resting drop, engine / raw Bullet per step",
         ratio(b("bench_physics", "BM_DropRestingEngine", "ms/step"), b("bench_physics", "BM_DropRestingRaw", "ms/step")), "<=", 1.3, "x"),
        ("scale: engine work that 400 armed enemies add to a live mission frame (beside the same mission without them)",
         diff(b("bench_scale", "BM_LiveFrameWithArmedEnemies/400", "engine_ms"),
              b("bench_scale", "BM_LiveFrameWithArmedEnemies/0", "engine_ms")), "<=", 0.3, " ms"),
        ("scale: 200 worldToScreen markers", b("bench_scale", "BM_200WorldToScreenMarkers", "cpu_time"), "<=", 100, " us"),
        ("scale: findObject among 10,000 objects",
         ratio(1e9, b("bench_scale", "BM_FindObjectAmong10000", "items_per_second")), "<=", 100, " ns"),
        ("scale: 50 copies made and 50 destroyed at 30,000 objects",
         b("bench_scale", "BM_50CopiesMadeAnd50DestroyedAt30000", "cpu_time"), "<=", 0.1, " ms"),
        ("scale: unload of a 32,000-object scene", b("bench_scale", "BM_UnloadOf32000ObjectScene", "cpu_time"), "<=", 20, " ms"),
        ("damage: 100 projectiles and 20 explosions, game and physics per frame",
         b("bench_game", "BM_CombatFrame100Bullets20Explosions", "cpu_time"), "<=", 2, " ms"),
        ("ground: 200 enemies engaging, game logic per frame", b("bench_ground", "BM_GroundBattleFrame", "logic_ms"), "<=", 1, " ms"),
        ("render: draw calls of the mission frame", b("bench_render", "BM_MissionFrame", "draw_calls"), "<=", 300, ""),
        ("render: resident memory of the mission frame", b("bench_render", "BM_MissionFrame", "rss_MB"), "<", 120, " MB"),
        ("render: process launch to the first frame", b("bench_render", "BM_ProcessLaunchToFirstFrame", "first_frame_ms"), "<", 250, " ms"),
        ("render: mission frame rate, 800 x 480, two cores", b("bench_render", "BM_MissionFrame", "fps"), ">=", 150, " fps"),
    ]
    for part in ("engine", "GUI", "audio"):
        out.append((f"allocations: {part} per steady frame of a live mission",
                    b("bench_alloc", "BM_LiveMissionAllocationsPerSteadyFrame", part), "==", 0, ""))
    out.append(("presets: low / high frame rate (median of the rounds' ratios)", figures.get("presets_low_over_high"), ">=", 1.5, "x"))
    for name in sorted(figures):
        if name.startswith("scene_fps_"):
            out.append((f"scenes: mission {name[10:]} frame rate, 800 x 480, two cores", figures[name], ">=", 150, " fps"))
        elif name.startswith("scene_rss_"):
            out.append((f"scenes: mission {name[10:]} resident memory", figures[name], "<", 120, " MB"))
        elif name.startswith("scene_headless_"):
            out.append((f"scenes: mission {name[15:]} headless game time / wall time, one core", figures[name], ">=", 100, "x"))
    return out


def main():
    args = [a for a in sys.argv[1:] if a != "--check"]
    if len(args) != 1:
        sys.exit(__doc__)
    runs, figures = load(args[0])
    missed = 0
    ops = {"<=": lambda v, g: v <= g, "<": lambda v, g: v < g, ">=": lambda v, g: v >= g, "==": lambda v, g: v == g}
    for what, value, op, limit, unit in goals(runs, figures):
        if value is None:
            print(f"goal {what} {op} {limit:g}{unit}: no figure, MISSED")
            missed += 1
            continue
        ok = ops[op](value, limit)
        missed += not ok
        print(f"goal {what} {op} {limit:g}{unit}: {value:.3g}{unit} {'met' if ok else 'MISSED'}")
    print(f"goals: {missed} missed")
    return 1 if missed and "--check" in sys.argv[1:] else 0


if __name__ == "__main__":
    sys.exit(main())
