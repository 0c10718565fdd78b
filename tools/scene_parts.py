"""Pieces every generated mission scene has, shared by the scene generators: the sun and sky, the
sea, a terrain, the player helicopter with the HUD, referee and panels, and writing (or checking)
the scene files."""
import json
import os
import sys

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
SCENES = os.path.join(DATA, "scenes")


def campaign_levels():
    """The campaign's levels in play order, as the game reads them (data/campaign.json)."""
    with open(os.path.join(DATA, "campaign.json")) as f:
        return json.load(f)["levels"]


def sun(euler, intensity, color):
    return {"name": "Sun", "euler": euler,
            "components": [{"type": "Light", "fields": {"type": "directional", "intensity": intensity, "color": color}}]}


def environment(**fields):
    return {"name": "Environment", "components": [{"type": "Environment", "fields": fields}]}


def terrain(name, corner, **fields):
    """A terrain placed by its corner."""
    return {"name": name, "tag": "Terrain", "layer": "Terrain", "position": corner,
            "components": [{"type": "Terrain", "fields": fields}, {"type": "TerrainCollider"}]}


def sea(size=6000, **fields):
    return {"name": "Sea", "tag": "water", "layer": "Water",
            "components": [{"type": "Water", "fields": dict(size=size, **fields)},
                           {"type": "BoxCollider", "fields": {"size": [size, 2, size], "center": [0, -1.2, 0]}}]}


def player(pos, yaw=0):
    """The player helicopter, wired to the mission's touch controls and panels."""
    return {"template": "player_helicopter", "name": "Player", "position": pos, "euler": [0, yaw, 0],
            "set": {".": {"PlayerControl": {
                "guibuttons": "@Mission/_Touch Controller", "healthbar": "@UI Root/Health Bar",
                "subcontrolss": "@Mission/Climb Button", "pausebutton": "@GUI/pause",
                "touchcontrrrl": "@Mission/_Touch Controller", "levlfailed": "@UI Root/Failed Panel",
                "HealthText": "@UI Root/Health Bar/Value", "HealthImage": "@UI Root/Health Bar/Fill"}}}}


def rigs():
    """The HUD, the mission's referee and its panels."""
    return [{"template": "hud_rig", "name": "GUI"},
            {"template": "mission_rig", "name": "Mission",
             "set": {"GameController": {"TvGamePlayManager": {"AllGui": "@UI Root"}}}},
            {"template": "mission_ui", "name": "UI Root"}]


def write_or_check(path, text, check, tool):
    """Writes `text` to `path`; with `check`, writes nothing and says whether the file holds it
    already (a line naming the file when it does not)."""
    if not check:
        with open(path, "w") as f:
            f.write(text)
        return True
    try:
        with open(path) as f:
            same = f.read() == text
    except OSError:
        same = False
    if not same:
        print(f"{os.path.relpath(path)}: differs from {tool}; run it and commit the result", file=sys.stderr)
    return same


def write_scenes(scenes, render, tool, argv):
    """Writes each (name, objects) of `scenes` as data/scenes/<name>.json in the text `render` makes
    of it; with --check in argv, writes nothing and fails on any scene file that differs."""
    check = "--check" in argv
    ok = True
    levels = [l["scene"] for l in campaign_levels()]
    for name, objects in scenes:
        if name not in levels:  # a scene nothing would load
            print(f"{tool}: {name}: not a level of data/campaign.json", file=sys.stderr)
            ok = False
        ok = write_or_check(os.path.join(SCENES, name + ".json"), render(objects) + "\n", check, tool) and ok
    return 0 if ok else 1
