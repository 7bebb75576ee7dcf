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
CURVE_RADIUS = 50.0
CURVE_DEGREES = 20.0
STRAIGHT_LENGTH = 20.0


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


# ---- road pieces ----

def road_slice(name, center, yaw, length):
    """A stretch of asphalt with its edge lines, centred at `center`, heading `yaw`."""
    return {"name": name, "position": r3(center), "rotation": [0, round(yaw, 4), 0], "children": [
        box("Asphalt", [0, -0.01, 0], [ROAD_HALF_WIDTH * 2, 0.02, length + 0.05], "#4a4a52"),
        box("EdgeL", [-ROAD_HALF_WIDTH + 0.2, 0.002, 0], [0.12, 0.02, length + 0.05], "#f2f2f2"),
        box("EdgeR", [ROAD_HALF_WIDTH - 0.2, 0.002, 0], [0.12, 0.02, length + 0.05], "#f2f2f2"),
        box("Kerb", [0, -0.03, 0], [ROAD_HALF_WIDTH * 2 + 0.6, 0.02, length + 0.05], "#b9b2a2"),
    ]}


def straight_piece(rng):
    L = STRAIGHT_LENGTH
    children = [
        {"id": "start", "name": "StartPoint", "position": [0, 0, 0]},
        {"id": "end", "name": "EndPoint", "position": [0, 0, L]},
        road_slice("Road", [0, 0, L / 2], 0, L),
    ]
    for i in range(4):
        children.append(box("Dash%d" % i, [0, 0.003, 2.5 + i * 5], [0.14, 0.02, 2.4], "#f5d442"))
    for i in range(2):
        side = -1 if i == 0 else 1
        children.append(tree("Tree%d" % i, [side * rng.uniform(6, 11), 0, rng.uniform(2, L - 2)], rng))
    return {"name": "Straight", "components": [
        {"type": "Overtake.StraightRoadPiece", "startPoint": "#start", "endPoint": "#end"}], "children": children}


def curve_points(ccw):
    """Centre and end of a curve that starts at the origin heading +z."""
    a = math.radians(CURVE_DEGREES)
    if ccw:  # turning left: the centre lies on the left
        c = (-CURVE_RADIUS, 0.0)
        end = (c[0] + CURVE_RADIUS * math.cos(a), CURVE_RADIUS * math.sin(a))
    else:
        c = (CURVE_RADIUS, 0.0)
        end = (c[0] - CURVE_RADIUS * math.cos(a), CURVE_RADIUS * math.sin(a))
    return c, end


def curve_piece(ccw, rng):
    c, end = curve_points(ccw)
    slices = 8
    step = CURVE_DEGREES / slices
    # Slices as long as the chord at the outer kerb, so no wedge of grass shows between them.
    chord = 2 * (CURVE_RADIUS + ROAD_HALF_WIDTH + 0.3) * math.sin(math.radians(step) / 2)
    children = [
        {"id": "center", "name": "CenterPoint", "position": [c[0], 0, c[1]]},
        {"id": "start", "name": "StartPoint", "position": [0, 0, 0]},
        {"id": "end", "name": "EndPoint", "position": r3([end[0], 0, end[1]])},
    ]
    for i in range(slices):
        heading = (i + 0.5) * step * (-1 if ccw else 1)  # degrees, 0 = +z
        # Point on the centre line at that heading.
        t = math.radians((i + 0.5) * step)
        if ccw:
            p = [c[0] + CURVE_RADIUS * math.cos(t), 0, CURVE_RADIUS * math.sin(t)]
        else:
            p = [c[0] - CURVE_RADIUS * math.cos(t), 0, CURVE_RADIUS * math.sin(t)]
        children.append(road_slice("Road%d" % i, p, heading, chord))
        if i % 2 == 0:
            children.append(box("Dash%d" % i, [p[0], 0.003, p[2]], [0.14, 0.02, 2.4], "#f5d442", rot=[0, heading, 0]))
    outer = 1 if ccw else -1  # trees on the outside of the bend
    for i in range(2):
        t = math.radians(rng.uniform(0.2, 0.8) * CURVE_DEGREES)
        r = CURVE_RADIUS + outer * rng.uniform(6, 10) * (1 if i == 0 else -1)
        p = [c[0] + r * math.cos(t), 0, r * math.sin(t)] if ccw else [c[0] - r * math.cos(t), 0, r * math.sin(t)]
        children.append(tree("Tree%d" % i, p, rng))
    return {"name": "CurveLeft" if ccw else "CurveRight", "components": [
        {"type": "Overtake.CurveRoadPiece", "centerPoint": "#center", "startPoint": "#start", "endPoint": "#end",
         "counterClockwise": ccw}], "children": children}


def piece_end(kind):
    """End position (local x, z) and end yaw of a piece that starts at the origin heading +z."""
    if kind == "Straight":
        return (0.0, STRAIGHT_LENGTH), 0.0
    c, end = curve_points(kind == "CurveLeft")
    return end, (-CURVE_DEGREES if kind == "CurveLeft" else CURVE_DEGREES)


def transform(origin, yaw, local):
    y = math.radians(yaw)
    x, z = local
    return (origin[0] + x * math.cos(y) + z * math.sin(y), origin[1] - x * math.sin(y) + z * math.cos(y))


# ---- cars ----

def car_body(model, color, length):
    """The model scaled to the car's length, its middle on the pivot; wheels w0..w3 spin."""
    return placed_car(model, color, length)


def player_car(name, color):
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
        {"type": "Overtake.Car", "wheels": ["#w0", "#w1", "#w2", "#w3"], "maxSpeed": 22, "minSpeed": 0,
         "accel": 14, "deaccel": 30, "changeLaneSpeed": 3.5, "startOffset": 10, "boxCollider": "#self",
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


# ---- the scene ----

SEGMENTS = [
    ["Straight", "Straight", "CurveLeft", "Straight", "CurveRight"],
    ["Straight", "CurveRight", "Straight", "CurveLeft", "Straight"],
    ["Straight", "Straight", "Straight"],
    ["CurveLeft", "Straight", "CurveRight", "Straight"],
    ["Straight", "Straight", "CurveRight", "CurveLeft"],
    ["Straight", "Straight", "Straight", "Straight"],
    ["CurveRight", "Straight", "CurveLeft", "Straight"],
]

PLAYER_CARS = ["Player/Red", "Player/Orange"]
TRAFFIC_CARS = ["Traffic/Blue", "Traffic/Green", "Traffic/Taxi", "Traffic/White", "Traffic/Purple"]


def scene():
    objects = [
        {"name": "Light", "rotation": [50, -30, 0], "components": [{"type": "Light", "ambient": 0.45}]},
        {"name": "TouchSurface", "components": [{"type": "LevelTouchSurface"}]},
        {"id": "start", "name": "StartPos"},
        {"id": "rig", "name": "GameCamera", "components": [
            {"type": "Overtake.GameCamera", "cameraTransform": "#camera", "closePoint": "#close", "farPoint": "#far",
             "viewCamera": "#camera"}],
         "children": [
             {"id": "close", "name": "ClosePoint", "position": [0, 4.2, -8.6], "rotation": [15, 0, 0]},
             {"id": "far", "name": "FarPoint", "position": [0, 5.0, -7.4], "rotation": [22, 0, 0]},
             {"id": "camera", "name": "Camera", "tag": "MainCamera", "position": [0, 4.2, -8.6], "rotation": [15, 0, 0],
              "components": [{"type": "Camera", "fieldOfView": 62, "farClipPlane": 400, "backgroundColor": "#9fd4f0"}]},
             # The land around the road, carried along with the car; its top face is the road
             # plane the traffic cars rest on.
             {"name": "Ground", "layer": "Ground", "position": [0, -0.06, 80], "scale": [60, 1, 60],
              "components": [{"type": "MeshRenderer", "mesh": "plane", "color": "#6fae52"},
                             {"type": "BoxCollider", "center": [0, -0.04, 0], "size": [10, 0.1, 10]}]},
             {"id": "wind", "name": "Wind", "position": [0, 1.2, 4], "components": [
                 {"type": "ParticleSystem", "playOnAwake": False, "looping": True, "startLifetime": 0.35,
                  "startSpeed": 0.3, "startSize": 0.07, "endSize": 0.02, "startColor": "#ffffffcc",
                  "endColor": "#ffffff00", "rateOverTime": 70, "maxParticles": 120, "shape": 1, "radius": 3.2}]},
         ]},
    ]
    position, yaw = (0.0, 0.0), 0.0
    seg_ids, piece_ids = [], []
    for s, kinds in enumerate(SEGMENTS):
        children, ids = [], []
        local, local_yaw = (0.0, 0.0), 0.0
        for p, kind in enumerate(kinds):
            pid = "s%dp%d" % (s, p)
            children.append({"template": "Prefabs/Overtake/Road/" + kind, "id": pid, "name": "%s%d" % (kind, p),
                             "position": r3([local[0], 0, local[1]]), "rotation": [0, round(local_yaw, 4), 0]})
            ids.append("#" + pid)
            end, dyaw = piece_end(kind)
            local = transform(local, local_yaw, end)
            local_yaw += dyaw
        sid = "seg%d" % s
        objects.append({"id": sid, "name": "Segment%d" % s, "position": r3([position[0], 0, position[1]]),
                        "rotation": [0, round(yaw, 4), 0],
                        "components": [{"type": "Overtake.RoadSegment", "pieces": ids, "pieceRoot": "#" + sid,
                                        "pieceTemplates": ["Prefabs/Overtake/Road/" + k for k in kinds]}],
                        "children": children})
        seg_ids.append("#" + sid)
        piece_ids += ids
        position = transform(position, yaw, local)
        yaw += local_yaw
    objects.append({"name": "Level", "components": [{
        "type": "Overtake.Level", "hintId": "HINT_OVERTAKE", "brakeDistance": 2, "slowDistance": 8,
        "laneOffset": LANE_OFFSET, "segments": seg_ids, "pieces": piece_ids, "trafficCarNames": TRAFFIC_CARS,
        "playerCarNames": PLAYER_CARS, "gameCamera": "#rig", "startPos": "#start", "windPS": "#wind",
        "trafficCarSpeed": 8, "carGap": 6, "endTime": 1.5, "emojiTemplate": "Prefabs/Shared/Emoji"}]})
    return {"objects": objects}


def main():
    rng = random.Random(2026)
    write(os.path.join(PREFABS, "Road", "Straight.json"), straight_piece(rng))
    write(os.path.join(PREFABS, "Road", "CurveLeft.json"), curve_piece(True, rng))
    write(os.path.join(PREFABS, "Road", "CurveRight.json"), curve_piece(False, rng))
    write(os.path.join(PREFABS, "Player", "Red.json"), player_car("PlayerRed", "#e2382b"))
    write(os.path.join(PREFABS, "Player", "Orange.json"), player_car("PlayerOrange", "#ff8a1e"))
    write(os.path.join(PREFABS, "Traffic", "Blue.json"), traffic_car("TrafficBlue", "classic", "#2f6fd6"))
    write(os.path.join(PREFABS, "Traffic", "Green.json"), traffic_car("TrafficGreen", "pickup", "#3fa34d"))
    write(os.path.join(PREFABS, "Traffic", "Taxi.json"), traffic_car("TrafficTaxi", "taxi", "#f5c518"))
    write(os.path.join(PREFABS, "Traffic", "White.json"), traffic_car("TrafficWhite", "van", "#eeeeee", length=2.4))
    write(os.path.join(PREFABS, "Traffic", "Purple.json"), traffic_car("TrafficPurple", "muscle", "#8a4fc4"))
    write(os.path.join(PREFABS, "FinishSign.json"), finish_sign())
    write(os.path.join(ROOT, "Animations", "OvertakeDriver.json"), driver_animation())
    write(os.path.join(ROOT, "Scenes", "Overtake.json"), scene())
    write(os.path.join(ROOT, "Tutorials", "Overtake_1.txt"),
          "PauseGame\nShowHandTapAndHold 0.5 0.3\nWait Tap\nHideHand\nResumeGame\n")
    # The levels themselves: minicars levels generate --game Overtake --write-set content
