#!/usr/bin/env python3
"""Writes the five air and night missions: data/scenes/DarkOcean.json, "Sea 1.json", "Desert 1.json",
"Sea 2.json" and "DarkOcean 1.json". Deterministic; run it after changing a layout here:

    python3 tools/air_scenes.py
    python3 tools/air_scenes.py --check   # exit 1 when a committed scene differs from this

Every flying enemy starts between 70 and 110 units up (the player flies 40..110) and within
900 units of the player's start; ground and sea enemies stand on the islands and the sea."""
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scene_parts  # noqa: E402
from scene_parts import environment, player, rigs, sea, sun, write_scenes  # noqa: E402


# --- pieces every mission has -------------------------------------------------------------------

def mission_rig(player_at, yaw):
    """The player helicopter, the HUD, the mission's referee and panels."""
    return [player(player_at, yaw)] + rigs()


def sky(sun_euler, sun_intensity, sun_color, **env):
    """The sun (or the moon) and the sky, fog and ambient light."""
    return [sun(sun_euler, sun_intensity, sun_color), environment(**env)]


def terrain(name, centre, size, **fields):
    """A terrain whose middle is at `centre` (a terrain is placed by its corner)."""
    return scene_parts.terrain(name, [centre[0] - size / 2, 0, centre[1] - size / 2],
                               **dict({"size": size, "resolution": 129}, **fields))


def placed(template, name, at, yaw=0, **more):
    o = {"template": template, "name": name, "position": at, "euler": [0, yaw, 0]}
    o.update(more)
    return o


def snapped(template, name, at, yaw=0, scale=None):
    """A prop set down on whatever terrain is below it."""
    o = placed(template, name, at, yaw, components=[{"type": "GroundSnap", "fields": {"offset": 0, "minHeight": -100}}])
    if scale:
        o["scale"] = [scale, scale, scale]
    return o


def box(name, at, size, material, yaw=0, children=None):
    o = {"name": name, "position": at, "euler": [0, yaw, 0], "scale": size,
         "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": material}}]}
    if children:
        o["children"] = children
    return o


def mesh(name, mesh_name, at, size, material, euler=(0, 0, 0)):
    return {"name": name, "position": at, "euler": list(euler), "scale": size,
            "components": [{"type": "MeshRenderer", "fields": {"mesh": mesh_name, "material": material}}]}


def lamp(name, at, color, rng, intensity=1.6):
    return {"name": name, "position": at, "components": [{"type": "Light", "fields": {
        "type": "point", "color": color, "range": rng, "intensity": intensity}}]}


def face(frm, to):
    """The yaw (degrees) that turns an object at `frm` toward `to`, both (x, z)."""
    return round(math.degrees(math.atan2(to[0] - frm[0], to[1] - frm[1])) % 360, 1)


# --- enemies --------------------------------------------------------------------------------------

def gunship(name, at, toward, template="enemy_helicopter"):
    return placed(template, name, at, face((at[0], at[2]), toward))


def jet(name, at, toward, template="enemy_jet"):
    return placed(template, name, at, face((at[0], at[2]), toward))


def patrol_flight(name, points, template="enemy_helicopter_patrol", start=0):
    """A route of waypoints (x, y, z) and a patrol helicopter at waypoint `start`, heading to the next."""
    route = {"name": name + " Route", "components": [{"type": "PatrolRoute", "fields": {
        "patrolPoints": ["@%s Route/P%d" % (name, i) for i in range(len(points))]}}],
        "children": [{"name": "P%d" % i, "position": list(p), "components": [{"type": "PatrolPoint"}]}
                     for i, p in enumerate(points)]}
    a, b = points[start], points[(start + 1) % len(points)]
    heli = placed(template, name, list(a), face((a[0], a[2]), (b[0], b[2])),
                  set={"Helicopter": {"HelicopterBehaviour": {"patrolRoute": "@" + route["name"]}}})
    return [route, heli]


def reserve(order, objs):
    """Marks enemies as the scene's reserve: they take part when the difficulty brings at least
    `order` reinforcements (data/difficulty.json), and are gone before they are counted otherwise."""
    for o in objs:
        if o.get("template"):
            o.setdefault("components", []).append({"type": "Reinforcement", "fields": {"order": order}})
    return objs


def ring(centre, radius, height, n, phase=0.0):
    return [(round(centre[0] + radius * math.sin(phase + 2 * math.pi * i / n), 1), height,
             round(centre[1] + radius * math.cos(phase + 2 * math.pi * i / n), 1)) for i in range(n)]


def road_loop(name, points, y):
    return {"name": name, "components": [{"type": "PatrolRoute", "fields": {
        "patrolPoints": ["@%s/P%d" % (name, i) for i in range(len(points))]}}],
        "children": [{"name": "P%d" % i, "position": [p[0], y, p[1]], "components": [{"type": "PatrolPoint"}]}
                     for i, p in enumerate(points)]}


# --- the friendly base of the night ocean ---------------------------------------------------------

WARM_WINDOWS = {"base": "windows", "emissive": [0.85, 0.7, 0.4, 1], "tiling": [3, 2]}
LAMP_GLASS = {"base": "white_paint", "emissive": [1, 0.9, 0.65, 1], "unlit": True}
BRIGHT_WINDOWS = {"base": "windows", "emissive": [1, 0.82, 0.45, 1], "tiling": [4, 1]}
PAD_PAINT = {"base": "white_paint", "emissive": [0.35, 0.35, 0.3, 1]}


def structure(o, size, aim, smoke_at):
    """Makes `o` one of the base's buildings: a collider that enemy rounds strike (`size` from its
    foot up), the point raiders aim at and where its smoke and fire rise."""
    path = "Friendly Base/" + o["name"]
    o.setdefault("components", []).extend([
        {"type": "BoxCollider", "fields": {"size": size, "center": [0, size[1] / 2, 0]}},
        {"type": "BaseStructure", "fields": {"aim": "@%s/Aim" % path, "effectOffset": [0, smoke_at, 0]}}])
    o.setdefault("children", []).append({"name": "Aim", "position": [0, aim, 0]})
    return o


def friendly_base(y):
    """An island air base at night: hangars with lit doors, two pads ringed by lights, a control
    tower with a beacon, barracks with lit windows and floodlights on masts. The hangars, the tower
    and the barracks are what raiders hit: one pool of health for the whole base."""
    kids = []
    for i, (x, z, yaw) in enumerate([(-60, 40, 90), (-60, 0, 90), (-60, -40, 90)]):
        hangar = placed("model_hangar", "Hangar %d" % (i + 1), [x, y, z], yaw,
                        children=[box("Door Light", [0, 6.6, 15.3], [9, 0.5, 0.3], LAMP_GLASS)])
        kids.append(structure(hangar, [16, 7.5, 30], 4, 8))
    for i, (x, z) in enumerate([(10, 30), (10, -25)]):
        pad = "Pad %d" % (i + 1)
        kids.append(mesh(pad, "cylinder", [x, y + 0.1, z], [22, 0.2, 22], "concrete"))
        kids.append(box(pad + " H", [x, y + 0.25, z], [2, 0.05, 9], PAD_PAINT))
        kids.append(box(pad + " Bar", [x, y + 0.25, z], [6, 0.05, 1.6], PAD_PAINT))
        for k, (lx, _, lz) in enumerate(ring((x, z), 11.5, 0, 8)):
            kids.append(mesh(pad + " Light %d" % k, "sphere_low", [lx, y + 0.5, lz], [0.7, 0.7, 0.7],
                             "light_green" if k % 2 == 0 else "light_red"))
    tower = placed("model_tower", "Control Tower", [45, y, 5], 270, children=[
        box("Windows", [0, 13, 0], [5.2, 1.6, 5.2], WARM_WINDOWS),
        mesh("Beacon", "sphere_low", [0, 15.2, 0], [1, 1, 1], "light_red")])
    kids.append(structure(tower, [5.6, 15, 5.6], 12.5, 15))
    for i, (x, z) in enumerate([(40, 50), (40, -45), (-20, -75)]):
        barracks = {"name": "Barracks %d" % (i + 1), "position": [x, y, z], "euler": [0, 90 if i < 2 else 0, 0],
                    "children": [box("Block", [0, 3, 0], [18, 6, 8], WARM_WINDOWS),
                                 box("Roof", [0, 6.2, 0], [19, 0.4, 9], "metal_dark")]}
        kids.append(structure(barracks, [18, 6.4, 8], 3, 7))
    # A runway strip with edge lights along the base's west side.
    kids.append(box("Runway", [-20, y + 0.08, 0], [14, 0.15, 170], "concrete"))
    for k in range(9):
        z = -80 + k * 20
        kids.append(mesh("Runway Light L%d" % k, "sphere_low", [-27.5, y + 0.4, z], [0.6, 0.6, 0.6], "light_green"))
        kids.append(mesh("Runway Light R%d" % k, "sphere_low", [-12.5, y + 0.4, z], [0.6, 0.6, 0.6], "light_green"))
    for i, (x, z) in enumerate([(-35, 70), (25, 0), (-35, -70), (60, 40)]):
        kids.append(mesh("Mast %d" % (i + 1), "cylinder_low", [x, y + 6, z], [0.4, 12, 0.4], "metal_dark"))
        kids.append(mesh("Mast %d Lamp" % (i + 1), "sphere_low", [x, y + 12.3, z], [1.4, 0.8, 1.4], LAMP_GLASS))
        kids.append(lamp("Floodlight %d" % (i + 1), [x, y + 14, z], [1, 0.82, 0.55], 70, 2.2))
    kids.append(lamp("Pad Glow", [10, y + 6, 3], [0.5, 1, 0.6], 45, 1.2))
    kids.append(lamp("Beacon Glow", [45, y + 17, 5], [1, 0.2, 0.15], 30, 1.5))
    return {"name": "Friendly Base", "components": [{"type": "FriendlyBase", "fields": dict(BASE_HEALTH, **{
        "healthBar": "@Base Bar", "healthFill": "@Base Bar/Fill", "healthText": "@Base Bar/Value",
        "label": "@Base Bar/Label", "failedText": "@UI Root/Failed Panel/Body"})}], "children": kids}


# How much the base takes: a pool of health, and each enemy hit's share of it by difficulty.
BASE_HEALTH = {"health": 1000, "rocketDamage": 20, "bulletDamage": 15, "difficultyDamage": [1, 1.15, 1.3]}


def base_bar():
    """The base's health on the HUD: a short bar under the pause and exit buttons, clear of the
    radar, the counters and the helicopter's own bar at the bottom."""
    def text(name, rect, words, size, align, color=None):
        f = {"rect": rect, "anchor": "Top", "text": words, "fontSize": size, "alignment": align}
        if color:
            f["color"] = color
        return {"name": name, "components": [{"type": "UiText", "fields": f}]}
    return {"name": "Base Bar", "components": [{"type": "UiImage", "fields": {
        "rect": [320, 62, 160, 16], "anchor": "Top", "color": [1, 1, 1, 1], "sprite": "healthbar_bg",
        "raycastTarget": False}}],
        "children": [
            {"name": "Fill", "components": [{"type": "UiImage", "fields": {
                "rect": [322, 64, 156, 12], "anchor": "Top", "color": [1, 1, 1, 1], "sprite": "healthbar_fill",
                "raycastTarget": False, "fillMethod": "Horizontal"}}]},
            text("Label", [250, 60, 64, 20], "BASE", 13, "MiddleRight", [0.78, 0.84, 0.9, 1]),
            text("Value", [484, 60, 50, 20], "100", 15, "MiddleLeft")]}


def raider(g):
    """Sends gunship `g` against the base: it makes for the control tower and circles over the
    base, putting its rockets into the buildings on each run."""
    g["set"] = {".": {"HelicopterBehaviourF": {"Target": "@Friendly Base/Control Tower"}}}
    g["components"] = [{"type": "BaseRaider", "fields": {"base": "@Friendly Base"}}]
    return g


# --- the scenes -----------------------------------------------------------------------------------

def dark_ocean():
    """Night over a dark ocean: gunships close in on the player's island base from the open sea."""
    base_y = 3
    objs = sky([14, 165, 0], 0.5, [0.62, 0.7, 0.95],
               skyTop=[0.01, 0.015, 0.05], skyHorizon=[0.1, 0.13, 0.24], skyBottom=[0.03, 0.04, 0.07],
               fogColor=[0.06, 0.08, 0.14], fogStart=150, fogEnd=1300,
               ambientSky=[0.14, 0.17, 0.28], ambientGround=[0.05, 0.05, 0.07], sunSize=2.2)
    objs.append(sea(deepColor=[0.005, 0.02, 0.05], shallowColor=[0.03, 0.07, 0.12], waveHeight=0.5))
    objs.append(terrain("Base Island", (0, 0), 520, shape="island", height=42, seed=17, baseHeight=-14,
                        frequency=3, flatRadius=105, flatHeight=base_y,
                        sandColor=[0.42, 0.4, 0.34], grassColor=[0.2, 0.26, 0.2], rockColor=[0.3, 0.3, 0.32]))
    objs.append(terrain("North Reef", (380, 620), 260, shape="island", height=36, seed=61, baseHeight=-16,
                        frequency=4, grassColor=[0.2, 0.24, 0.2], rockColor=[0.28, 0.28, 0.3]))
    objs.append(friendly_base(base_y))
    objs.append(base_bar())
    objs += mission_rig([0, 60, -40], 0)
    # Waves of gunships from the sea on three sides, three of them raiders that make for the base
    # itself and circle over it, and three patrols round the island.
    toward = (0, 0)
    for i, at in enumerate([[-120, 95, 520], [90, 80, 560], [420, 100, 380], [-430, 90, 330], [260, 75, 640],
                            [-300, 105, 600], [560, 85, -120], [-560, 100, -60]]):
        g = gunship("Gunship %d" % (i + 1), at, toward)
        objs.append(raider(g) if i in (0, 2, 5) else g)
    objs += patrol_flight("Patrol 1", ring((0, 0), 260, 90, 6))
    objs += patrol_flight("Patrol 2", ring((0, 0), 330, 75, 6, phase=math.pi / 6), start=3)
    objs += patrol_flight("Patrol 3", ring((0, 0), 420, 105, 8, phase=math.pi / 8), start=5)
    # The reserve: gunships from the south, where the sea was empty.
    objs += reserve(1, [gunship("Reserve Gunship 1", [240, 90, -560], toward)])
    objs += reserve(2, [gunship("Reserve Gunship 2", [-260, 100, -540], toward)])
    objs += reserve(3, [gunship("Reserve Gunship 3", [0, 85, -700], toward)])
    return objs


def sea_one():
    """Bright open sea: a carrier launches its deck jets when the player comes near, and four jets
    already in the air fly cover."""
    objs = sky([40, -35, 0], 0.95, [1, 0.94, 0.82],
               skyTop=[0.18, 0.4, 0.78], skyHorizon=[0.72, 0.84, 0.93], skyBottom=[0.45, 0.6, 0.7],
               fogColor=[0.72, 0.82, 0.9], fogStart=250, fogEnd=2000,
               ambientSky=[0.42, 0.48, 0.6], ambientGround=[0.34, 0.31, 0.26], sunSize=1)
    objs.append(sea())
    objs.append(terrain("Atoll", (10, 360), 420, shape="island", height=30, seed=23, baseHeight=-14, frequency=4))
    objs.append(terrain("Rock Island", (500, -150), 300, shape="island", height=55, seed=29, baseHeight=-14,
                        frequency=3))
    objs += mission_rig([0, 70, -200], 15)
    objs.append(placed("enemy_carrier", "Carrier", [150, 0, 560], -20))
    for i, at in enumerate([[-350, 105, 450], [420, 108, 250], [-600, 104, 100], [600, 106, 450]]):
        objs.append(jet("Jet %d" % (i + 1), at, (0, -200)))
    # The reserve: jets from behind the start.
    objs += reserve(1, [jet("Reserve Jet 1", [-450, 104, -650], (0, -200))])
    objs += reserve(2, [jet("Reserve Jet 2", [480, 106, -620], (0, -200))])
    objs += reserve(3, [jet("Reserve Jet 3", [0, 100, -900], (0, -200))])
    return objs


def desert_one():
    """A desert canyon in hard afternoon light: six gunships and four patrols over the dunes."""
    objs = sky([50, 20, 0], 1.05, [1, 0.92, 0.78],
               skyTop=[0.25, 0.45, 0.75], skyHorizon=[0.86, 0.82, 0.72], skyBottom=[0.7, 0.62, 0.5],
               fogColor=[0.88, 0.8, 0.66], fogStart=200, fogEnd=1700,
               ambientSky=[0.5, 0.5, 0.55], ambientGround=[0.45, 0.38, 0.28], sunSize=1)
    objs.append(terrain("Canyon Floor", (0, 0), 2400, shape="mountains", height=34, seed=41, baseHeight=0,
                        frequency=3, sandColor=[0.86, 0.74, 0.52], grassColor=[0.78, 0.66, 0.45],
                        rockColor=[0.62, 0.5, 0.38], sandHeight=400, snowHeight=900))
    for name, x, z, seed in [("West Mesa", -720, 300, 43), ("East Mesa", 720, 300, 47), ("North Mesa", 0, 1150, 53)]:
        objs.append(terrain(name, (x, z), 760, shape="island", height=170, seed=seed, baseHeight=-12, frequency=3,
                            sandColor=[0.8, 0.62, 0.42], grassColor=[0.74, 0.56, 0.38], rockColor=[0.6, 0.42, 0.3],
                            sandHeight=20, snowHeight=900, rockSlope=0.5))
    rng = random.Random(7)
    for i in range(10):
        x, z = rng.uniform(-350, 350), rng.uniform(-250, 600)
        objs.append(snapped("model_rock_sand", "Rock %d" % (i + 1), [round(x, 1), 0, round(z, 1)],
                            rng.randrange(360), round(rng.uniform(1, 2.6), 2)))
    for i in range(6):
        x, z = rng.uniform(-300, 300), rng.uniform(-200, 500)
        objs.append(snapped("model_bush_dry", "Scrub %d" % (i + 1), [round(x, 1), 0, round(z, 1)], rng.randrange(360)))
    for i, (x, z) in enumerate([(-140, 60), (-128, 74), (-152, 80)]):
        objs.append(snapped("model_palm", "Oasis Palm %d" % (i + 1), [x, 0, z], 40 * i))
    objs += mission_rig([0, 70, -200], 0)
    toward = (0, -200)
    for i, at in enumerate([[140, 100, 320], [-160, 95, 420], [330, 85, 520], [-340, 105, 260], [20, 90, 660],
                            [360, 100, 100]]):
        objs.append(gunship("Gunship %d" % (i + 1), at, toward, "enemy_helicopter_desert"))
    objs += patrol_flight("Patrol 1", [(-200, 95, 150), (200, 95, 150), (200, 95, 450), (-200, 95, 450)],
                          "enemy_helicopter_patrol_desert")
    objs += patrol_flight("Patrol 2", [(230, 80, 0), (380, 80, 250), (230, 80, 500), (50, 80, 250)],
                          "enemy_helicopter_patrol_desert", start=2)
    objs += patrol_flight("Patrol 3", ring((-250, 350), 150, 105, 5), "enemy_helicopter_patrol_desert", start=1)
    objs += patrol_flight("Patrol 4", [(-380, 75, -250), (-150, 75, -350), (-150, 75, 0), (-380, 75, 50)],
                          "enemy_helicopter_patrol_desert", start=3)
    # The reserve: gunships up the canyon behind the start.
    objs += reserve(1, [gunship("Reserve Gunship 1", [280, 90, -600], toward, "enemy_helicopter_desert")])
    objs += reserve(2, [gunship("Reserve Gunship 2", [-300, 95, -580], toward, "enemy_helicopter_desert")])
    objs += reserve(3, [gunship("Reserve Gunship 3", [0, 100, -750], toward, "enemy_helicopter_desert")])
    return objs


def sea_two():
    """Twin islands: a garrison (tanks, a truck loop, soldiers), a gun battery, gunboats in the
    strait, gunships and jets overhead. The ground targets are few enough that the hard
    mission's 200 rockets, with the gun, are enough."""
    objs = sky([35, 60, 0], 0.95, [1, 0.93, 0.8],
               skyTop=[0.2, 0.42, 0.74], skyHorizon=[0.74, 0.84, 0.9], skyBottom=[0.46, 0.6, 0.68],
               fogColor=[0.74, 0.83, 0.9], fogStart=220, fogEnd=1900,
               ambientSky=[0.42, 0.48, 0.58], ambientGround=[0.34, 0.32, 0.26], sunSize=1)
    objs.append(sea(deepColor=[0.03, 0.18, 0.3], shallowColor=[0.1, 0.45, 0.5]))
    ground = 4
    objs.append(terrain("Twin Island A", (-160, 220), 360, shape="island", height=24, seed=71, baseHeight=-14,
                        frequency=3, flatRadius=95, flatHeight=ground))
    objs.append(terrain("Twin Island B", (210, 300), 320, shape="island", height=40, seed=73, baseHeight=-14,
                        frequency=3, flatRadius=60, flatHeight=ground))
    objs += mission_rig([0, 70, -220], 0)
    # Island A: a truck loop round the flat, two tanks and soldiers.
    objs.append(road_loop("Island Road", [(-200, 180), (-120, 180), (-120, 260), (-200, 260)], ground))
    for i, (x, z, yaw) in enumerate([(-200, 200, 0), (-140, 180, 90)]):
        objs.append(placed("enemy_truck", "Truck %d" % (i + 1), [x, ground, z], yaw,
                           set={".": {"TruckBehaviours": {"patrolRoute": "@Island Road", "moveSpeed": 7}}}))
    for i, (x, z, yaw) in enumerate([(-170, 230, 180), (-150, 205, 200)]):
        objs.append(placed("enemy_tank", "Tank %d" % (i + 1), [x, ground, z], yaw))
    for i, (x, z) in enumerate([(-175, 195), (-168, 200), (-180, 205)]):
        objs.append(placed("enemy_soldier", "Soldier %d" % (i + 1), [x, ground, z], 180))
    # Island B: a gun battery.
    for i, (x, z) in enumerate([(195, 290), (225, 310)]):
        objs.append(placed("enemy_aa_gun", "AA Gun %d" % (i + 1), [x, ground, z], 180))
    rng = random.Random(11)
    for isle, (cx, cz), inner, outer in [("A", (-160, 220), 105, 150), ("B", (210, 300), 75, 130)]:
        for i in range(9):
            a, r = rng.uniform(0, 2 * math.pi), rng.uniform(inner, outer)
            kind = ["model_palm", "model_palm_tall", "model_bush", "model_rock"][i % 4]
            objs.append(snapped(kind, "Island %s %s %d" % (isle, kind[6:], i + 1),
                                [round(cx + r * math.sin(a), 1), 0, round(cz + r * math.cos(a), 1)], rng.randrange(360)))
    objs.append(snapped("model_building_house", "Barracks", [-215, 0, 150], 20))
    objs.append(snapped("model_building_house", "Depot", [-105, 0, 155], 300))
    objs.append(snapped("model_tower", "Watchtower", [160, 0, 250], 0))
    # The strait between them: two gunboats on a loop.
    objs.append(road_loop("Boat Patrol", [(-20, 80), (80, 140), (40, 300), (-40, 420), (-80, 240)], 0.2))
    for i, (x, z, yaw) in enumerate([(-20, 80, 60), (40, 300, 200)]):
        objs.append(placed("enemy_gunboat", "Gunboat %d" % (i + 1), [x, 0.2, z], yaw,
                           set={".": {"PatrolMoveController": {"patrolRoute": "@Boat Patrol"}}}))
    # Overhead: a gunship pair, a patrol over the islands and two jets.
    toward = (0, -220)
    for i, at in enumerate([[-60, 95, 380], [150, 85, 460]]):
        objs.append(gunship("Gunship %d" % (i + 1), at, toward))
    objs += patrol_flight("Patrol 1", [(-260, 100, 120), (260, 100, 160), (260, 100, 420), (-260, 100, 420)])
    objs.append(jet("Jet 1", [-420, 106, 520], toward))
    objs.append(jet("Jet 2", [430, 104, 540], toward))
    # The reserve: a gunboat in the strait, a gunship and a jet from the south.
    objs += reserve(1, [placed("enemy_gunboat", "Reserve Gunboat", [80, 0.2, 140], 330,
                               set={".": {"PatrolMoveController": {"patrolRoute": "@Boat Patrol"}}})])
    objs += reserve(2, [gunship("Reserve Gunship", [260, 90, -560], toward)])
    objs += reserve(3, [jet("Reserve Jet", [-400, 105, -700], toward)])
    return objs


def dark_ocean_one():
    """Night over a fortress island: gunships, patrols and jets hold the sky, two AA guns the walls."""
    fort_y = 6
    objs = sky([8, 205, 0], 0.45, [0.6, 0.68, 0.95],
               skyTop=[0.01, 0.01, 0.04], skyHorizon=[0.09, 0.1, 0.2], skyBottom=[0.02, 0.03, 0.06],
               fogColor=[0.05, 0.06, 0.12], fogStart=140, fogEnd=1250,
               ambientSky=[0.13, 0.15, 0.26], ambientGround=[0.05, 0.05, 0.07], sunSize=2.4)
    objs.append(sea(deepColor=[0.005, 0.015, 0.04], shallowColor=[0.03, 0.06, 0.1], waveHeight=0.6))
    objs.append(terrain("Fortress Island", (30, 330), 380, shape="island", height=45, seed=51, baseHeight=-14,
                        frequency=3, flatRadius=70, flatHeight=fort_y,
                        grassColor=[0.18, 0.22, 0.18], rockColor=[0.3, 0.3, 0.33]))
    # The fortress: walls, a keep with a red beacon and fires in braziers.
    fort = []
    for i, (x, z, w, d) in enumerate([(0, 55, 110, 3), (0, -55, 110, 3), (55, 0, 3, 110), (-55, 0, 3, 110)]):
        fort.append(box("Wall %d" % (i + 1), [x, 5, z], [w, 10, d], "concrete"))
    for k in range(7):  # lamps along the top of each wall
        t = -45 + 15 * k
        for side, (x, z) in enumerate([(t, 55), (t, -55), (55, t), (-55, t)]):
            fort.append(mesh("Wall Lamp %d-%d" % (side + 1, k), "sphere_low", [x, 10.8, z], [1.5, 1.5, 1.5], LAMP_GLASS))
    fort.append(box("Keep", [0, 9, 0], [22, 18, 22], "concrete"))
    fort.append(box("Keep Windows", [0, 12, 0], [22.4, 3, 22.4], BRIGHT_WINDOWS))
    fort.append(box("Gate", [0, 4, -55], [14, 8, 3.4], "metal_dark"))
    fort.append(box("Keep Roof", [0, 18.3, 0], [23, 0.6, 23], "metal_dark"))
    fort.append(mesh("Keep Beacon", "sphere_low", [0, 20, 0], [1.2, 1.2, 1.2], "light_red"))
    fort.append(lamp("Keep Light", [0, 24, 0], [1, 0.3, 0.2], 60, 1.8))
    for i, (x, z) in enumerate([(50, 50), (-50, 50), (50, -50), (-50, -50)]):
        fort.append(mesh("Tower %d" % (i + 1), "cylinder_low", [x, 8, z], [8, 16, 8], "concrete"))
        fort.append(mesh("Tower %d Lamp" % (i + 1), "sphere_low", [x, 16.6, z], [1.6, 1, 1.6], LAMP_GLASS))
        fort.append(lamp("Tower %d Light" % (i + 1), [x, 19, z], [1, 0.75, 0.45], 80, 2.4))
    objs.append({"name": "Fortress", "position": [30, fort_y, 330], "children": fort})
    objs += mission_rig([0, 65, -180], 0)
    for i, (x, z) in enumerate([(10, 300), (50, 360)]):
        objs.append(placed("enemy_aa_gun", "AA Gun %d" % (i + 1), [x, fort_y + 0.2, z], 180))
    toward = (0, -180)
    for i, at in enumerate([[-160, 90, 260], [170, 100, 220], [-320, 80, 480], [360, 95, 460], [-80, 105, 640]]):
        objs.append(gunship("Gunship %d" % (i + 1), at, toward))
    objs += patrol_flight("Patrol 1", ring((30, 330), 220, 100, 6))
    objs += patrol_flight("Patrol 2", ring((30, 330), 300, 80, 6, phase=math.pi / 6), start=3)
    for i, at in enumerate([[-420, 108, 560], [460, 105, 540], [0, 104, 700]]):
        objs.append(jet("Jet %d" % (i + 1), at, toward))
    # The reserve: gunships and a jet from the open sea behind the start.
    objs += reserve(1, [gunship("Reserve Gunship 1", [250, 95, -560], toward)])
    objs += reserve(2, [jet("Reserve Jet", [-450, 104, -650], toward)])
    objs += reserve(3, [gunship("Reserve Gunship 2", [-240, 85, -600], toward)])
    return objs


def check_flyers(name, objs):
    """Every flying enemy starts in the band and near enough to wake and find the player."""
    player = next(o["position"] for o in objs if o.get("name") == "Player")
    for o in objs:
        t = o.get("template", "")
        if t.startswith("enemy_helicopter") or t == "enemy_jet":
            p = o["position"]
            d = math.dist((p[0], p[2]), (player[0], player[2]))
            assert 70 <= p[1] <= 110 and d <= 900, "%s: %s at %s, %.0f from the player" % (name, o["name"], p, d)


def main(argv):
    scenes = []
    for name, build in [("DarkOcean", dark_ocean), ("Sea 1", sea_one), ("Desert 1", desert_one),
                        ("Sea 2", sea_two), ("DarkOcean 1", dark_ocean_one)]:
        objs = build()
        check_flyers(name, objs)
        scenes.append((name, {"objects": objs}))
    return write_scenes(scenes, lambda v: json.dumps(v, indent=1), "tools/air_scenes.py", argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
