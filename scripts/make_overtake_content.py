#!/usr/bin/env python3
"""Writes Overtake's content: the level scene with its road laid end to end, the road piece,
car and finish-sign templates, the driver's animation and the tutorial. The level set is the
game's own generator's (minicars levels generate --game Overtake --write-set content).

    python3 scripts/make_overtake_content.py [content-folder]

Everything is computed (seeded where random), so running it again gives the same files."""
import json
import math
import os
import random
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
PREFABS = os.path.join(ROOT, "Prefabs", "Overtake")

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_car_models import placed_car  # noqa: E402  the shared low-poly car models

ROAD_HALF_WIDTH = 3.0
LANE_OFFSET = 1.5

# The level scenes: each its own road shape, scenery and speeds. Traffic is created 150 ahead of
# the player, so the first car reaches plain view (30 ahead) after 121 / (player speed - traffic
# speed) seconds: every scene closes at 42 or more, under 3 s (levels check measures it).
THEMES = {
    "Overtake": {  # the countryside: gentle bends between trees
        "folder": "Road", "radius": 50.0, "degrees": 20.0, "straight": 20.0,
        "ground": "#6fae52", "sky": "#9fd4f0", "kerb": "#b9b2a2", "ambient": 0.45, "scenery": "trees",
        "player": 48, "traffic": 6, "accel": 30, "deaccel": 80, "lane": 4.0,
        "segments": [
            ["Straight", "Straight", "CurveLeft", "Straight", "CurveRight"],
            ["Straight", "CurveRight", "Straight", "CurveLeft", "Straight"],
            ["Straight", "Straight", "Straight"],
            ["CurveLeft", "Straight", "CurveRight", "Straight"],
            ["Straight", "Straight", "CurveRight", "CurveLeft"],
            ["Straight", "Straight", "Straight", "Straight"],
            ["CurveRight", "Straight", "CurveLeft", "Straight"],
        ]},
    "OvertakeCoast": {  # the coast: long straights and wide sweeps along the sea, palms on the sand
        "folder": "Coast", "radius": 90.0, "degrees": 15.0, "straight": 30.0,
        "ground": "#e8d49a", "sky": "#bfe6ff", "kerb": "#d9c89a", "ambient": 0.55, "scenery": "palms",
        "player": 52, "traffic": 9, "accel": 32, "deaccel": 85, "lane": 4.2,
        "segments": [
            ["Straight", "Straight", "CurveLeft", "CurveLeft", "Straight"],
            ["Straight", "CurveRight", "CurveRight", "Straight"],
            ["Straight", "Straight", "Straight"],
            ["CurveRight", "Straight", "CurveLeft", "Straight"],
            ["Straight", "Straight", "CurveLeft", "CurveRight"],
            ["Straight", "Straight", "Straight"],
        ]},
    "OvertakeCity": {  # the city at dusk: short blocks and sharp corners between towers
        "folder": "City", "radius": 32.0, "degrees": 30.0, "straight": 20.0,
        "ground": "#8d9099", "sky": "#f7c28e", "kerb": "#c9c4bb", "ambient": 0.5, "scenery": "towers",
        "player": 56, "traffic": 12, "accel": 34, "deaccel": 90, "lane": 4.5,
        "segments": [
            ["Straight", "Straight", "CurveRight", "Straight", "CurveLeft"],
            ["Straight", "CurveLeft", "Straight", "Straight", "CurveRight"],
            ["Straight", "Straight", "Straight"],
            ["CurveRight", "CurveLeft", "Straight", "Straight"],
            ["Straight", "CurveLeft", "Straight", "CurveRight"],
            ["Straight", "Straight", "Straight", "Straight"],
        ]},
}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        if isinstance(data, str):
            f.write(data)
        else:
            json.dump(data, f, indent=1)
            f.write("\n")


def r3(v):
    return [round(x, 4) for x in v]


def box(name, pos, scale, color, rot=None, **extra):
    o = {"name": name, "position": r3(pos), "scale": r3(scale),
         "components": [dict({"type": "MeshRenderer", "mesh": "box", "color": color}, **extra)]}
    if rot:
        o["rotation"] = r3(rot)
    return o


def mesh(name, kind, pos, scale, color, rot=None):
    o = box(name, pos, scale, color, rot)
    o["components"][0]["mesh"] = kind
    return o


def tree(name, pos, rng):
    h = rng.uniform(1.6, 2.6)
    return {"name": name, "position": r3(pos), "children": [
        mesh("Trunk", "cylinder", [0, h * 0.5, 0], [0.3, h, 0.3], "#7a5230"),
        mesh("Crown", "sphere", [0, h + 0.6, 0], [1.8, 1.8, 1.8], rng.choice(["#3f8a3a", "#4f9a40", "#367a36"])),
    ]}


def palm(name, pos, rng):
    h = rng.uniform(3.0, 4.2)
    lean = rng.uniform(-8, 8)
    children = [mesh("Trunk", "cylinder", [0, h * 0.5, 0], [0.28, h, 0.28], "#b08a5a", rot=[0, 0, lean])]
    for i in range(5):  # fronds: flat leaves fanned around the top
        children.append(box("Frond%d" % i, [0, h + 0.1, 0], [0.5, 0.08, 2.6],
                            rng.choice(["#2f9a4a", "#3caf55", "#278a3f"]), rot=[18, i * 72, 0]))
    if rng.random() < 0.6:
        children.append(mesh("Rock", "sphere", [rng.uniform(1, 2), 0.2, rng.uniform(-1, 1)], [1.2, 0.6, 0.9], "#a69c8c"))
    return {"name": name, "position": r3(pos), "children": children}


def tower(name, pos, yaw, rng):
    w, d, h = rng.uniform(5, 8), rng.uniform(5, 8), rng.uniform(7, 22)
    color = rng.choice(["#d98f6b", "#c9b79c", "#8fa3bf", "#b5838d", "#e0c07a", "#9db59a"])
    children = [box("Block", [0, h / 2, 0], [w, h, d], color)]
    for f in range(int(h // 3)):  # lit windows facing the road on each floor
        children.append(box("Windows%d" % f, [0, 2 + f * 3, -d / 2 - 0.02], [w * 0.8, 0.9, 0.04], "#ffe9a8"))
        children.append(box("WindowsB%d" % f, [0, 2 + f * 3, d / 2 + 0.02], [w * 0.8, 0.9, 0.04], "#ffe9a8"))
    return {"name": name, "position": r3(pos), "rotation": [0, round(yaw, 4), 0], "children": children}


def lamp(name, pos, side):
    # Tall enough that the lamp head passes above the chase camera (4.2 up) rather than through it.
    return {"name": name, "position": r3(pos), "children": [
        mesh("Pole", "cylinder", [0, 3.5, 0], [0.14, 7.0, 0.14], "#4a4d55"),
        box("Arm", [-side * 0.5, 6.95, 0], [1.0, 0.1, 0.1], "#4a4d55"),
        mesh("Light", "sphere", [-side * 0.9, 6.85, 0], [0.35, 0.25, 0.35], "#fff2b0")]}


def scenery(th, name, pos, yaw, side, rng):
    """One roadside prop of the theme at `pos`, on the `side` (-1 left, +1 right) of the road."""
    if th["scenery"] == "palms":
        return palm(name, pos, rng)
    if th["scenery"] == "towers":
        return tower(name, pos, yaw, rng)
    return tree(name, pos, rng)


# ---- road pieces ----

def road_slice(th, name, center, yaw, length):
    """A stretch of asphalt with its edge lines, centred at `center`, heading `yaw`."""
    return {"name": name, "position": r3(center), "rotation": [0, round(yaw, 4), 0], "children": [
        box("Asphalt", [0, -0.01, 0], [ROAD_HALF_WIDTH * 2, 0.02, length + 0.05], "#4a4a52"),
        box("EdgeL", [-ROAD_HALF_WIDTH + 0.2, 0.002, 0], [0.12, 0.02, length + 0.05], "#f2f2f2"),
        box("EdgeR", [ROAD_HALF_WIDTH - 0.2, 0.002, 0], [0.12, 0.02, length + 0.05], "#f2f2f2"),
        box("Kerb", [0, -0.03, 0], [ROAD_HALF_WIDTH * 2 + 0.6, 0.02, length + 0.05], th["kerb"]),
    ]}


def straight_piece(th, rng):
    L = th["straight"]
    children = [
        {"id": "start", "name": "StartPoint", "position": [0, 0, 0]},
        {"id": "end", "name": "EndPoint", "position": [0, 0, L]},
        road_slice(th, "Road", [0, 0, L / 2], 0, L),
    ]
    for i in range(int(L // 5)):
        children.append(box("Dash%d" % i, [0, 0.003, 2.5 + i * 5], [0.14, 0.02, 2.4], "#f5d442"))
    if th["scenery"] == "towers":
        for side in (-1, 1):
            children.append(scenery(th, "Tower%d" % (side + 1), [side * rng.uniform(10, 12), 0, L / 2], 0, side, rng))
            children.append(lamp("Lamp%d" % (side + 1), [side * (ROAD_HALF_WIDTH + 1.6), 0, rng.uniform(2, L - 2)], side))
    else:
        for i in range(int(L // 10)):
            side = -1 if i % 2 == 0 else 1
            children.append(scenery(th, "Prop%d" % i, [side * rng.uniform(6, 11), 0, rng.uniform(2, L - 2)], 0, side, rng))
    if th["scenery"] == "palms":  # the sea beyond the beach on the left
        children.append(box("Sea", [-40, -0.04, L / 2], [60, 0.02, L + 0.5], "#3b9bd6"))
    return {"name": "Straight", "components": [
        {"type": "Overtake.StraightRoadPiece", "startPoint": "#start", "endPoint": "#end"}], "children": children}


def curve_points(th, ccw):
    """Centre and end of a curve that starts at the origin heading +z."""
    R = th["radius"]
    a = math.radians(th["degrees"])
    if ccw:  # turning left: the centre lies on the left
        c = (-R, 0.0)
        end = (c[0] + R * math.cos(a), R * math.sin(a))
    else:
        c = (R, 0.0)
        end = (c[0] - R * math.cos(a), R * math.sin(a))
    return c, end


def on_arc(c, r, t, ccw):
    return [c[0] + r * math.cos(t), 0, r * math.sin(t)] if ccw else [c[0] - r * math.cos(t), 0, r * math.sin(t)]


def curve_piece(th, ccw, rng):
    R, degrees = th["radius"], th["degrees"]
    c, end = curve_points(th, ccw)
    slices = max(8, int(degrees / 2.5))
    step = degrees / slices
    # Slices as long as the chord at the outer kerb, so no wedge of ground shows between them.
    chord = 2 * (R + ROAD_HALF_WIDTH + 0.3) * math.sin(math.radians(step) / 2)
    children = [
        {"id": "center", "name": "CenterPoint", "position": [c[0], 0, c[1]]},
        {"id": "start", "name": "StartPoint", "position": [0, 0, 0]},
        {"id": "end", "name": "EndPoint", "position": r3([end[0], 0, end[1]])},
    ]
    for i in range(slices):
        heading = (i + 0.5) * step * (-1 if ccw else 1)  # degrees, 0 = +z
        p = on_arc(c, R, math.radians((i + 0.5) * step), ccw)
        children.append(road_slice(th, "Road%d" % i, p, heading, chord))
        if i % 2 == 0:
            children.append(box("Dash%d" % i, [p[0], 0.003, p[2]], [0.14, 0.02, 2.4], "#f5d442", rot=[0, heading, 0]))
    length = math.radians(degrees) * R
    for i in range(max(2, int(length // 10))):
        t = math.radians(rng.uniform(0.2, 0.8) * degrees)
        # Props on both sides; towers stand back further and face the road.
        out = 1 if i % 2 == 0 else -1
        dist = rng.uniform(10, 12) if th["scenery"] == "towers" else rng.uniform(6, 10)
        p = on_arc(c, R + out * dist, t, ccw)
        heading = math.degrees(t) * (-1 if ccw else 1)
        side = -out if ccw else out
        children.append(scenery(th, "Prop%d" % i, p, heading, side, rng))
    if th["scenery"] == "palms":
        for i in range(slices):
            t = math.radians((i + 0.5) * step)
            heading = (i + 0.5) * step * (-1 if ccw else 1)
            p = on_arc(c, R + (-40 if ccw else 40), t, ccw)  # the left side
            children.append(box("Sea%d" % i, [p[0], -0.04, p[2]], [60, 0.02, chord * 2], "#3b9bd6", rot=[0, heading, 0]))
    return {"name": "CurveLeft" if ccw else "CurveRight", "components": [
        {"type": "Overtake.CurveRoadPiece", "centerPoint": "#center", "startPoint": "#start", "endPoint": "#end",
         "counterClockwise": ccw}], "children": children}


def piece_end(th, kind):
    """End position (local x, z) and end yaw of a piece that starts at the origin heading +z."""
    if kind == "Straight":
        return (0.0, th["straight"]), 0.0
    c, end = curve_points(th, kind == "CurveLeft")
    return end, (-th["degrees"] if kind == "CurveLeft" else th["degrees"])


def transform(origin, yaw, local):
    y = math.radians(yaw)
    x, z = local
    return (origin[0] + x * math.cos(y) + z * math.sin(y), origin[1] - x * math.sin(y) + z * math.cos(y))


# ---- cars ----

def car_body(model, color, length):
    """The model scaled to the car's length, its middle on the pivot; wheels w0..w3 spin."""
    return placed_car(model, color, length)


def player_car(name, color, th):
    length, width, height = 2.2, 1.1, 0.42
    children = car_body("sport", color, length)
    top = 0.25 + height - 0.38  # seated in the cabin: the helmet shows through the sunroof
    children.append({"id": "driver", "name": "Driver", "position": [0, top, -0.3],
                     "components": [{"type": "Animator", "controller": "Animations/OvertakeDriver"}],
                     "children": [
                         box("Torso", [0, 0.25, 0], [0.42, 0.45, 0.3], "#2e5fa8"),
                         {"name": "Head", "position": [0, 0.62, 0], "children": [
                             mesh("Face", "sphere", [0, 0, 0], [0.34, 0.36, 0.34], "#f0c39a"),
                             mesh("Helmet", "sphere", [0, 0.05, -0.02], [0.37, 0.3, 0.37], "#f2f2f2"),
                         ]}]})
    children.append({"id": "emoji", "name": "EmojiRoot", "position": [0, 2.2, 0]})
    children.append({"template": "Prefabs/Shared/EngineSound", "id": "engine", "position": [0, 0.4, 0.8]})
    return {"name": name, "layer": "Car", "components": [
        {"type": "Overtake.Car", "wheels": ["#w0", "#w1", "#w2", "#w3"], "maxSpeed": th["player"], "minSpeed": 0,
         "accel": th["accel"], "deaccel": th["deaccel"], "changeLaneSpeed": th["lane"], "startOffset": 10, "boxCollider": "#self",
         "engineSound": "#engine", "driverAnimator": "#driver", "emojiRoot": "#emoji"},
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False, "interpolate": True},
        {"type": "BoxCollider", "center": [0, 0.55, 0], "size": [width, 1.0, length]}],
        "id": "self", "children": children}


def traffic_car(name, model, color, length=2.2, width=1.1):
    children = car_body(model, color, length)
    children.append({"id": "com", "name": "CenterOfMass", "position": [0, 0.3, 0]})
    children.append({"id": "emoji", "name": "EmojiRoot", "position": [0, 2.2, 0]})
    return {"name": name, "layer": "Car", "id": "self", "components": [
        {"type": "Overtake.TrafficCar", "wheels": ["#w0", "#w1", "#w2", "#w3"], "boxCollider": "#self",
         "centerOfMass": "#com", "emojiRoot": "#emoji"},
        {"type": "Rigidbody", "mass": 1, "interpolate": True},
        {"type": "BoxCollider", "center": [0, 0.55, 0], "size": [width, 1.1, length],
         "material": {"friction": 0.4, "bounciness": 0.1}}], "children": children}


def finish_sign():
    children = [
        mesh("PoleL", "cylinder", [-ROAD_HALF_WIDTH - 0.4, 2.0, 0], [0.2, 4.0, 0.2], "#d8d8d8"),
        mesh("PoleR", "cylinder", [ROAD_HALF_WIDTH + 0.4, 2.0, 0], [0.2, 4.0, 0.2], "#d8d8d8"),
        box("Banner", [0, 3.7, 0], [ROAD_HALF_WIDTH * 2 + 1.0, 0.9, 0.08], "#ffffff"),
    ]
    cols, rows = 14, 3
    w = (ROAD_HALF_WIDTH * 2 + 1.0) / cols
    for i in range(cols):
        for j in range(rows):
            if (i + j) % 2 == 0:
                children.append(box("Check%d_%d" % (i, j), [-(ROAD_HALF_WIDTH + 0.5) + w * (i + 0.5), 3.4 + j * 0.3, -0.05],
                                    [w, 0.3, 0.02], "#111111"))
    children.append(box("Line", [0, 0.004, 0], [ROAD_HALF_WIDTH * 2, 0.02, 0.6], "#ffffff"))
    # Confetti: fountains along the banner and at both poles, from the moment the sign appears
    # ahead until the car has driven through.
    colors = ["#ff4d4d", "#ffd23f", "#3fa9f5", "#5fd35f", "#ff7ae0"]
    spots = [-ROAD_HALF_WIDTH - 0.4, -1.6, 0, 1.6, ROAD_HALF_WIDTH + 0.4]
    for i, (x, color) in enumerate(zip(spots, colors)):
        children.append({"name": "Confetti%d" % i, "position": [x, 4.2, 0], "components": [
            {"type": "ParticleSystem", "playOnAwake": True, "looping": True, "duration": 0.8, "burstCount": 12,
             "startLifetime": 1.8, "startSpeed": 8, "startSize": 0.45, "endSize": 0.3, "startColor": color,
             "endColor": color[:7] + "00", "rateOverTime": 30, "maxParticles": 90, "gravityModifier": 0.5,
             "shape": 0, "angle": 35, "radius": 0.3}]})
    return {"name": "FinishSign", "children": children}


def driver_animation():
    def state(name, x, y):
        return {"name": name, "clip": {"length": 0.2, "tracks": [
            {"path": "Head", "property": "position", "keys": [{"time": 0.2, "value": [x, y, 0]}]},
            {"path": "Torso", "property": "position", "keys": [{"time": 0.2, "value": [x * 0.5, 0.25, 0]}]}]}}
    return {"parameters": [{"name": "Turn", "type": "INT"}], "defaultState": "Straight",
            "states": [state("Straight", 0, 0.62), state("Left", -0.12, 0.6), state("Right", 0.12, 0.6)],
            "transitions": [
                {"from": "ANY", "to": "Left", "conditions": [{"parameter": "Turn", "mode": "EQUALS", "threshold": -1}]},
                {"from": "ANY", "to": "Straight", "conditions": [{"parameter": "Turn", "mode": "EQUALS", "threshold": 0}]},
                {"from": "ANY", "to": "Right", "conditions": [{"parameter": "Turn", "mode": "EQUALS", "threshold": 1}]}]}


# ---- the scenes ----

PLAYER_COLORS = [("Red", "#e2382b"), ("Orange", "#ff8a1e")]
TRAFFIC_CARS = ["Traffic/Blue", "Traffic/Green", "Traffic/Taxi", "Traffic/White", "Traffic/Purple"]


def player_names(th):
    prefix = "" if th["folder"] == "Road" else th["folder"]
    return ["Player/%s%s" % (prefix, c) for c, _ in PLAYER_COLORS]


def scene(th):
    folder = "Prefabs/Overtake/%s/" % th["folder"]
    objects = [
        {"name": "Light", "rotation": [50, -30, 0], "components": [{"type": "Light", "ambient": th["ambient"]}]},
        {"name": "TouchSurface", "components": [{"type": "LevelTouchSurface"}]},
        {"id": "start", "name": "StartPos"},
        {"id": "rig", "name": "GameCamera", "components": [
            {"type": "Overtake.GameCamera", "cameraTransform": "#camera", "closePoint": "#close", "farPoint": "#far",
             "viewCamera": "#camera"}],
         "children": [
             {"id": "close", "name": "ClosePoint", "position": [0, 4.2, -8.6], "rotation": [15, 0, 0]},
             {"id": "far", "name": "FarPoint", "position": [0, 5.0, -7.4], "rotation": [22, 0, 0]},
             {"id": "camera", "name": "Camera", "tag": "MainCamera", "position": [0, 4.2, -8.6], "rotation": [15, 0, 0],
              "components": [{"type": "Camera", "fieldOfView": 62, "farClipPlane": 400, "backgroundColor": th["sky"]}]},
             # The land around the road, carried along with the car; its top face is the road
             # plane the traffic cars rest on.
             {"name": "Ground", "layer": "Ground", "position": [0, -0.06, 80], "scale": [60, 1, 60],
              "components": [{"type": "MeshRenderer", "mesh": "plane", "color": th["ground"]},
                             {"type": "BoxCollider", "center": [0, -0.04, 0], "size": [10, 0.1, 10]}]},
             {"id": "wind", "name": "Wind", "position": [0, 1.2, 4], "components": [
                 {"type": "ParticleSystem", "playOnAwake": False, "looping": True, "startLifetime": 0.35,
                  "startSpeed": 0.3, "startSize": 0.07, "endSize": 0.02, "startColor": "#ffffffcc",
                  "endColor": "#ffffff00", "rateOverTime": 70, "maxParticles": 120, "shape": 1, "radius": 3.2}]},
         ]},
    ]
    position, yaw = (0.0, 0.0), 0.0
    seg_ids, piece_ids = [], []
    for s, kinds in enumerate(th["segments"]):
        children, ids = [], []
        local, local_yaw = (0.0, 0.0), 0.0
        for p, kind in enumerate(kinds):
            pid = "s%dp%d" % (s, p)
            children.append({"template": folder + kind, "id": pid, "name": "%s%d" % (kind, p),
                             "position": r3([local[0], 0, local[1]]), "rotation": [0, round(local_yaw, 4), 0]})
            ids.append("#" + pid)
            end, dyaw = piece_end(th, kind)
            local = transform(local, local_yaw, end)
            local_yaw += dyaw
        sid = "seg%d" % s
        objects.append({"id": sid, "name": "Segment%d" % s, "position": r3([position[0], 0, position[1]]),
                        "rotation": [0, round(yaw, 4), 0],
                        "components": [{"type": "Overtake.RoadSegment", "pieces": ids, "pieceRoot": "#" + sid,
                                        "pieceTemplates": [folder + k for k in kinds]}],
                        "children": children})
        seg_ids.append("#" + sid)
        piece_ids += ids
        position = transform(position, yaw, local)
        yaw += local_yaw
    objects.append({"name": "Level", "components": [{
        "type": "Overtake.Level", "hintId": "HINT_OVERTAKE", "brakeDistance": 3, "slowDistance": 32,
        "laneOffset": LANE_OFFSET, "segments": seg_ids, "pieces": piece_ids, "trafficCarNames": TRAFFIC_CARS,
        "playerCarNames": player_names(th), "gameCamera": "#rig", "startPos": "#start", "windPS": "#wind",
        "trafficCarSpeed": th["traffic"], "carGap": 6, "endTime": 1.5, "emojiTemplate": "Prefabs/Shared/Emoji"}]})
    return {"objects": objects}


def main():
    rng = random.Random(2026)
    for name, th in THEMES.items():
        folder = os.path.join(PREFABS, th["folder"])
        write(os.path.join(folder, "Straight.json"), straight_piece(th, rng))
        write(os.path.join(folder, "CurveLeft.json"), curve_piece(th, True, rng))
        write(os.path.join(folder, "CurveRight.json"), curve_piece(th, False, rng))
        for (color, hexcolor), path in zip(PLAYER_COLORS, player_names(th)):
            write(os.path.join(PREFABS, path + ".json"), player_car("Player" + color, hexcolor, th))
        write(os.path.join(ROOT, "Scenes", name + ".json"), scene(th))
    write(os.path.join(PREFABS, "Traffic", "Blue.json"), traffic_car("TrafficBlue", "classic", "#2f6fd6"))
    write(os.path.join(PREFABS, "Traffic", "Green.json"), traffic_car("TrafficGreen", "pickup", "#3fa34d"))
    write(os.path.join(PREFABS, "Traffic", "Taxi.json"), traffic_car("TrafficTaxi", "taxi", "#f5c518"))
    write(os.path.join(PREFABS, "Traffic", "White.json"), traffic_car("TrafficWhite", "van", "#eeeeee", length=2.4))
    write(os.path.join(PREFABS, "Traffic", "Purple.json"), traffic_car("TrafficPurple", "muscle", "#8a4fc4"))
    write(os.path.join(PREFABS, "FinishSign.json"), finish_sign())
    write(os.path.join(ROOT, "Animations", "OvertakeDriver.json"), driver_animation())
    write(os.path.join(ROOT, "Tutorials", "Overtake_1.txt"),
          "PauseGame\nShowHandTapAndHold 0.5 0.3\nWait Tap\nHideHand\nResumeGame\n")
    # The levels themselves: minicars levels generate --game Overtake --write-set content


if __name__ == "__main__":
    main()
