#!/usr/bin/env python3
"""Writes DrivePark's content: three street scenes (the suburb, downtown, the harbour), each a row
of road blocks laid end to end with the camera rig and the level, and the templates of the cell
markings, the player's cars, the parked cars and the explosion, and the tyre-skid sound. The level
set is the game's own generator's (minicars levels generate --game DrivePark --write-set content).

    python3 scripts/make_drivepark_content.py [content-folder]

Everything is computed (seeded where random), so running it again gives the same files. The
street numbers here are the ones the game's level set is ordered by (DrivePark::Park::SceneStreet);
`levels check` reads them back from the scenes."""
import json
import os
import random
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
PREFABS = os.path.join(ROOT, "Prefabs", "DrivePark")

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_car_models import MODELS, placed_car  # noqa: E402  the shared low-poly car models
import synth_sounds  # noqa: E402  the game's sound synthesiser

CELL_OFFSET = 0.5
CELL_DEPTH = 4.0    # a no-parking detector across the street, centred on the kerb line
CELL_INSET = 0.1    # the detector stops this short of the cell's ends
CAR_LENGTH, CAR_WIDTH = 2.2, 1.1
PARKED = [("Blue", "classic", "#3f73d9", 2.2), ("Green", "pickup", "#3fae4a", 2.3), ("Taxi", "classic", "#f7c325", 2.2),
          ("White", "classic", "#eef0f2", 2.1), ("Purple", "muscle", "#8e5bd1", 2.25)]
PARKED_WIDTH = 1.15

THEMES = {
    "DrivePark": {  # the suburb: lawns, houses and trees, wide cells, an easy pace
        "cell": 3.4, "cells": 6, "width": 9.0, "side": 2.4, "speed": 9, "drift": [3.3, 0, 2.5], "spin": 300,
        "block": 21.4, "blocks": 6, "ground": "#7dbb5c", "sky": "#a9dcf5", "walk": "#d8d2c4", "asphalt": "#55575f", "scenery": "houses",
        "ambient": 0.5},
    "DriveParkDowntown": {  # downtown: towers close to a narrower street, shorter cells, faster
        "cell": 3.2, "cells": 6, "width": 8.4, "side": 2.4, "speed": 10, "drift": [3.0, 0, 2.2], "spin": 320,
        "block": 20.2, "blocks": 6, "ground": "#8d9099", "sky": "#f4c8a0", "walk": "#c4c0b8", "asphalt": "#3b3d44", "scenery": "towers",
        "ambient": 0.5},
    "DriveParkHarbour": {  # the harbour quay: containers and cranes by the water, long cells, fastest
        "cell": 3.6, "cells": 5, "width": 10.0, "side": 2.8, "speed": 11, "drift": [3.6, 0, 2.8], "spin": 300,
        "block": 19.0, "blocks": 6, "ground": "#9a9488", "sky": "#c4e4f4", "walk": "#b5aa96", "asphalt": "#7a7873", "scenery": "harbour",
        "ambient": 0.55},
}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def r3(v):
    return [round(x, 4) for x in v]


def box(name, pos, scale, color, rot=None, mesh="box"):
    o = {"name": name, "position": r3(pos), "scale": r3(scale),
         "components": [{"type": "MeshRenderer", "mesh": mesh, "color": color}]}
    if rot:
        o["rotation"] = r3(rot)
    return o


# ---- templates ----

def no_parking_cell(cell):
    """A red hatched bay with its detector; local +z points from the kerb into the street."""
    kids = [box("Bay", [0, 0.012, 1.1], [cell - 0.3, 0.01, 2.0], "#c94040")]
    for i in (-1, 1):  # the cross
        kids.append(box("Cross%d" % (i + 1), [0, 0.02, 1.1], [0.16, 0.01, 2.3], "#f4f1ea", rot=[0, 40 * i, 0]))
    return {"name": "NoParkingCell", "layer": "Trigger", "components": [
        {"type": "DrivePark.NoParkingDetector"},
        {"type": "BoxCollider", "isTrigger": True, "center": [0, 0.5, 0], "size": [cell - 2 * CELL_INSET, 1.0, CELL_DEPTH]}],
        "children": kids}


def parking_cell(cell):
    """The free bay, outlined in green; shown when a drift ends on a no-parking cell."""
    kids = []
    for z, name in ((0.15, "Outer"), (2.05, "Inner")):
        kids.append(box(name, [0, 0.02, z], [cell - 0.3, 0.01, 0.12], "#3fd45a"))
    for x, name in ((-(cell - 0.3) / 2, "Left"), ((cell - 0.3) / 2, "Right")):
        kids.append(box(name, [x, 0.02, 1.1], [0.12, 0.01, 2.0], "#3fd45a"))
    return {"name": "ParkingCell", "children": kids}


def parked_car(name, model, color, length):
    kids = placed_car(model, color, length, wheel_ids=False, parked=True)
    kids.append({"id": "emoji", "name": "EmojiRoot", "position": [0, 2.0, 0]})
    return {"name": "Parked" + name, "tag": "Traffic", "layer": "Car", "components": [
        {"type": "DrivePark.ParkingCar", "emojiRoot": "#emoji"},
        {"type": "BoxCollider", "center": [0, 0.55, 0], "size": [PARKED_WIDTH if length > 2.15 else 1.1, 1.0, length]}],
        "children": kids}


def player_car(name, model, color, th):
    p = MODELS[model]
    scale = CAR_LENGTH / p["L"]
    kids = placed_car(model, color, CAR_LENGTH)
    radius = round(p["R"] * scale, 4)
    rest = 0.13  # the suspension's length under the car's weight: the wheels stand on the ground
    colliders = []
    for i, k in enumerate([k for k in kids if str(k.get("id", "")).startswith("w")]):
        x, y, z = k["position"]
        kids.append({"id": "wc%d" % i, "name": "WheelCollider%d" % i, "position": r3([x, radius + rest, z]), "components": [
            {"type": "WheelCollider", "radius": radius, "suspensionDistance": 0.2, "spring": 35000, "damper": 4500,
             "forwardFriction": 0, "sidewaysFriction": 0}]})
        colliders.append("#wc%d" % i)
    # Skid marks from the rear wheels (the second axle).
    for i in (2, 3):
        kids.append({"id": "trail%d" % i, "name": "Skid%d" % i, "components": [
            {"type": "DrivePark.TrailEmitter", "width": 0.2, "decayTime": 2.5, "material": "#1e1e1ebf", "wheel": "#wc%d" % i}]})
    kids.append({"id": "emoji", "name": "EmojiRoot", "position": [0, 2.2, 0]})
    kids.append({"template": "Prefabs/Shared/EngineSound", "id": "engine", "position": [0, 0.4, 0.8]})
    kids.append({"id": "skid", "name": "DriftSound", "components": [
        {"type": "AudioSource", "output": "SFX", "clip": "Sounds/Skid", "loop": True, "spatialBlend": 0.3, "minDistance": 12}]})
    return {"name": name, "tag": "Player", "layer": "Car", "components": [
        {"type": "DrivePark.Car", "emojiRoot": "#emoji", "maxSpeed": th["speed"], "rotateSpeed": 90,
         "driftOffset": th["drift"], "driftRotateSpeed": th["spin"], "jumpSpeed": 8, "centerOfMass": [0, -0.1, 0],
         "driftSound": "#skid", "engineSound": "#engine", "trailEmitters": ["#trail2", "#trail3"],
         "allWheels": colliders, "allWheelDisplays": ["#w0", "#w1", "#w2", "#w3"], "size": [CAR_WIDTH, 0.7, CAR_LENGTH]},
        {"type": "Rigidbody", "mass": 1000, "freezeRotationX": True, "freezeRotationZ": True, "angularDrag": 0},
        {"type": "BoxCollider", "center": [0, 0.6, 0], "size": [CAR_WIDTH, 0.7, CAR_LENGTH],
         "material": {"friction": 0, "bounciness": 0}}],
        "children": kids}


def explosion():
    return {"name": "Explosion", "components": [{"type": "AutoDestroy", "time": 1.5}], "children": [
        {"name": "Burst", "components": [
            {"type": "ParticleSystem", "playOnAwake": True, "looping": False, "duration": 0.3, "burstCount": 24,
             "startLifetime": 0.7, "startSpeed": 6, "startSize": 0.6, "endSize": 0.1, "startColor": "#ffb43a",
             "endColor": "#ff3a1a00", "rateOverTime": 0, "maxParticles": 30, "gravityModifier": 0.3,
             "shape": 1, "radius": 0.3}]}]}


# ---- scenery ----

def house(name, pos, rng):
    w, d, h = rng.uniform(4, 6), rng.uniform(4, 6), rng.uniform(2.6, 3.6)
    wall = rng.choice(["#f1e3c8", "#e7c9a9", "#cfe0e8", "#f3d7d7", "#e0e8c8"])
    roof = rng.choice(["#a0443a", "#6a4a3a", "#4a5a6a"])
    return {"name": name, "position": r3(pos), "children": [
        box("Walls", [0, h / 2, 0], [w, h, d], wall),
        box("Roof", [0, h + 0.5, 0], [w + 0.4, 1.0, d + 0.4], roof),
        box("Door", [0, 0.9, -d / 2 - 0.02 if pos[0] > 0 else d / 2 + 0.02], [0.9, 1.8, 0.05], "#7a5230")]}


def tree(name, pos, rng):
    h = rng.uniform(1.6, 2.4)
    return {"name": name, "position": r3(pos), "children": [
        box("Trunk", [0, h / 2, 0], [0.3, h, 0.3], "#7a5230", mesh="cylinder"),
        box("Crown", [0, h + 0.6, 0], [1.8, 1.8, 1.8], rng.choice(["#3f8a3a", "#4f9a40", "#367a36"]), mesh="sphere")]}


def tower(name, pos, rng):
    w, d, h = rng.uniform(6, 9), rng.uniform(6, 9), rng.uniform(8, 20)
    color = rng.choice(["#d98f6b", "#c9b79c", "#8fa3bf", "#b5838d", "#e0c07a", "#9db59a"])
    kids = [box("Block", [0, h / 2, 0], [w, h, d], color)]
    for f in range(int(h // 3)):
        kids.append(box("Windows%d" % f, [0, 2 + f * 3, 0], [w + 0.04, 0.9, d * 0.8], "#ffe9a8"))
    return {"name": name, "position": r3(pos), "children": kids}


def container(name, pos, rng):
    color = rng.choice(["#c8473b", "#3b78c8", "#3ba05a", "#d9a136", "#8a8f96"])
    stack = rng.randint(1, 3)
    return {"name": name, "position": r3(pos), "children": [
        box("Box%d" % i, [0, 0.65 + i * 1.3, 0], [2.4, 1.3, 5.8], color if i % 2 == 0 else "#6d7680") for i in range(stack)]}


def scenery(th, block, rng):
    L, half = th["block"], th["width"] / 2
    kids = []
    if th["scenery"] == "houses":
        for side in (-1, 1):
            for i in range(int(L // 9)):
                kids.append(house("House%d_%d" % (side + 1, i), [side * (half + 7), 0, 4 + i * 9], rng))
                kids.append(tree("Tree%d_%d" % (side + 1, i), [side * (half + 3.2), 0, 1.5 + i * 9 + rng.uniform(0, 3)], rng))
    elif th["scenery"] == "towers":
        for side in (-1, 1):
            for i in range(int(L // 8)):
                kids.append(tower("Tower%d_%d" % (side + 1, i), [side * (half + 7.5), 0, 4 + i * 8], rng))
            for i in range(int(L // 7)):  # street lamps and planters along the kerb
                kids.append(box("Lamp%d_%d" % (side + 1, i), [side * (half + 0.9), 1.8, 2 + i * 7], [0.15, 3.6, 0.15], "#2d3036", mesh="cylinder"))
                kids.append(box("LampHead%d_%d" % (side + 1, i), [side * (half + 0.7), 3.6, 2 + i * 7], [0.5, 0.18, 0.3], "#fff2b0"))
                kids.append(box("Planter%d_%d" % (side + 1, i), [side * (half + 1.9), 0.35, 5.5 + i * 7], [0.9, 0.5, 0.9], "#5aa05a"))
    else:
        # The quay's edge just beyond the left pavement, the water below it.
        kids.append(box("Water", [-(half + 2.9 + 18), -0.3, L / 2], [36, 0.1, L + 0.1], "#2f7fc0"))
        kids.append(box("QuayEdge", [-(half + 2.8), 0.1, L / 2], [0.3, 0.3, L + 0.05], "#e8d24a"))
        for i in range(int(L // 6)):
            kids.append(box("Bollard%d" % i, [-(half + 2.3), 0.3, 2 + i * 6], [0.35, 0.6, 0.35], "#2d3238", mesh="cylinder"))
        for i in range(int(L // 7.5)):
            kids.append(container("Container%d" % i, [half + 5, 0, 4 + i * 8], rng))
        if block % 2 == 0:
            kids.append({"name": "Crane", "position": [half + 9.5, 0, L / 2], "children": [
                box("Leg", [0, 6, 0], [0.6, 12, 0.6], "#e0a020"),
                box("Jib", [-5, 12, 0], [12, 0.6, 0.6], "#e0a020")]})
    return kids


def road_block(th, index, rng):
    L, w, cell = th["block"], th["width"], th["cell"]
    bid = "block%d" % index
    kids = [
        # The asphalt is what the wheels stand on; the pavements beyond are drawn only.
        # It reaches back over the block before, so the street has ground where the first car starts.
        {"name": "Asphalt", "layer": "Road", "position": [0, -0.05, L / 2], "components": [
            {"type": "BoxCollider", "center": [0, 0, -1.5], "size": [w + 1, 0.1, L + 3]}]},
        box("Paint", [0, 0.003, L / 2], [w + 1, 0.002, L + 0.02], th["asphalt"]),
        box("WalkL", [-(w / 2 + 1.6), 0.06, L / 2], [2.2, 0.12, L + 0.02], th["walk"]),
        box("WalkR", [w / 2 + 1.6, 0.06, L / 2], [2.2, 0.12, L + 0.02], th["walk"]),
        box("Crossing", [0, 0.006, 0.25], [w, 0.01, 0.5], "#e9e6dc"),
        {"id": bid + "cells", "name": "Cells"},
        {"id": bid + "cars", "name": "ParkedCars"},
        {"id": bid + "arrow", "name": "TurnArrow", "position": [0, 0.03, CELL_OFFSET + cell / 2], "children": [
            box("Shaft", [0.2, 0, 0], [1.4, 0.01, 0.35], "#ffffff"),
            box("HeadA", [-0.55, 0, 0.22], [0.8, 0.011, 0.3], "#ffffff", rot=[0, -40, 0]),
            box("HeadB", [-0.55, 0, -0.22], [0.8, 0.011, 0.3], "#ffffff", rot=[0, 40, 0])]},
        {"name": "CarDetector", "layer": "Trigger", "position": [0, 0.5, L / 2], "components": [
            {"type": "DrivePark.CarDetector", "roadBlock": "#" + bid},
            {"type": "BoxCollider", "isTrigger": True, "size": [w, 1.0, L]}]},
    ]
    for i in range(int(L // 4)):  # the centre line
        kids.append(box("Dash%d" % i, [0, 0.006, 1 + i * 4], [0.14, 0.01, 2.0], "#f5d442"))
    kids += scenery(th, index, rng)
    return {"id": bid, "name": "RoadBlock%d" % index, "position": [0, 0, index * L], "components": [
        {"type": "DrivePark.RoadBlock", "length": L, "noParkingCellTemplate": "Prefabs/DrivePark/%s/NoParkingCell" % folder(th),
         "parkingCellTemplate": "Prefabs/DrivePark/%s/ParkingCell" % folder(th), "cellRoot": "#" + bid + "cells",
         "parkingCarRoot": "#" + bid + "cars", "cellOffset": CELL_OFFSET, "cellLength": cell,
         "numCellPerSide": th["cells"], "width": w, "parkingCarSideDistance": th["side"], "turnArrow": "#" + bid + "arrow"}],
        "children": kids}


def folder(th):
    return {"houses": "Suburb", "towers": "Downtown", "harbour": "Harbour"}[th["scenery"]]


PLAYER = [("Red", "sport", "#e2382b"), ("Orange", "sport", "#ff8a1e")]


def scene(name, th, rng):
    objects = [
        {"name": "Light", "rotation": [55, -30, 0], "components": [{"type": "Light", "ambient": th["ambient"]}]},
        {"name": "TouchSurface", "components": [{"type": "LevelTouchSurface"}]},
        {"id": "rig", "name": "GameCamera", "position": [0, 0, -1.5], "components": [{"type": "DrivePark.GameCamera", "viewCamera": "#camera"}],
         "children": [
             {"id": "camera", "name": "Camera", "tag": "MainCamera", "position": [0, 19.5, -6.5], "rotation": [63, 0, 0],
              "components": [{"type": "Camera", "fieldOfView": 60, "farClipPlane": 200, "backgroundColor": th["sky"]}]},
             # The land around the street, carried along with the view (drawn only).
             {"name": "Land", "position": [0, -0.12, 10], "scale": [12, 1, 12],
              "components": [{"type": "MeshRenderer", "mesh": "plane", "color": th["ground"]}]}]},
        {"id": "blocks", "name": "Blocks", "children": [road_block(th, i, rng) for i in range(th["blocks"])]},
        {"name": "Level", "components": [{
            "type": "DrivePark.Level", "hintId": "HINT_DRIVEPARK", "gameCamera": "#rig",
            "parkingCarNames": ["Parked/%s" % p[0] for p in PARKED],
            "carNames": ["%s/Player%s" % (folder(th), c) for c, _, _ in PLAYER], "blockRoot": "#blocks",
            "explosionTemplate": "Prefabs/DrivePark/Explosion", "emojiTemplate": "Prefabs/Shared/Emoji"}]},
    ]
    return {"objects": objects}


def skid_sound():
    """A tyre squeal: band-passed noise under a wavering whine, looped."""
    seconds = 1.2
    n = int(seconds * synth_sounds.RATE)
    noise = synth_sounds.bandpass([synth_sounds.rng.uniform(-1, 1) for _ in range(n)], 1800)
    squeal = synth_sounds.tone(1250, seconds, harmonics=(1.0, 0.4), decay=0.0, attack=0.05, vibrato=0.02)
    mixed = [0.7 * a + 0.5 * b for a, b in zip(noise, squeal)]
    synth_sounds.OUT = os.path.join(ROOT, "Sounds")
    synth_sounds.write("Skid", synth_sounds.make_loop(mixed, 0.1), peak=0.6, loop=True)


def main():
    rng = random.Random(2027)
    for name, th in THEMES.items():
        f = folder(th)
        write(os.path.join(PREFABS, f, "NoParkingCell.json"), no_parking_cell(th["cell"]))
        write(os.path.join(PREFABS, f, "ParkingCell.json"), parking_cell(th["cell"]))
        for color, model, hexcolor in PLAYER:
            write(os.path.join(PREFABS, f, "Player%s.json" % color), player_car("Player" + color, model, hexcolor, th))
        write(os.path.join(ROOT, "Scenes", name + ".json"), scene(name, th, rng))
    for p in PARKED:
        write(os.path.join(PREFABS, "Parked", p[0] + ".json"), parked_car(*p))
    write(os.path.join(PREFABS, "Explosion.json"), explosion())
    skid_sound()
    # The levels themselves: minicars levels generate --game DrivePark --write-set content


if __name__ == "__main__":
    main()
