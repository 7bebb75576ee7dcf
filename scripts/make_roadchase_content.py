#!/usr/bin/env python3
"""Writes RoadChase's content: the three level scenes (road segments with their side roads and
scenery, the chaser slots, speeds and timings), and the templates of the player's cars, the
chasers and the banana peel under Prefabs/RoadChase. The level set is the game's own generator's
(minicars levels generate --game RoadChase --write-set content).

    python3 scripts/make_roadchase_content.py [content-folder]

Everything is computed (seeded where random), so running it again gives the same files."""
import json
import math
import os
import random
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
PREFABS = os.path.join(ROOT, "Prefabs", "RoadChase")

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_car_models import placed_car  # noqa: E402  the shared low-poly car models

ROAD_HALF_WIDTH = 3.5
CAR_LENGTH, CAR_WIDTH = 2.2, 1.0
SPAWN_BEHIND = 51  # the player is this far past a side road when chasers may come: the first comes at once

# The scenes: each its own road layout, scenery, chaser slots and speeds. `roads` lists the side
# roads of one segment as (z in the segment, side: -1 left, +1 right, 0 both).
THEMES = {
    "RoadChase": {  # the suburb: one side road a segment, left and right by turns, between houses
        "folder": "Suburb", "length": 40, "segments": 8,
        "roads": [[(20, 1)], [(20, -1)]],
        "ground": "#74b35a", "sky": "#a8d8f0", "ambient": 0.5, "scenery": "houses",
        "player": 14, "chaser": 34, "accel": 25, "deaccel": 40, "rotate": 360,
        "cooldown": 1.0, "swingRange": 1.6, "swingSpeed": 3.6, "peel": 8,
        "spawnDelay": 1.4, "activeTime": 0.4, "winTime": 1.0,
        "slots": [(-1.2, 7), (1.2, 10)],
    },
    "RoadChaseDesert": {  # the desert: long segments with crossroads, cacti and mesas
        "folder": "Desert", "length": 60, "segments": 6,
        "roads": [[(15, 0), (45, 0)]],
        "ground": "#e3c58a", "sky": "#f6dcb0", "ambient": 0.6, "scenery": "cacti",
        "player": 16, "chaser": 38, "accel": 28, "deaccel": 45, "rotate": 360,
        "cooldown": 0.9, "swingRange": 2.0, "swingSpeed": 5.0, "peel": 8,
        "spawnDelay": 1.2, "activeTime": 0.4, "winTime": 1.0,
        "slots": [(-1.4, 7), (1.4, 9), (0.0, 12)],
    },
    "RoadChaseNight": {  # the city at night: short blocks, side streets on both sides, lit towers
        "folder": "Night", "length": 30, "segments": 10,
        "roads": [[(15, 1)], [(15, -1)], [(15, 0)]],
        "ground": "#27324a", "sky": "#1c2140", "ambient": 0.35, "scenery": "towers",
        "player": 18, "chaser": 42, "accel": 30, "deaccel": 50, "rotate": 380,
        "cooldown": 0.9, "swingRange": 1.6, "swingSpeed": 4.8, "peel": 8,
        "spawnDelay": 1.0, "activeTime": 0.4, "winTime": 1.0,
        "slots": [(-1.3, 6), (1.3, 9), (0.0, 12)],
    },
}

PLAYER_CARS = [("Red", "sport", "#e2382b"), ("Yellow", "racer", "#f7c325")]
CHASERS = [("Police", "police", "#2a2d33"), ("Muscle", "muscle", "#3f73d9"), ("Jeep", "jeep", "#6e7d3a")]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def r3(v):
    return [round(x, 4) for x in v]


def box(name, pos, scale, color, rot=None, mesh="box", **extra):
    o = {"name": name, "position": r3(pos), "scale": r3(scale),
         "components": [dict({"type": "MeshRenderer", "mesh": mesh, "color": color}, **extra)]}
    if rot:
        o["rotation"] = r3(rot)
    return o


# ---- scenery ----

def house(name, pos, rng):
    w, d, h = rng.uniform(5, 7), rng.uniform(5, 7), rng.uniform(3, 4.5)
    wall = rng.choice(["#f2e3c6", "#e8c9a0", "#d9e4ec", "#f4d6d6", "#e6efd2"])
    roof = rng.choice(["#b5523b", "#7d4a3a", "#5b6470"])
    return {"name": name, "position": r3(pos), "children": [
        box("Walls", [0, h / 2, 0], [w, h, d], wall),
        box("Roof", [0, h + 0.6, 0], [w + 0.6, 1.2, d + 0.6], roof),
        box("Door", [0, 0.9, -d / 2 - 0.02], [1.0, 1.8, 0.05], "#7a5230"),
    ]}


def cactus(name, pos, rng):
    h = rng.uniform(1.6, 3.2)
    kids = [box("Stem", [0, h / 2, 0], [0.5, h, 0.5], "#4e8f3a", mesh="cylinder")]
    for side in (-1, 1):
        if rng.random() < 0.7:
            y = rng.uniform(0.8, h * 0.7)
            kids.append(box("Arm", [side * 0.5, y, 0], [0.6, 0.3, 0.3], "#4e8f3a"))
            kids.append(box("ArmUp", [side * 0.75, y + 0.4, 0], [0.3, 0.9, 0.3], "#4e8f3a", mesh="cylinder"))
    return {"name": name, "position": r3(pos), "children": kids}


def mesa(name, pos, rng):
    w, d, h = rng.uniform(8, 14), rng.uniform(8, 14), rng.uniform(4, 9)
    return {"name": name, "position": r3(pos), "children": [
        box("Rock", [0, h / 2, 0], [w, h, d], rng.choice(["#c9784a", "#b8663d", "#d08b5b"])),
        box("Cap", [0, h + 0.2, 0], [w * 0.9, 0.4, d * 0.9], "#a55a35")]}


def tower(name, pos, rng):
    w, d, h = rng.uniform(6, 9), rng.uniform(6, 9), rng.uniform(10, 26)
    # Lit windows as bands on the face towards the camera: a few boxes a tower, not one a window.
    kids = [box("Block", [0, h / 2, 0], [w, h, d], rng.choice(["#3a3f5c", "#4b4f6b", "#2f3550", "#55506e"]))]
    lit = rng.choice(["#ffe9a8", "#ffd27a", "#9fd0ff"])
    for b in range(min(2, int(h // 6))):
        kids.append(box("Windows%d" % b, [0, 3 + b * 6 + 1.5, -d / 2 - 0.02], [w * 0.8, 3.0, 0.04], lit))
    return {"name": name, "position": r3(pos), "children": kids}


def lamp(name, pos, side):
    return {"name": name, "position": r3(pos), "children": [
        box("Pole", [0, 2.5, 0], [0.14, 5.0, 0.14], "#5a5d66", mesh="cylinder"),
        box("Arm", [-side * 0.5, 4.95, 0], [1.0, 0.1, 0.1], "#5a5d66"),
        box("Light", [-side * 0.9, 4.85, 0], [0.4, 0.25, 0.4], "#fff2b0", mesh="sphere")]}


def prop(th, name, pos, rng):
    kind = th["scenery"]
    if kind == "houses":
        return house(name, pos, rng)
    if kind == "cacti":
        return cactus(name, pos, rng) if rng.random() < 0.75 else mesa(name, [pos[0] * 1.6, 0, pos[2]], rng)
    return tower(name, pos, rng)


def tree(name, pos, rng):
    return {"template": rng.choice(["Prefabs/Shared/Scenery/Tree", "Prefabs/Shared/Scenery/TreeRound"]),
            "name": name, "position": r3(pos)}


# ---- road ----

def road_strip(name, center, size, rot=None):
    return box(name, center, size, "#4a4a52", rot=rot, specular=0.1)


def side_road(th, z, side, index):
    """A side road on one side of the main road at z: its asphalt, and the TurnRoad with its
    points (a chaser starts out on the side road, facing the junction)."""
    rid = "r%d" % index
    sx, sz = side * 13.0, z - 3.0
    tx, tz = side * 2.2, z + 3.0
    # Facing the turn point, which lies a few units ahead along the main road.
    yaw = math.degrees(math.atan2(tx - sx, tz - sz))
    return [
        road_strip("SideRoad%d" % index, [side * (ROAD_HALF_WIDTH + 20), -0.012, z], [40, 0.02, 6]),
        box("StopLine%d" % index, [side * (ROAD_HALF_WIDTH + 1.2), 0.003, z], [0.3, 0.02, 5.4], "#f2f2f2"),
        {"id": rid, "name": "TurnRoad%d" % index,
         "components": [{"type": "RoadChase.TurnRoad", "startPoint": "#%ss" % rid, "turnPoint": "#%st" % rid}],
         "children": [
             {"id": rid + "s", "name": "StartPoint", "position": r3([sx, 0, sz]), "rotation": [0, round(yaw, 3), 0]},
             {"id": rid + "t", "name": "TurnPoint", "position": r3([tx, 0, tz])}]},
    ]


def segment(th, s, rng, counter):
    L = th["length"]
    kids = [road_strip("Asphalt", [0, -0.01, L / 2], [ROAD_HALF_WIDTH * 2, 0.02, L + 0.05])]
    for side in (-1, 1):
        kids.append(box("Edge%d" % (side + 1), [side * (ROAD_HALF_WIDTH - 0.25), 0.002, L / 2], [0.14, 0.02, L + 0.05],
                        "#f2f2f2"))
        kids.append(box("Kerb%d" % (side + 1), [side * (ROAD_HALF_WIDTH + 0.3), 0.02, L / 2], [0.6, 0.06, L + 0.05],
                        "#c9c4bb"))
    # The centre line: the shared dashes mesh (30 long, along x), turned along the road.
    kids.append({"name": "Dashes", "position": [0, 0.003, L / 2], "rotation": [0, 90, 0], "scale": [L / 30, 1, 1.4],
                 "components": [{"type": "MeshRenderer", "mesh": "Meshes/Shared/LaneDashes", "color": "#f5d442",
                                 "castShadows": False}]})
    roads = th["roads"][s % len(th["roads"])]
    road_ids, taken = [], []
    for z, side in roads:
        for sd in ([-1, 1] if side == 0 else [side]):
            index = counter[0]
            counter[0] += 1
            kids += side_road(th, z, sd, index)
            road_ids.append("#r%d" % index)
            taken.append((z, sd))
    # Scenery along both sides, clear of the side roads.
    spacing = 10 if th["scenery"] != "towers" else 12
    for i in range(int(L // spacing)):
        for side in (-1, 1):
            z = spacing / 2 + i * spacing + rng.uniform(-1.5, 1.5)
            if any(abs(z - tz) < 7 and (ts == side) for tz, ts in taken):
                continue
            x = side * (rng.uniform(9, 12) if th["scenery"] != "cacti" else rng.uniform(7, 16))
            kids.append(prop(th, "Prop%d_%d" % (i, side + 1), [x, 0, z], rng))
            if th["scenery"] == "houses" and rng.random() < 0.6:
                kids.append(tree("Tree%d_%d" % (i, side + 1), [side * rng.uniform(5, 6.5), 0, z + 3], rng))
            if th["scenery"] == "towers" and i % 2 == 0:
                kids.append(lamp("Lamp%d_%d" % (i, side + 1), [side * (ROAD_HALF_WIDTH + 1.2), 0, z], side))
    sid = "seg%d" % s
    return {"id": sid, "name": "Segment%d" % s, "position": [0, 0, s * L],
            "components": [{"type": "RoadChase.Segment", "turnRoads": road_ids, "length": L}],
            "children": kids}, road_ids


# ---- cars and the peel ----

def player_car(name, model, color, th):
    children = placed_car(model, color, CAR_LENGTH)
    children.append({"template": "Prefabs/Shared/EngineSound", "id": "engine", "position": [0, 0.4, 0.8]})
    children.append({"id": "dummy", "name": "BananaPeelDummy", "position": [0, 0.02, -2.1]})
    return {"name": name, "tag": "Player", "layer": "Player", "id": "self", "components": [
        {"type": "RoadChase.Car", "bananaPeelCooldown": th["cooldown"], "bananaPeelDummyXRange": th["swingRange"],
         "bananaPeelDummyXSpeed": th["swingSpeed"], "engineSound": "#engine", "speed": th["player"],
         "rotateSpeed": 120, "bananaPeelDummy": "#dummy"},
        {"type": "Rigidbody", "mass": 1, "interpolate": True, "freezeRotationX": True, "freezeRotationZ": True},
        {"type": "BoxCollider", "center": [0, 0.45, 0], "size": [CAR_WIDTH, 0.9, CAR_LENGTH],
         "material": {"friction": 0.0, "bounciness": 0.0}}], "children": children}


def chase_car(name, model, color, th):
    children = placed_car(model, color, CAR_LENGTH)
    children.append({"id": "face", "name": "AngryFace", "position": [0, 2.0, 0], "active": False, "children": [
        box("Eye0", [-0.18, 0.1, -0.45], [0.16, 0.16, 0.05], "#111111"),
        box("Eye1", [0.18, 0.1, -0.45], [0.16, 0.16, 0.05], "#111111"),
        box("Brow0", [-0.18, 0.28, -0.46], [0.26, 0.06, 0.05], "#111111", rot=[0, 0, -20]),
        box("Brow1", [0.18, 0.28, -0.46], [0.26, 0.06, 0.05], "#111111", rot=[0, 0, 20]),
        box("Mouth", [0, -0.18, -0.46], [0.34, 0.07, 0.05], "#111111")],
        "components": [{"type": "MeshRenderer", "mesh": "sphere", "color": "#ffcc3300", "transparent": True,
                        "castShadows": False}]})
    return {"name": name, "tag": "Traffic", "layer": "Car", "id": "self", "components": [
        {"type": "RoadChase.ChaseCar", "wheels": ["#w0", "#w1", "#w2", "#w3"], "maxSpeed": th["chaser"],
         "rotateSpeed": th["rotate"], "accel": th["accel"], "deaccel": th["deaccel"], "angryFace": "#face",
         "angryStartSize": 0.7, "angryEndSize": 1.3, "angryStartColor": "#ffd23fff", "angryEndColor": "#ff3b2fff"},
        {"type": "Rigidbody", "mass": 1, "drag": 0.8, "angularDrag": 0.5, "interpolate": True, "centerOfMass": [0, 0.25, 0]},
        {"type": "BoxCollider", "center": [0, 0.45, 0], "size": [CAR_WIDTH, 0.9, CAR_LENGTH],
         "material": {"friction": 0.1, "bounciness": 0.1}}], "children": children}


def banana_peel():
    kids = [box("Peel", [0, 0.06, 0], [0.5, 0.12, 0.36], "#f7d63a", mesh="sphere")]
    for i, yaw in enumerate((-40, 40, 180)):
        kids.append(box("Flap%d" % i, [0, 0.04, 0], [0.12, 0.06, 0.6], "#f2c81f", rot=[0, yaw, 0]))
    kids.append(box("Tip", [0, 0.14, 0], [0.08, 0.08, 0.08], "#6b4a1e"))
    # Drawn larger than it lies, so it reads on a phone from the camera's height.
    return {"name": "BananaPeel", "components": [
        {"type": "RoadChase.BananaPeel", "speed": 8},
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
        {"type": "BoxCollider", "center": [0, 0.15, 0], "size": [0.7, 0.3, 0.6]}],
        "children": [{"name": "Model", "scale": [1.8, 1.8, 1.8], "children": kids}]}


def car_path(th, kind, name):
    return "%s/%s/%s" % (kind, th["folder"], name)


# ---- the scenes ----

def scene(name, th, rng):
    L = th["length"]
    objects = [
        {"name": "Light", "rotation": [50, -30, 0], "components": [{"type": "Light", "ambient": th["ambient"]}]},
        {"name": "TouchSurface", "components": [{"type": "LevelTouchSurface"}]},
        {"id": "rig", "name": "GameCamera", "components": [{"type": "RoadChase.GameCamera"}], "children": [
            # High behind the car and looking down the road, so the chasers behind are in view.
            {"name": "Camera", "tag": "MainCamera", "position": [0, 18, -24], "rotation": [49, 0, 0],
             "components": [{"type": "Camera", "fieldOfView": 70, "farClipPlane": 300,
                             "backgroundColor": th["sky"]}]},
            # The land the cars drive on, carried along under the car.
            # Without friction: the cars' own steering sets their speed and turn every step.
            # It reaches far behind: chasers come out of side roads up to 80 behind the car.
            {"name": "Ground", "layer": "Ground", "position": [0, 0, -30], "scale": [30, 1, 20],
             "components": [{"type": "BoxCollider", "center": [0, -0.05, 0], "size": [10, 0.1, 10],
                             "material": {"friction": 0.0, "bounciness": 0.0}}],
             "children": [{"name": "Land", "position": [0, -0.05, 0],
                           "components": [{"type": "MeshRenderer", "mesh": "plane", "color": th["ground"]}]}]},
            {"name": "FarLand", "position": [0, -0.08, 120], "scale": [40, 1, 30],
             "components": [{"type": "MeshRenderer", "mesh": "plane", "color": th["ground"]}]},
        ]},
        {"id": "chasers", "name": "ChaseCars"},
        {"id": "peels", "name": "BananaPeels"},
    ]
    seg_ids, counter, first_turns = [], [0], []
    for s in range(th["segments"]):
        seg, roads = segment(th, s, rng, counter)
        objects.append(seg)
        seg_ids.append("#seg%d" % s)
        if s == 0:
            first_turns = sorted(z for z, _ in th["roads"][0])
    start_z = round(first_turns[0] + SPAWN_BEHIND - th["activeTime"] * th["player"], 2)
    objects.insert(2, {"id": "start", "name": "StartPos", "position": [0, 0, start_z]})
    objects.append({"name": "Level", "components": [{
        "type": "RoadChase.Level", "hintId": "HINT_ROADCHASE",
        "chaseInfos": [{"runX": x, "chaseDistance": d} for x, d in th["slots"]],
        "chaseCarRoot": "#chasers", "gameCamera": "#rig", "startPos": "#start",
        "carNames": [car_path(th, "Player", n) for n, _, _ in PLAYER_CARS],
        "chaseCarNames": [car_path(th, "Chaser", n) for n, _, _ in CHASERS],
        "segments": seg_ids, "bananaPeelTemplate": "Prefabs/RoadChase/BananaPeel", "bananaPeelRoot": "#peels",
        "spawnChaseCarDelay": th["spawnDelay"], "winTime": th["winTime"], "activeTime": th["activeTime"]}]})
    return {"objects": objects}


def main():
    rng = random.Random(2027)
    for name, th in THEMES.items():
        for n, model, color in PLAYER_CARS:
            write(os.path.join(PREFABS, car_path(th, "Player", n) + ".json"), player_car("Player" + n, model, color, th))
        for n, model, color in CHASERS:
            write(os.path.join(PREFABS, car_path(th, "Chaser", n) + ".json"), chase_car("Chaser" + n, model, color, th))
        write(os.path.join(ROOT, "Scenes", name + ".json"), scene(name, th, rng))
    write(os.path.join(PREFABS, "BananaPeel.json"), banana_peel())
    # The levels themselves: minicars levels generate --game RoadChase --write-set content


if __name__ == "__main__":
    main()
