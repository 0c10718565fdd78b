#!/usr/bin/env python3
"""The include graph between the code's parts (the game's subsystems, the engine's libraries, the
backends): prints its edges and cycles, and with --check fails on an include that runs against the
parts' order (a back-edge), on game code that includes anything but src/platform and src/game, and on
an include path with '..' in it (which walks round the include roots the build gives each part).

  tools/include_graph.py            edges between parts, with counts, and the cycles
  tools/include_graph.py --check    exit 1 with one line per fault
"""
import argparse
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The parts, lowest first: a part may include its own files and those of parts before it, never
# one after it. The game's subsystems are in the order their CMake libraries link (src/game/CMakeLists.txt).
ORDER = [
    "platform",
    "engine",
    "content",
    "content/sound",
    "engine/io",
    "engine/render",
    "backends/bullet",
    "backends/sdl_gl",
    "backends/sdl_input",
    "backends/openal",
    "game/settings",
    "game/state",
    "game/damage",
    "game/player",
    "game/ui",
    "game/enemies",
    "game/base",
    "game/content",
    "game/scripted",
    "game/bot",
    "game",
    "app",
]
# Nested parts are matched before their parents.
_BY_LENGTH = sorted(ORDER, key=len, reverse=True)

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".inl", ".in")


def part_of(path):
    """The part a path under src/ (or app/) belongs to; None for anything else."""
    path = path.replace(os.sep, "/")
    if path.startswith("src/"):
        path = path[4:]
    for p in _BY_LENGTH:
        if path == p or path.startswith(p + "/"):
            # A file directly in src/game is the game's root (register.cpp), not a subsystem.
            return p
    return None


def source_files(roots):
    for top in roots:
        base = os.path.join(ROOT, top)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames.sort()
            for f in sorted(filenames):
                if f.endswith(SOURCES):
                    yield os.path.relpath(os.path.join(dirpath, f), ROOT).replace(os.sep, "/")


def scan(roots=("src", "app")):
    """(edges {(from, to): [file:line...]}, faults [str])."""
    edges, faults = {}, []
    for rel in source_files(roots):
        src_part = part_of(rel)
        with open(os.path.join(ROOT, rel), encoding="utf-8", errors="replace") as fh:
            text = fh.read()
        for m in INCLUDE.finditer(text):
            inc = m.group(1)
            line = text.count("\n", 0, m.start()) + 1
            where = f"{rel}:{line}"
            if ".." in inc.split("/"):
                faults.append(f"{where}: include \"{inc}\" climbs out with '..'; name it from its include root")
                continue
            to = part_of(inc)
            if src_part is None or to is None or to == src_part:
                continue
            edges.setdefault((src_part, to), []).append(where)
    return edges, faults


def cycles(edges):
    """Strongly connected components with more than one part (Tarjan)."""
    graph = {}
    for a, b in edges:
        graph.setdefault(a, set()).add(b)
        graph.setdefault(b, set())
    index, low, stack, on, out = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                out.append(sorted(comp))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return out


def declared_uses():
    """{part: set of parts} from the sf_game_part(... USES ...) calls in src/game/CMakeLists.txt, closed over."""
    with open(os.path.join(ROOT, "src/game/CMakeLists.txt"), encoding="utf-8") as fh:
        text = fh.read()
    uses = {}
    for m in re.finditer(r"^sf_game_part\((\w+)(.*?)\)", text, re.M | re.S):
        u = re.search(r"\bUSES\b(.*)", m.group(2), re.S)
        uses["game/" + m.group(1)] = {"game/" + w for w in u.group(1).split()} if u else set()
    changed = True
    while changed:
        changed = False
        for p, deps in uses.items():
            more = set().union(*(uses.get(d, set()) for d in deps)) - deps
            if more:
                deps |= more
                changed = True
    return uses


def check(edges, faults):
    rank = {p: i for i, p in enumerate(ORDER)}
    uses = declared_uses()
    for (a, b), where in sorted(edges.items()):
        if a.startswith("game") and not (b == "platform" or b.startswith("game")):
            faults.append(f"{where[0]}: {a} includes {b}; game code sees only src/platform and src/game")
        elif rank[b] > rank[a]:
            faults.append(f"{where[0]}: {a} includes {b}, which comes after it (a back-edge; "
                          f"{len(where)} include(s)); see ORDER in tools/include_graph.py")
        elif a in uses and b.startswith("game/") and b not in uses[a]:
            faults.append(f"{where[0]}: {a} includes {b}, which its library does not use; add it to "
                          f"USES in src/game/CMakeLists.txt")
    return faults


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="exit 1 on a back-edge, a game include outside its roots or '..'")
    ap.add_argument("--game", action="store_true", help="report only the edges between the game's subsystems")
    args = ap.parse_args()
    edges, faults = scan()
    if args.check:
        faults = check(edges, faults)
        for f in faults:
            print(f)
        if faults:
            print(f"include graph: {len(faults)} fault(s)")
            return 1
        print(f"include graph: {len(edges)} edges between parts, no back-edge, no cycle")
        return 0
    shown = {k: v for k, v in edges.items() if not args.game or (k[0].startswith("game/") and k[1].startswith("game/"))}
    for (a, b), where in sorted(shown.items()):
        print(f"{a} -> {b}  ({len(where)})")
    cyc = cycles(shown)
    print(f"{len(shown)} edges, {len(cyc)} cycle(s)")
    for c in cyc:
        print("cycle: " + ", ".join(c))
    return 0


if __name__ == "__main__":
    sys.exit(main())
