#!/usr/bin/env python3
"""Writes the ground campaign scenes: data/scenes/{Sea,Desert,ArabianCity,Snow,Snow 1}.json.
Deterministic; run it after changing a layout here, and commit what it writes:

    python3 tools/campaign_ground.py           # writes the scenes
    python3 tools/campaign_ground.py --check   # exit 1 when a committed scene differs from this

Every scene: the light and sky of its place, its ground, the player's start 250 south of the
action facing north (+z), the mission rigs, and enemies placed from the enemy_* templates. Ground
enemies stand on flat ground (a terrain's flat disc or the sea) so their routes never cut a hill."""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from menu_scenes import compact  # noqa: E402  (the same one-object-per-line layout)
from scene_parts import environment, player, rigs, sea, sun, terrain, write_scenes  # noqa: E402


def r2(v):
    return [round(x, 2) for x in v]


def place(template, name, pos, yaw=0, set_=None, materials=None, scale=None, snap=None):
    o = {"template": template, "name": name, "position": r2(pos), "euler": [0, round(yaw, 1), 0]}
    if scale:
        o["scale"] = scale
    if materials:
        o["materials"] = materials
    if set_:
        o["set"] = set_
    if snap is not None:  # scene dressing set down on the terrain; `snap` is the lowest it may go
        o["components"] = [{"type": "GroundSnap", "fields": {"offset": 0, "minHeight": snap, "hideBelow": snap}}]
    return o


def reserve(order, objs):
    """Marks enemies as the scene's reserve: they take part when the difficulty brings at least
    `order` reinforcements (data/difficulty.json), and are gone before they are counted otherwise."""
    for o in objs:
        o.setdefault("components", []).append({"type": "Reinforcement", "fields": {"order": order}})
    return objs


def route(name, points, ping_pong=False):
    fields = {"patrolPoints": [f"@{name}/{i}" for i in range(len(points))]}
    if ping_pong:
        fields["pingPong"] = True
    return {"name": name, "components": [{"type": "PatrolRoute", "fields": fields}],
            "children": [{"name": str(i), "position": r2(p), "components": [{"type": "PatrolPoint"}]}
                         for i, p in enumerate(points)]}


def ring(cx, cz, radius, n, y=0.0, start=0.0):
    return [[cx + radius * math.sin(start + 2 * math.pi * k / n), y, cz + radius * math.cos(start + 2 * math.pi * k / n)]
            for k in range(n)]


def heading(a, b):
    """Yaw in degrees from a toward b (0 is +z, 90 is +x)."""
    return math.degrees(math.atan2(b[0] - a[0], b[2] - a[2]))


def convoy(prefix, road_name, road, vehicles, spacing=16, speed=None):
    """Vehicles one behind another driving the road, the first of `vehicles` ((template, name)
    pairs) just short of waypoint 1. Each stands in the second half of its leg, so the waypoint it
    makes for first (the nearest) is the one ahead and none turns back into the column (legs
    longer than twice the spacing keep the gaps)."""
    out = []
    k, back = 1, 3.0  # the waypoint ahead, and how far short of it
    for template, name in vehicles:
        a, b = road[k - 1], road[k]
        length = math.dist([a[0], a[2]], [b[0], b[2]])
        while back > length / 2:  # past the middle: just short of the end of the leg before
            k = (k - 1) % len(road)
            a, b = road[k - 1], road[k]
            length = math.dist([a[0], a[2]], [b[0], b[2]])
            back = 3.0
        t = 1 - back / length
        behaviour = {"patrolRoute": "@" + road_name}
        if speed:
            behaviour["moveSpeed"] = speed
        pos = [a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t]
        out.append(place(template, f"{prefix} {name}", pos, heading(a, b), {".": {"TruckBehaviours": behaviour}}))
        back += spacing
    return out


def squad(prefix, cx, cz, n, y=0.0, spread=9, rng=None, materials=None):
    """Soldiers standing about a point, facing outward."""
    out = []
    for i in range(n):
        a = 2 * math.pi * i / n + (rng.uniform(-0.3, 0.3) if rng else 0)
        r = spread * (0.5 + 0.5 * ((i * 7) % 5) / 4)
        out.append(place("enemy_soldier", f"{prefix} {i + 1}", [cx + r * math.sin(a), y, cz + r * math.cos(a)],
                         math.degrees(a), materials=materials))
    return out


def scatter(template, prefix, n, rng, area, avoid=(), min_gap=0.0, snap=-100.0):
    """n props at random spots in area (x0, z0, x1, z1), kept out of the `avoid` discs (x, z, r)."""
    out = []
    x0, z0, x1, z1 = area
    tries = 0
    while len(out) < n and tries < n * 60:
        tries += 1
        x, z = rng.uniform(x0, x1), rng.uniform(z0, z1)
        if any(math.hypot(x - ax, z - az) < ar for ax, az, ar in avoid):
            continue
        if min_gap and any(math.hypot(x - o["position"][0], z - o["position"][2]) < min_gap for o in out):
            continue
        out.append(place(template, f"{prefix} {len(out) + 1}", [x, 0, z], rng.uniform(0, 360), snap=snap))
    return out


def segment_distance(p, a, b):
    """Distance in x/z from p (x, z) to the segment a-b (points with x, y, z)."""
    ax, az, bx, bz = a[0], a[2], b[0], b[2]
    dx, dz = bx - ax, bz - az
    t = max(0.0, min(1.0, ((p[0] - ax) * dx + (p[1] - az) * dz) / (dx * dx + dz * dz or 1)))
    return math.hypot(p[0] - ax - t * dx, p[1] - az - t * dz)


def grove(template, prefix, cx, cz, n, radius, rng, snap=-100.0):
    out = []
    for i in range(n):
        a, r = rng.uniform(0, 2 * math.pi), radius * math.sqrt(rng.uniform(0.05, 1))
        out.append(place(template, f"{prefix} {i + 1}", [cx + r * math.sin(a), 0, cz + r * math.cos(a)],
                         rng.uniform(0, 360), snap=snap))
    return out


def scene(objects):
    return {"objects": objects}


# --------------------------------------------------------------------------------------------
# Sea: open water, a fortified island to the north, gunboats and warships on patrol around it.
# --------------------------------------------------------------------------------------------
def sea_scene():
    rng = random.Random(1)
    island = dict(resolution=97, shape="island", baseHeight=-14, frequency=3.2, sandHeight=2.5, snowHeight=400,
                  grassColor=[0.34, 0.46, 0.2], sandColor=[0.86, 0.78, 0.58])
    fort = (0, 330)  # the fort island's centre: a flat camp of 90 m on a 560 m island
    objs = [
        sun([40, -35, 0], 0.95, [1, 0.94, 0.82]),
        environment(skyTop=[0.18, 0.4, 0.78], skyHorizon=[0.72, 0.84, 0.93], skyBottom=[0.45, 0.6, 0.7],
                    fogColor=[0.72, 0.82, 0.9], fogStart=220, fogEnd=1900, ambientSky=[0.42, 0.48, 0.6],
                    ambientGround=[0.34, 0.31, 0.26], sunSize=1),
        sea(),
        terrain("Fort Island", [fort[0] - 280, 0, fort[1] - 280], size=560, height=46, seed=4, flatRadius=95,
                flatHeight=3, **island),
        terrain("Island East", [420, 0, -120], size=420, height=45, seed=9, **island),
        terrain("Island West", [-760, 0, -60], size=380, height=38, seed=13, **island),
    ]
    # Dressing: palms round the camp and on the beaches, rocks on the far islands.
    objs += grove("model_palm_tall", "Camp Palm", fort[0], fort[1], 10, 150, rng, snap=1.5)
    objs += grove("model_palm", "East Palm", 630, 90, 8, 120, rng, snap=1.5)
    objs += grove("model_palm", "West Palm", -570, 130, 7, 100, rng, snap=1.5)
    objs += grove("model_rock", "Rock", 0, 330, 6, 240, rng, snap=1.0)
    objs += [place("model_hangar", "Camp Hangar", [fort[0] - 40, 3, fort[1] + 45], 180),
             place("model_tower", "Camp Tower", [fort[0] + 52, 3, fort[1] + 40], 0)]
    objs.append(player([0, 60, -250], 10))
    objs += rigs()

    # On the island: a truck and a tank drive the camp's ring road, soldiers hold the centre, and an
    # AA gun covers the beach.
    camp_road = ring(fort[0], fort[1], 55, 8, y=3)
    objs.append(route("Camp Road", camp_road))
    objs += convoy("Camp", "Camp Road", camp_road, [("enemy_truck", "Truck 1"), ("enemy_tank", "Tank"),
                                                    ("enemy_truck", "Truck 2")], spacing=18, speed=5)
    objs += squad("Camp Soldier", fort[0], fort[1] - 10, 6, y=3, rng=rng)
    objs += [place("enemy_aa_gun", "Beach Gun", [fort[0] + 30, 3, fort[1] - 70], 180),
             place("enemy_aa_gun", "Hill Gun", [fort[0] - 45, 3, fort[1] + 15], 180)]
    # At sea: two pairs of gunboats on loops either side of the island, two warships further out.
    east = [[120, 0.2, -120], [260, 0.2, 120], [230, 0.2, 420], [110, 0.2, 250]]
    west = [[-150, 0.2, 80], [-250, 0.2, 260], [-200, 0.2, 460], [-110, 0.2, 300]]
    deep = [[-380, 0.5, 620], [380, 0.5, 620], [420, 0.5, 120], [-420, 0.5, 140]]
    objs += [route("East Lane", east), route("West Lane", west), route("Deep Water", deep)]
    boat = lambda lane: {".": {"PatrolMoveController": {"patrolRoute": "@" + lane}}}
    for i, (lane, pts) in enumerate((("East Lane", east), ("West Lane", west))):
        for j, k in enumerate((0, 1, 2)):
            a, b = pts[k], pts[(k + 1) % len(pts)]
            objs.append(place("enemy_gunboat", f"Gunboat {3 * i + j + 1}", a, heading(a, b), boat(lane)))
    for j, k in enumerate((0, 2)):
        a, b = deep[k], deep[(k + 1) % len(deep)]
        objs.append(place("enemy_destroyer", f"Warship {j + 1}", a, heading(a, b), boat("Deep Water")))
    # The reserve: gunboats on a lane off the start, and a third warship.
    south = [[-160, 0.2, -40], [160, 0.2, -40], [200, 0.2, -180], [-200, 0.2, -180]]
    objs.append(route("South Lane", south))
    objs += reserve(1, [place("enemy_gunboat", "Reserve Gunboat 1", south[0], heading(south[0], south[1]), boat("South Lane"))])
    objs += reserve(2, [place("enemy_gunboat", "Reserve Gunboat 2", south[2], heading(south[2], south[3]), boat("South Lane"))])
    objs += reserve(3, [place("enemy_destroyer", "Reserve Warship", deep[1], heading(deep[1], deep[2]), boat("Deep Water"))])
    return scene(objs)


# --------------------------------------------------------------------------------------------
# Desert: a dune sea round a flat hardpan; a depot of turrets and tanks, two truck convoys.
# --------------------------------------------------------------------------------------------
def desert_scene():
    rng = random.Random(2)
    objs = [
        sun([30, 25, 0], 1.15, [1, 0.9, 0.74]),
        environment(skyTop=[0.22, 0.44, 0.76], skyHorizon=[0.9, 0.82, 0.66], skyBottom=[0.74, 0.62, 0.46],
                    fogColor=[0.9, 0.8, 0.62], fogStart=200, fogEnd=1700, ambientSky=[0.52, 0.5, 0.52],
                    ambientGround=[0.5, 0.4, 0.28], sunSize=1.2),
        terrain("Desert Floor", [-1200, 0, -1050], size=2400, resolution=129, shape="dunes", height=55, seed=21,
                baseHeight=0, frequency=6, flatRadius=240, flatHeight=1, sandColor=[0.88, 0.74, 0.5],
                grassColor=[0.8, 0.66, 0.44], rockColor=[0.66, 0.5, 0.36], sandHeight=400, snowHeight=900,
                rockSlope=0.6),
    ]
    depot = (0, 170)
    objs += [place("model_hangar", "Depot Hangar 1", [depot[0] - 45, 1, depot[1] + 40], 180),
             place("model_hangar", "Depot Hangar 2", [depot[0] + 45, 1, depot[1] + 40], 180),
             place("model_tower", "Depot Tower", [depot[0] + 80, 1, depot[1] - 20], 0)]
    objs += grove("model_palm", "Oasis Palm", -230, -60, 9, 40, rng, snap=-100)
    objs += grove("model_bush_dry", "Oasis Bush", -230, -60, 6, 55, rng, snap=-100)
    objs += scatter("model_rock_sand", "Rock", 16, rng, (-700, -500, 700, 800), avoid=[(0, 150, 260)], min_gap=60)
    objs += scatter("model_bush_dry", "Scrub", 14, rng, (-260, -100, 260, 400), avoid=[(0, 170, 110), (-230, -60, 60)],
                    min_gap=30)
    objs.append(player([0, 60, -250], 0))
    objs += rigs()

    # The depot: turrets at its corners and on the road, two tanks on guard inside.
    for i, (dx, dz) in enumerate(((-70, -50), (70, -50), (-85, 70), (85, 70), (0, 120), (-110, 120), (110, 120))):
        objs.append(place("enemy_turret", f"Turret {i + 1}", [depot[0] + dx, 1, depot[1] + dz], 180))
    guard = ring(depot[0], depot[1] - 5, 35, 6, y=1)
    objs.append(route("Depot Yard", guard))
    objs += convoy("Depot", "Depot Yard", guard, [("enemy_tank_desert", "Tank 1")], speed=4)
    objs.append(place("enemy_tank_desert", "Depot Tank 2", [depot[0] - 30, 1, depot[1] - 55], 200,
                      {".": {"TruckBehaviours": {"patrolRoute": "@Depot Yard", "moveSpeed": 4}}}))
    # Convoys: a supply loop round the depot and a run along the northern track.
    loop = ring(depot[0], depot[1] - 20, 150, 10, y=1, start=math.pi)
    track = [[-170, 1, 300], [-60, 1, 340], [60, 1, 340], [170, 1, 300]]
    objs += [route("Supply Loop", loop), route("South Track", track, ping_pong=True)]
    objs += convoy("Supply", "Supply Loop", loop, [("enemy_truck_desert", "Truck 1"), ("enemy_truck_desert", "Truck 2"),
                                                   ("enemy_tank_desert", "Escort")], spacing=18, speed=6)
    objs += convoy("Track", "South Track", track, [("enemy_truck_desert", "Truck 1"), ("enemy_truck_desert", "Truck 2"),
                                                   ("enemy_truck_desert", "Truck 3")], spacing=16, speed=7)
    # The reserve: a patrol along the southern edge of the hardpan.
    edge = [[-110, 1, -60], [110, 1, -60]]
    objs.append(route("Edge Patrol", edge, ping_pong=True))
    patrol = lambda: {".": {"TruckBehaviours": {"patrolRoute": "@Edge Patrol", "moveSpeed": 5}}}
    objs += reserve(1, [place("enemy_tank_desert", "Reserve Tank 1", [-60, 1, -60], 90, patrol())])
    objs += reserve(2, [place("enemy_truck_desert", "Reserve Truck", [40, 1, -60], 90, patrol())])
    objs += reserve(3, [place("enemy_tank_desert", "Reserve Tank 2", [90, 1, -60], 270, patrol())])
    return scene(objs)


# --------------------------------------------------------------------------------------------
# Arabian city: a walled town of houses, offices, a domed mosque and towers; the cargo tank drives
# its streets with an escort, soldiers, AA guns and turrets defend it.
# --------------------------------------------------------------------------------------------
def city_scene():
    rng = random.Random(3)
    objs = [
        sun([42, 30, 0], 1.05, [1, 0.9, 0.72]),
        environment(skyTop=[0.26, 0.44, 0.72], skyHorizon=[0.9, 0.8, 0.66], skyBottom=[0.72, 0.6, 0.46],
                    fogColor=[0.88, 0.78, 0.62], fogStart=200, fogEnd=1600, ambientSky=[0.52, 0.5, 0.54],
                    ambientGround=[0.48, 0.38, 0.28], sunSize=1.1),
        terrain("City Ground", [-1200, 0, -1050], size=2400, resolution=129, shape="dunes", height=24, seed=3,
                baseHeight=0, frequency=6, flatRadius=300, flatHeight=0, sandColor=[0.86, 0.74, 0.52],
                grassColor=[0.78, 0.66, 0.45], rockColor=[0.62, 0.5, 0.38], sandHeight=400, snowHeight=900),
    ]
    # The cargo tank's road: up the avenue from the gate, round the mosque square, down the east
    # street and back along the south wall.
    road = [[0, 0, 0], [0, 0, 110], [-110, 0, 110], [-110, 0, 270], [110, 0, 270], [110, 0, 0]]
    square = (0, 190)
    # The wall: a square of 340 x 340 about (0, 150), towers at the corners and the side midpoints,
    # the gate in the middle of the south side where the road comes in.
    cx, cz, half = 0, 150, 170
    seg = 2 * half / 5
    for side, (ox, oz, yaw) in enumerate(((0, -half, 0), (0, half, 0), (-half, 0, 90), (half, 0, 90))):
        for k in range(5):
            if side == 0 and k == 2:
                continue  # the gateway
            t = -half + seg / 2 + k * seg
            x, z = (cx + t, cz + oz) if yaw == 0 else (cx + ox, cz + t)
            objs.append(place("model_wall", f"Wall {side + 1}.{k + 1}", [x, 0, z], yaw, scale=[seg / 60, 1, 1]))
    objs.append(place("model_wall_gate", "Gate", [cx, 0, cz - half], 0))
    filler = seg / 2 - 16
    objs += [place("model_wall", f"Gate Wall {i + 1}", [cx + s * (16 + filler / 2), 0, cz - half], 0, scale=[filler / 60, 1, 1])
             for i, s in enumerate((-1, 1))]
    for i, (tx, tz) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1), (0, 1), (-1, 0), (1, 0))):
        objs.append(place("model_wall_tower", f"Wall Tower {i + 1}", [cx + tx * half, 0, cz + tz * half], 0))
    # Defenders: AA guns on the mosque square, turrets before the gate and in the corners inside
    # the wall, soldiers at the gate and in the square.
    guns = ((-35, 165), (35, 165), (0, 245))
    turrets = ((-30, -45), (30, -45), (-150, 300), (150, 300), (-150, 0))
    # Landmarks: the mosque on its square in the middle, a second one, offices and a water tower.
    landmarks = [("model_building_dome", "Mosque", (square[0], square[1] + 20), 180, [2.2, 2.2, 2.2]),
                 ("model_building_dome", "East Mosque", (145, 200), 270, [1.3, 1.3, 1.3]),
                 ("model_building_office", "Office 1", (-145, 235), 0, None),
                 ("model_building_office", "Office 2", (150, 120), 90, None),
                 ("model_tower", "Water Tower", (-60, 300), 0, None)]
    objs += [place(t, name, [x, 0, z], yaw, scale=sc) for t, name, (x, z), yaw, sc in landmarks]
    # Houses fill the blocks between the streets, clear of the landmarks, the square, the gate and
    # every defender.
    clear = [(square[0], square[1], 52), (cx, cz - half, 40)] + [(x, z, 16) for x, z in guns + turrets]
    clear += [(x, z, 20) for _, _, (x, z), _, _ in landmarks]

    def free(x, z):
        d = min(segment_distance([x, z], road[i - 1], road[i]) for i in range(len(road)))
        return d > 16 and all(math.hypot(x - ax, z - az) > r for ax, az, r in clear)
    n = 0
    for x in range(-144, 145, 40):
        for z in range(0, 310, 40):
            jx, jz = rng.uniform(-4, 4), rng.uniform(-4, 4)
            if not free(x + jx, z + jz):
                continue
            n += 1
            tall = rng.choice((1.0, 1.0, 1.3, 1.6))
            objs.append(place("model_building_house", f"House {n}", [x + jx, 0, z + jz], rng.choice((0, 90, 180, 270)),
                              scale=[1.3, tall, 1.3]))
    for i, (x, z) in enumerate(((-12, 20), (12, 20), (-12, 60), (12, 60), (-12, 95), (12, 95))):
        objs.append(place("model_palm_tall", f"Avenue Palm {i + 1}", [x, 0, z], rng.uniform(0, 360)))
    objs += grove("model_palm", "Outer Palm", -280, -60, 7, 60, rng)
    objs += grove("model_palm", "Gate Palm", 60, -70, 5, 30, rng)
    objs += scatter("model_rock_sand", "Rock", 8, rng, (-600, -400, 600, 800), avoid=[(cx, cz, 300)], min_gap=80)
    objs.append(player([0, 60, -250], 0))
    objs += rigs()

    objs.append(route("Cargo Road", road))
    objs += convoy("Cargo", "Cargo Road", road, [("enemy_cargo_tank", "Tank"), ("enemy_tank_desert", "Escort")],
                   spacing=20, speed=5)
    objs += [place("enemy_aa_gun", f"Gun Battery {i + 1}", [x, 0, z], 180) for i, (x, z) in enumerate(guns)]
    objs += [place("enemy_turret", f"Turret {i + 1}", [x, 0, z], 180) for i, (x, z) in enumerate(turrets)]
    desert = {"uniform_green": "uniform_desert"}
    objs += squad("Gate Soldier", 0, -40, 5, rng=rng, materials=desert)
    objs += squad("Square Soldier", 0, 140, 5, rng=rng, materials=desert)
    # The reserve: a tank patrolling before the gate, then soldiers sent out to it.
    front = [[-70, 0, -85], [70, 0, -85]]
    objs.append(route("Gate Patrol", front, ping_pong=True))
    objs += reserve(1, [place("enemy_tank_desert", "Reserve Tank", front[0], 90,
                              {".": {"TruckBehaviours": {"patrolRoute": "@Gate Patrol", "moveSpeed": 4}}})])
    objs += reserve(2, squad("Reserve Soldier", 0, -110, 3, rng=rng, materials=desert))
    objs += reserve(3, [place("enemy_turret", "Reserve Turret", [0, 0, -70], 180)])
    return scene(objs)


# --------------------------------------------------------------------------------------------
# Snow: a valley of snowfields between white hills, pine forests; a camp with turrets and vehicles.
# --------------------------------------------------------------------------------------------
SNOW_TERRAIN = dict(resolution=129, baseHeight=0, grassColor=[0.92, 0.94, 0.97], sandColor=[0.85, 0.87, 0.9],
                    rockColor=[0.42, 0.44, 0.48], snowColor=[0.97, 0.98, 1.0], sandHeight=-5, snowHeight=8)


def snow_env(**over):
    f = dict(skyTop=[0.4, 0.5, 0.68], skyHorizon=[0.84, 0.88, 0.93], skyBottom=[0.76, 0.8, 0.85],
             fogColor=[0.86, 0.89, 0.93], fogStart=150, fogEnd=1400, ambientSky=[0.56, 0.6, 0.7],
             ambientGround=[0.52, 0.54, 0.58], sunSize=0.8)
    f.update(over)
    return environment(**f)


def snow_scene():
    rng = random.Random(4)
    objs = [
        sun([20, 50, 0], 1.05, [1, 0.94, 0.86]),
        snow_env(skyTop=[0.3, 0.46, 0.72], fogStart=260, fogEnd=1700, fogColor=[0.8, 0.86, 0.93],
                 ambientSky=[0.46, 0.52, 0.62], ambientGround=[0.36, 0.39, 0.44]),
        terrain("Snowfield", [-1200, 0, -1000], size=2400, shape="hills", height=120, seed=31, frequency=4,
                flatRadius=300, flatHeight=0, rockSlope=0.86,
                **dict(SNOW_TERRAIN, grassColor=[0.78, 0.83, 0.9], sandColor=[0.82, 0.86, 0.92],
                       rockColor=[0.34, 0.36, 0.4], snowHeight=22)),
    ]
    camp = (0, 200)
    keep = [(camp[0], camp[1], 120), (0, -250, 60)]
    objs += grove("model_pine_snow", "North Pine", -200, 400, 16, 100, rng)
    objs += grove("model_pine", "North Dark Pine", -140, 430, 8, 60, rng)
    objs += grove("model_pine_snow", "East Pine", 250, 130, 14, 80, rng)
    objs += grove("model_pine_snow", "West Pine", -250, 80, 14, 80, rng)
    objs += grove("model_pine", "Ridge Pine", 180, 400, 10, 70, rng)
    objs += scatter("model_rock_snow", "Rock", 10, rng, (-400, -150, 400, 520), avoid=keep, min_gap=50)
    objs += [place("model_hangar", "Camp Hangar", [camp[0] - 40, 0, camp[1] + 50], 180),
             place("model_building_house", "Camp Hut 1", [camp[0] + 45, 0, camp[1] + 45], 90),
             place("model_building_house", "Camp Hut 2", [camp[0] + 60, 0, camp[1] + 5], 90),
             place("model_tower", "Camp Tower", [camp[0] - 75, 0, camp[1] - 40], 0)]
    objs.append(player([0, 65, -250], 0))
    objs += rigs()

    for i, (dx, dz) in enumerate(((-60, -60), (60, -60), (-70, 70), (70, 80))):
        objs.append(place("enemy_turret", f"Turret {i + 1}", [camp[0] + dx, 0, camp[1] + dz], 180))
    white = {"uniform_green": "white_paint"}
    objs += squad("Camp Soldier", camp[0], camp[1], 6, rng=rng, materials=white)
    objs += squad("Picket Soldier", -150, 20, 4, rng=rng, materials=white)
    objs += [place("enemy_turret", f"Picket Turret {i + 1}", [x, 0, 20], 180) for i, x in enumerate((-185, -115))]
    patrol = ring(camp[0], camp[1] - 20, 150, 10, y=0, start=math.pi)
    objs.append(route("Valley Road", patrol))
    objs += convoy("Patrol", "Valley Road", patrol, [("enemy_tank_snow", "Tank"), ("enemy_truck_snow", "Truck 1"),
                                                      ("enemy_truck_snow", "Truck 2")], spacing=18, speed=5)
    yard = [[camp[0] - 25, 0, camp[1] - 25], [camp[0] + 25, 0, camp[1] - 25]]
    objs.append(route("Camp Yard", yard, ping_pong=True))
    objs.append(place("enemy_tank_snow", "Camp Tank", yard[0], 90, {".": {"TruckBehaviours": {"patrolRoute": "@Camp Yard", "moveSpeed": 3}}}))
    # The reserve: a patrol along the southern edge of the valley floor, and a picket.
    edge = [[-100, 0, -50], [100, 0, -50]]
    objs.append(route("Edge Patrol", edge, ping_pong=True))
    patrol = lambda: {".": {"TruckBehaviours": {"patrolRoute": "@Edge Patrol", "moveSpeed": 5}}}
    objs += reserve(1, [place("enemy_tank_snow", "Reserve Tank", [-50, 0, -50], 90, patrol())])
    objs += reserve(2, [place("enemy_truck_snow", "Reserve Truck", [50, 0, -50], 90, patrol())])
    objs += reserve(3, squad("Reserve Soldier", 120, -30, 3, rng=rng, materials=white))
    return scene(objs)


# --------------------------------------------------------------------------------------------
# Snow 1: a glacier basin under icy peaks; cargo tank convoys with escorts, guns on the ridges.
# --------------------------------------------------------------------------------------------
def glacier_scene():
    rng = random.Random(5)
    objs = [
        sun([18, 120, 0], 0.8, [0.92, 0.94, 1]),
        snow_env(skyTop=[0.32, 0.42, 0.62], skyHorizon=[0.78, 0.84, 0.92], fogColor=[0.8, 0.85, 0.92],
                 fogStart=130, fogEnd=1300, ambientSky=[0.52, 0.58, 0.7]),
        terrain("Glacier", [-1200, 0, -1200], size=2400, shape="mountains", height=130, seed=47, frequency=4,
                flatRadius=340, flatHeight=0, rockSlope=0.82,
                **dict(SNOW_TERRAIN, grassColor=[0.86, 0.9, 0.96], sandColor=[0.8, 0.86, 0.94], snowHeight=30)),
    ]
    centre = (0, 150)
    objs += grove("model_pine_snow", "South Pine", -160, -120, 12, 90, rng)
    objs += grove("model_pine_snow", "East Pine", 240, 0, 10, 80, rng)
    objs += grove("model_pine_snow", "North Pine", 60, 400, 10, 90, rng)
    objs += scatter("model_rock_snow", "Ice Rock", 14, rng, (-380, -200, 380, 500), avoid=[(centre[0], centre[1], 90), (0, -250, 60)],
                    min_gap=50)
    objs += [place("model_hangar", "Depot Shed", [centre[0], 0, centre[1] + 10], 90),
             place("model_tower", "Depot Tower", [centre[0] + 40, 0, centre[1] - 30], 0)]
    objs.append(player([0, 65, -250], 0))
    objs += rigs()

    # Two convoys, each with cargo tanks between escorts, on crossing loops of the basin.
    north = ring(centre[0], centre[1] - 20, 150, 10, y=0)
    south = [[-220, 0, -60], [220, 0, -60], [220, 0, 120], [-220, 0, 120]]
    objs += [route("North Loop", north), route("South Loop", south)]
    objs += convoy("North", "North Loop", north, [("enemy_tank_snow", "Escort"), ("enemy_cargo_tank_snow", "Cargo 1"),
                                                  ("enemy_cargo_tank_snow", "Cargo 2")], spacing=18, speed=5)
    objs += convoy("South", "South Loop", south, [("enemy_truck_snow", "Escort 1"), ("enemy_cargo_tank_snow", "Cargo 1"),
                                                  ("enemy_cargo_tank_snow", "Cargo 2"), ("enemy_tank_snow", "Escort 2")],
                   spacing=18, speed=5)
    for i, (x, z) in enumerate(((-60, 240), (70, 260), (0, 40))):
        objs.append(place("enemy_aa_gun", f"AA Gun {i + 1}", [x, 0, z], 180))
    for i, (x, z) in enumerate(((-45, 150), (45, 150))):
        objs.append(place("enemy_turret", f"Turret {i + 1}", [x, 0, z], 180))
    white = {"uniform_green": "white_paint"}
    objs += squad("Depot Soldier", centre[0], centre[1] - 45, 6, rng=rng, materials=white)
    # The reserve: a patrol across the south of the basin and a gun on it.
    edge = [[-120, 0, -150], [120, 0, -150]]
    objs.append(route("Edge Patrol", edge, ping_pong=True))
    patrol = lambda: {".": {"TruckBehaviours": {"patrolRoute": "@Edge Patrol", "moveSpeed": 5}}}
    objs += reserve(1, [place("enemy_tank_snow", "Reserve Tank", [-60, 0, -150], 90, patrol())])
    objs += reserve(2, [place("enemy_truck_snow", "Reserve Truck", [60, 0, -150], 90, patrol())])
    objs += reserve(3, [place("enemy_aa_gun", "Reserve Gun", [90, 0, -110], 180)])
    return scene(objs)


SCENES = {"Sea": sea_scene, "Desert": desert_scene, "ArabianCity": city_scene, "Snow": snow_scene, "Snow 1": glacier_scene}


def main(argv):
    return write_scenes(((name, build()) for name, build in SCENES.items()), compact, "tools/campaign_ground.py", argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
