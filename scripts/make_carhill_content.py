#!/usr/bin/env python3
"""Writes CarHill's content: three level scenes (the meadow, the desert dunes, the snowy
mountains), each with its terrain patches (a drawn mesh with the scenery baked in and a ground
mesh for the collider, boost and drag zones as triggers), the cars, the cloud and the tutorial.
The level set is the game's own generator's (minicars levels generate --game CarHill
--write-set content).

    python3 scripts/make_carhill_content.py [content-folder]

Everything is computed (seeded where random), so running it again gives the same files."""
import json
import math
import os
import random
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
PREFABS = os.path.join(ROOT, "Prefabs", "CarHill")
MESHES = os.path.join(ROOT, "Meshes", "CarHill")

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_car_models import placed_car  # noqa: E402  the shared low-poly car models

PATCH_LENGTH = 60.0   # along z; every patch starts and ends level at height 0
PATCH_COUNT = 5
STEP = 1.0            # z between two rows of the terrain meshes
TRACK_HALF = 3.0      # the ground mesh spans x -3..3 (the car runs at x 0)
BACK_X = -16.0        # the drawn land reaches back this far
FRONT_X = TRACK_HALF  # and shows its cut face here, towards the camera
DEPTH = -30.0         # how far down the cut face goes
FIRST_HILL_MAX = 20.0  # the first hill of every patch starts by here (the car starts at z 4)
LEAD_IN = 80.0        # level land drawn behind the start

# Each scenery: its colours, the hills' size ranges (height, length) and how often zones come.
THEMES = {
    "CarHill": {  # the meadow: gentle rolling hills, trees behind the track
        "folder": "Meadow", "sky": "#9fd4f0", "top": "#6fbf4a", "back": "#5aa03c", "side": "#8a5a35",
        "lip": "#4f8f33", "boost": "#ffb020", "drag": "#6b4a2b", "ambient": 0.5,
        "height": (2.5, 4.5), "length": (26, 36), "gap": (3, 8), "drag_rate": 0.35, "scenery": "trees",
        "patches": 4, "seed": 11},
    "CarHillDesert": {  # the dunes: higher sand hills, quicksand between them, cacti
        "folder": "Desert", "sky": "#ffd9a0", "top": "#ecc97a", "back": "#dfb868", "side": "#c0894a",
        "lip": "#d6ae5e", "boost": "#ff7a2a", "drag": "#9a6a3a", "ambient": 0.55,
        "height": (4.0, 6.5), "length": (26, 34), "gap": (3, 8), "drag_rate": 0.5, "scenery": "cacti",
        "patches": 4, "seed": 22},
    "CarHillSnow": {  # the mountains: steep snowy peaks, slush in the hollows, pines
        "folder": "Snow", "sky": "#c8dcf0", "top": "#f4f7fb", "back": "#e3eaf2", "side": "#7d8590",
        "lip": "#d5dde7", "boost": "#3fb0ff", "drag": "#8c7f75", "ambient": 0.6,
        "height": (6.0, 9.0), "length": (24, 32), "gap": (3, 7), "drag_rate": 0.6, "scenery": "pines",
        "patches": 4, "seed": 33},
}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        if isinstance(data, str):
            f.write(data)
        elif "vertices" in data:  # meshes: compact, they are large and only machines read them
            json.dump(data, f, separators=(",", ":"))
            f.write("\n")
        else:
            json.dump(data, f, indent=1)
            f.write("\n")


def r3(v):
    return [round(x, 4) for x in v]


def rgba(hexcolor):
    h = hexcolor.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255.0, 4) for i in (0, 2, 4)] + [1.0]


# ---- the hills of one patch ----

def hills_of(th, rng):
    """Hills (start z, length, height) laid along the patch with level gaps between them."""
    hills, z = [], rng.uniform(6, FIRST_HILL_MAX - 4)
    while True:
        length = rng.uniform(*th["length"])
        if z + length > PATCH_LENGTH - 2:
            break
        hills.append((z, length, rng.uniform(*th["height"])))
        z += length + rng.uniform(*th["gap"])
    return hills


def height_at(hills, z):
    for z0, length, h in hills:
        if z0 <= z <= z0 + length:
            return h * (1 - math.cos(2 * math.pi * (z - z0) / length)) / 2
    return 0.0


def zones_of(th, hills, rng):
    """A boost zone over every down-slope, from just before the crest to a little past the foot
    (where a car diving off the top comes down); drag zones on the foot of some up-slopes, where
    a car that flew too far lands."""
    zones = []
    for i, (z0, length, h) in enumerate(hills):
        if i > 0 and rng.random() < th["drag_rate"]:
            zones.append(("drag", z0, z0 + length * 0.35))
        end = hills[i + 1][0] if i + 1 < len(hills) else PATCH_LENGTH
        zones.append(("boost", z0 + length * 0.45, min(z0 + length + 4, end)))
    return zones


def zone_at(zones, z):
    for kind, a, b in zones:
        if a <= z <= b:
            return kind
    return None


# ---- meshes ----

class Mesh:
    def __init__(self):
        self.vertices, self.triangles, self.colors = [], [], []

    def quad(self, a, b, c, d, color):
        """a b c d counter-clockwise seen from the side the face shows."""
        base = len(self.vertices)
        for p in (a, b, c, d):
            self.vertices.append(r3(p))
            self.colors.append(rgba(color))
        self.triangles += [[base, base + 1, base + 2], [base, base + 2, base + 3]]

    def tri(self, a, b, c, color):
        base = len(self.vertices)
        for p in (a, b, c):
            self.vertices.append(r3(p))
            self.colors.append(rgba(color))
        self.triangles.append([base, base + 1, base + 2])

    def box(self, centre, size, color):
        cx, cy, cz = centre
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        x0, x1, y0, y1, z0, z1 = cx - hx, cx + hx, cy - hy, cy + hy, cz - hz, cz + hz
        self.quad([x0, y1, z0], [x0, y1, z1], [x1, y1, z1], [x1, y1, z0], color)  # top
        self.quad([x1, y0, z0], [x1, y1, z0], [x1, y1, z1], [x1, y0, z1], color)  # +x, towards the camera
        self.quad([x0, y0, z0], [x0, y1, z0], [x1, y1, z0], [x1, y0, z0], color)  # -z
        self.quad([x1, y0, z1], [x1, y1, z1], [x0, y1, z1], [x0, y0, z1], color)  # +z

    def cone(self, base, radius, height, color, sides=6):
        bx, by, bz = base
        tip = [bx, by + height, bz]
        for i in range(sides):
            a0, a1 = 2 * math.pi * i / sides, 2 * math.pi * (i + 1) / sides
            p0 = [bx + radius * math.cos(a0), by, bz + radius * math.sin(a0)]
            p1 = [bx + radius * math.cos(a1), by, bz + radius * math.sin(a1)]
            self.tri(p0, tip, p1, color)

    def json(self):
        return {"vertices": self.vertices, "triangles": self.triangles, "colors": self.colors}


def ground_mesh(hills):
    """The collider: the track's strip only, one row every STEP."""
    rows = int(PATCH_LENGTH / STEP)
    vertices, triangles = [], []
    for i in range(rows + 1):
        z = i * STEP
        y = height_at(hills, z)
        vertices += [r3([-TRACK_HALF, y, z]), r3([TRACK_HALF, y, z])]
    for i in range(rows):
        a, b, c, d = 2 * i, 2 * i + 1, 2 * i + 3, 2 * i + 2
        triangles += [[a, d, c], [a, c, b]]
    return {"vertices": vertices, "triangles": triangles}


def scenery(th, mesh, hills, rng):
    """Props behind the track, standing on the land."""
    z = rng.uniform(2, 8)
    while z < PATCH_LENGTH - 2:
        x = rng.uniform(-14, -6)
        y = height_at(hills, z) - 0.1
        if th["scenery"] == "trees":
            h = rng.uniform(1.6, 2.6)
            mesh.box([x, y + h / 2, z], [0.4, h, 0.4], "#7a5230")
            mesh.cone([x, y + h * 0.7, z], 1.3, 2.4, rng.choice(["#3f8a3a", "#4f9a40", "#367a36"]))
        elif th["scenery"] == "cacti":
            h = rng.uniform(1.8, 3.2)
            green = rng.choice(["#4f8f45", "#5a9d4c"])
            mesh.box([x, y + h / 2, z], [0.5, h, 0.5], green)
            mesh.box([x + 0.55, y + h * 0.6, z], [0.6, 0.35, 0.35], green)
            mesh.box([x + 0.75, y + h * 0.75, z], [0.3, h * 0.35, 0.3], green)
        else:
            h = rng.uniform(3.0, 4.6)
            mesh.box([x, y + 0.4, z], [0.35, 0.8, 0.35], "#6b4a30")
            for k, s in enumerate((1.0, 0.75, 0.5)):
                mesh.cone([x, y + 0.7 + k * h * 0.25, z], 1.3 * s, h * 0.45, "#2f6b45" if k < 2 else "#f4f7fb")
        z += rng.uniform(7, 14)


def drawn_mesh(th, hills, zones, rng):
    """The patch as drawn: the land's top (the track coloured by its zones), the cut face towards
    the camera with a grass lip, and the scenery, all one vertex-coloured mesh."""
    m = Mesh()
    rows = int(PATCH_LENGTH / STEP)
    for i in range(rows):
        za, zb = i * STEP, (i + 1) * STEP
        ya, yb = height_at(hills, za), height_at(hills, zb)
        kind = zone_at(zones, (za + zb) / 2)
        track = th[kind] if kind else th["top"]
        m.quad([-TRACK_HALF, ya, za], [-TRACK_HALF, yb, zb], [FRONT_X, yb, zb], [FRONT_X, ya, za], track)
        m.quad([BACK_X, ya, za], [BACK_X, yb, zb], [-TRACK_HALF, yb, zb], [-TRACK_HALF, ya, za], th["back"])
        m.quad([FRONT_X, ya - 0.5, za], [FRONT_X, ya, za], [FRONT_X, yb, zb], [FRONT_X, yb - 0.5, zb], th["lip"])
        m.quad([FRONT_X, DEPTH, za], [FRONT_X, ya - 0.5, za], [FRONT_X, yb - 0.5, zb], [FRONT_X, DEPTH, zb], th["side"])
    scenery(th, m, hills, rng)
    return m.json()


def zone_object(kind, a, b, hills, index):
    """A trigger box over the stretch a..b, reaching well above the ground so a car coming down
    is inside before it touches."""
    ys = [height_at(hills, a + (b - a) * k / 8) for k in range(9)]
    low, high = min(ys) - 1.0, max(ys) + 4.0
    return {"name": "%sZone%d" % ("Boost" if kind == "boost" else "Drag", index), "layer": "Trigger",
            "position": r3([0, (low + high) / 2, (a + b) / 2]),
            "components": [{"type": "CarHill.BoostZone" if kind == "boost" else "CarHill.DragZone"},
                           {"type": "BoxCollider", "isTrigger": True, "size": r3([2 * TRACK_HALF, high - low, b - a])}]}


def patch(th, index, rng):
    hills = hills_of(th, rng)
    zones = zones_of(th, hills, rng)
    folder = "Meshes/CarHill/%s/" % th["folder"]
    name = "Patch%d" % index
    write(os.path.join(MESHES, th["folder"], name + ".json"), drawn_mesh(th, hills, zones, rng))
    write(os.path.join(MESHES, th["folder"], name + "Ground.json"), ground_mesh(hills))
    return {"name": name, "layer": "Ground", "components": [
        {"type": "MeshRenderer", "mesh": folder + name},
        {"type": "MeshCollider", "mesh": folder + name + "Ground", "material": {"friction": 0, "bounciness": 0}}],
        "children": [zone_object(k, a, b, hills, i) for i, (k, a, b) in enumerate(zones)]}


# ---- cars and clouds ----

CARS = [("Red", "sport", "#e2382b"), ("Blue", "pickup", "#2f6fd6"), ("Yellow", "jeep", "#f5c518")]
RADIUS = 0.5
# Every scenery's cars alike: running by themselves at 12, gaining 2.5 a second while held.
CAR = {"min_speed": 12, "accel": 2.5}


def car(name, model, color):
    children = [
        {"id": "display", "name": "Display", "position": [0, -RADIUS, 0], "children": placed_car(model, color, 2.4)},
        {"id": "com", "name": "CenterOfMass", "position": [0, 0, 0]},
        {"id": "emoji", "name": "EmojiRoot", "position": [0, 1.8, 0]},
        {"name": "GroundDetector", "layer": "Car", "components": [
            {"type": "SphereCollider", "isTrigger": True, "radius": RADIUS + 0.15},
            {"type": "CarHill.CarGroundDetector", "car": "#self"}]},
        {"template": "Prefabs/Shared/EngineSound", "id": "engine", "position": [0, 0.3, 0.8]},
    ]
    return {"name": name, "id": "self", "layer": "Car", "components": [
        {"type": "CarHill.Car", "wheels": ["#w0", "#w1", "#w2", "#w3"], "minSpeed": CAR["min_speed"],
         "accel": CAR["accel"], "drag": 0.4, "boostSpeed": 6, "downForce": 35, "centerOfMass": "#com",
         "sideSpring": 20, "sideDamper": 8, "targetX": 0, "display": "#display", "displayRadius": RADIUS,
         "engineSound": "#engine", "emojiRoot": "#emoji", "emojiNames": ["COOL", "HAPPY", "WINK", "HEART"]},
        {"type": "Rigidbody", "mass": 1, "interpolate": True, "angularDrag": 0,
         "freezeRotationX": True, "freezeRotationY": True, "freezeRotationZ": True},
        {"type": "SphereCollider", "radius": RADIUS, "material": {"friction": 0, "bounciness": 0}}],
        "children": children}


def cloud_mesh():
    """Three low-poly puffs in one mesh: one draw a cloud."""
    m = Mesh()
    for (cx, cy, cz), (sx, sy, sz) in [((0, 0, 0), (2.0, 1.0, 1.2)), ((1.8, 0.5, 0.3), (1.5, 1.1, 1.0)),
                                       ((-1.9, -0.2, -0.2), (1.3, 0.8, 0.9))]:
        rings, sides = 4, 7
        def at(i, j):
            a, b = math.pi * i / rings - math.pi / 2, 2 * math.pi * j / sides
            return [cx + sx * math.cos(a) * math.cos(b), cy + sy * math.sin(a), cz + sz * math.cos(a) * math.sin(b)]
        for i in range(rings):
            for j in range(sides):
                shade = "#ffffff" if i >= rings // 2 else "#eef3f8"
                m.quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), shade)
    return m.json()


def cloud():
    return {"name": "Cloud", "components": [{"type": "MeshRenderer", "mesh": "Meshes/CarHill/Cloud"}]}


def lead_in(th):
    """Level land behind the start, so the first view shows no edge of the world; the car never
    comes back to it, so it is no terrain patch (and needs no collider)."""
    def box(name, x0, x1, y0, y1, color):
        return {"name": name, "position": r3([(x0 + x1) / 2, (y0 + y1) / 2, -LEAD_IN / 2]),
                "scale": r3([x1 - x0, y1 - y0, LEAD_IN + 0.02]),
                "components": [{"type": "MeshRenderer", "mesh": "box", "color": th[color]}]}
    return {"name": "LeadIn", "children": [
        box("Track", -TRACK_HALF, FRONT_X, -0.5, 0.0, "top"), box("Back", BACK_X, -TRACK_HALF, -0.5, 0.0, "back"),
        box("Lip", FRONT_X - 0.5, FRONT_X, -1.0, -0.5, "lip"), box("Side", BACK_X, FRONT_X, DEPTH, -0.5, "side")]}


def scene(name, th, patch_names):
    return {"objects": [
        lead_in(th),
        {"name": "Light", "rotation": [45, -60, 0], "components": [{"type": "Light", "ambient": th["ambient"]}]},
        {"name": "TouchSurface", "components": [{"type": "LevelTouchSurface"}]},
        {"id": "start", "name": "CarStartPoint", "position": [0, 1.0, 4]},
        {"id": "terrain", "name": "TerrainRoot"},
        {"id": "rig", "name": "GameCamera", "components": [{"type": "CarHill.GameCamera", "viewCamera": "#camera"}],
         "children": [
             # From the side and a little behind, so the hills ahead show in profile.
             {"id": "camera", "name": "Camera", "tag": "MainCamera", "position": [18, 8, -10], "rotation": [18, -52, 0],
              "components": [{"type": "Camera", "fieldOfView": 60, "farClipPlane": 260, "backgroundColor": th["sky"]}]}]},
        {"id": "clouds", "name": "CloudLayer", "components": [{
            "type": "CarHill.CloudLayer", "cloudTemplate": "Prefabs/CarHill/Cloud", "minY": 14, "maxY": 24,
            "minX": -60, "maxX": -30, "minGap": 18, "maxGap": 36, "minScale": 1.2, "maxScale": 2.4}]},
        {"name": "Level", "components": [{
            "type": "CarHill.Level", "hintId": "HINT_CARHILL", "terrainPatchOffset": PATCH_LENGTH,
            "patchCount": PATCH_COUNT, "patchNames": patch_names, "carNames": ["Cars/%s" % c for c, _, _ in CARS],
            "gameCamera": "#rig", "cloudLayer": "#clouds", "terrainRoot": "#terrain", "carStartPoint": "#start",
            # Travel high above the ground counts up to twice.
            "distanceScaleCurve": [[0, 1], [4, 1.2], [12, 2]],
            "emojiTemplate": "Prefabs/Shared/Emoji"}]},
    ]}


def main():
    for name, th in THEMES.items():
        rng = random.Random(th["seed"])
        names = []
        for i in range(th["patches"]):
            path = "%s/Patch%d" % (th["folder"], i)
            write(os.path.join(PREFABS, path + ".json"), patch(th, i, rng))
            names.append(path)
        write(os.path.join(ROOT, "Scenes", name + ".json"), scene(name, th, names))
    for color, model, hexcolor in CARS:
        write(os.path.join(PREFABS, "Cars", color + ".json"), car("Car" + color, model, hexcolor))
    write(os.path.join(MESHES, "Cloud.json"), cloud_mesh())
    write(os.path.join(PREFABS, "Cloud.json"), cloud())
    write(os.path.join(ROOT, "Tutorials", "CarHill_1.txt"),
          "PauseGame\nShowHandTapAndHold 0.5 0.3\nWait Tap\nHideHand\nResumeGame\n")
    # The levels themselves: minicars levels generate --game CarHill --write-set content


if __name__ == "__main__":
    main()
