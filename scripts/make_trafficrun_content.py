#!/usr/bin/env python3
"""Writes TrafficRun's content: one scene per level, made from the level's route description
(content/Levels/TrafficRun/<name>.txt: the start, the route's points and arcs, the finish and the
lanes), and the templates under Prefabs/TrafficRun: the player's cars, the passing cars and
trains, the lane roads and railways, the crossing alarm, the finish line and the explosion.

The levels come first, from the game's own generator:

    minicars levels generate --game TrafficRun --write-set content
    python3 scripts/make_trafficrun_content.py [content-folder]

A route with arcs is laid through the countryside, a route that zigzags (or crosses a railway
without arcs) through the port, a straight one through the city. Everything is computed (seeded
where random), so running it again gives the same files."""
import glob
import json
import math
import os
import random
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
PREFABS = os.path.join(ROOT, "Prefabs", "TrafficRun")

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_car_models import placed_car  # noqa: E402  the shared low-poly car models

LANE_HALF_LENGTH = 45.0   # as the route model's lanes
CAR_LANE_WIDTH = 3.5
TRACK_WIDTH = 4.0
ROUTE_WIDTH = 3.0

THEMES = {
    "city": {"ground": "#8e9198", "sky": "#a9d2f2", "route": "#c9c4bb", "ambient": 0.5},
    "country": {"ground": "#6fae52", "sky": "#9fd4f0", "route": "#b99a6b", "ambient": 0.45},
    "port": {"ground": "#c9b98f", "sky": "#bfe6ff", "route": "#9a9ca3", "ambient": 0.55},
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


# ---- the route description, read as the game reads it ----

def read_level(path):
    words = open(path, encoding="utf-8").read().split()
    it = iter(words)
    lvl = {"tutorial": next(it)}
    assert next(it) == "start"
    lvl["start"] = (float(next(it)), float(next(it)))
    assert next(it) == "route"
    points, has_arc = [], False
    for _ in range(int(next(it))):
        kind = next(it)
        if kind == "point":
            points.append((float(next(it)), float(next(it))))
        else:  # an arc of a curve group: radius (cos t, sin t) around its centre
            has_arc = True
            cx, cz, r, a0, a1, n = (float(next(it)) for _ in range(6))
            n = max(int(n), 2)
            for i in range(n):
                t = math.radians(a0 + (a1 - a0) * i / (n - 1))
                points.append((cx + r * math.cos(t), cz + r * math.sin(t)))
    assert next(it) == "finish"
    lvl["finish"] = (float(next(it)), float(next(it)))
    assert next(it) == "lanes"
    lanes = []
    for _ in range(int(next(it))):
        kind = next(it)
        lane = {"kind": kind, "z": float(next(it)), "dir": int(next(it)), "speed": float(next(it)),
                "min": float(next(it)), "max": float(next(it))}
        if kind == "train":
            lane["delay"] = float(next(it))
        lanes.append(lane)
    lvl["points"], lvl["lanes"] = points, lanes
    zigzag = any(abs(x) > 0.01 for x, _ in points) and not has_arc
    trains = any(l["kind"] == "train" for l in lanes)
    lvl["theme"] = "country" if has_arc else ("port" if zigzag or trains else "city")
    return lvl


def route_line(lvl):
    return [lvl["start"]] + lvl["points"] + [lvl["finish"]]


def route_x(line, z):
    """The route's x where it passes z (the nearest end outside its span)."""
    for (x0, z0), (x1, z1) in zip(line, line[1:]):
        if min(z0, z1) <= z <= max(z0, z1) and z1 != z0:
            return x0 + (x1 - x0) * (z - z0) / (z1 - z0)
    return line[0][0] if z < line[0][1] else line[-1][0]


def on_lane(lvl, z, pad):
    for l in lvl["lanes"]:
        half = (TRACK_WIDTH if l["kind"] == "train" else CAR_LANE_WIDTH) / 2
        if abs(z - l["z"]) < half + pad:
            return True
    return False


# ---- templates ----

def car_animation():
    """The player's car bobs on its springs while it drives ("IsRunning")."""
    def state(name, clip):
        return {"name": name, "clip": clip}
    run = {"length": 0.3, "loop": True, "tracks": [
        {"path": "Model", "property": "position",
         "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.15, "value": [0, 0.04, 0]}, {"time": 0.3, "value": [0, 0, 0]}]}]}
    idle = {"length": 0.1, "tracks": [{"path": "Model", "property": "position", "keys": [{"time": 0.1, "value": [0, 0, 0]}]}]}
    return {"parameters": [{"name": "IsRunning", "type": "BOOL"}], "defaultState": "Idle",
            "states": [state("Idle", idle), state("Run", run)],
            "transitions": [
                {"from": "Idle", "to": "Run", "conditions": [{"parameter": "IsRunning", "mode": "IF"}]},
                {"from": "Run", "to": "Idle", "conditions": [{"parameter": "IsRunning", "mode": "IF_NOT"}]}]}


def alarm_animation():
    """The crossing lights flash in turn for three seconds after "Alarm"."""
    keys_a, keys_b = [], []
    for i in range(13):
        t = i * 0.25
        on = i % 2 == 0
        keys_a.append({"time": t, "value": [0.5, 0.5, 0.5] if on else [0.15, 0.15, 0.15]})
        keys_b.append({"time": t, "value": [0.15, 0.15, 0.15] if on else [0.5, 0.5, 0.5]})
    dark = [{"time": 0.1, "value": [0.15, 0.15, 0.15]}]
    lights = ["PostA/LightL", "PostA/LightR", "PostB/LightL", "PostB/LightR"]
    flash = {"length": 3.0, "tracks": [{"path": p, "property": "scale", "keys": keys_a if i % 2 == 0 else keys_b}
                                       for i, p in enumerate(lights)]}
    idle = {"length": 0.1, "tracks": [{"path": p, "property": "scale", "keys": dark} for p in lights]}
    return {"parameters": [{"name": "Alarm", "type": "TRIGGER"}], "defaultState": "Idle",
            "states": [{"name": "Idle", "clip": idle}, {"name": "Flash", "clip": flash}],
            "transitions": [
                {"from": "ANY", "to": "Flash", "conditions": [{"parameter": "Alarm", "mode": "IF"}]},
                {"from": "Flash", "to": "Idle", "exitTime": 1}]}


def player_car(name, model, color):
    length, width = 2.2, 1.1
    wheels = {"wfl": (-0.45, 0.7), "wfr": (0.45, 0.7), "wbl": (-0.45, -0.7), "wbr": (0.45, -0.7)}
    children = [{"name": "Model", "children": placed_car(model, color, length)}]
    for wid, (x, z) in wheels.items():
        children.append({"id": wid, "name": "Wheel_" + wid, "position": [x, 0.45, z], "components": [
            {"type": "WheelCollider", "radius": 0.3, "suspensionDistance": 0.25, "spring": 40000, "damper": 4500}]})
    children.append({"id": "arf", "name": "FrontAntiRoll", "components": [
        {"type": "TrafficRun.AntiRollBar", "body": "#self", "WheelL": "#wfl", "WheelR": "#wfr", "AntiRoll": 5000}]})
    children.append({"id": "arb", "name": "BackAntiRoll", "components": [
        {"type": "TrafficRun.AntiRollBar", "body": "#self", "WheelL": "#wbl", "WheelR": "#wbr", "AntiRoll": 5000}]})
    children.append({"id": "emoji", "name": "EmojiRoot", "position": [0, 2.0, 0]})
    children.append({"template": "Prefabs/Shared/EngineSound", "id": "engine", "position": [0, 0.4, 0.8]})
    children.append({"id": "smoke", "name": "Exhaust", "position": [0.3, 0.25, -1.15], "components": [
        {"type": "ParticleSystem", "playOnAwake": False, "looping": True, "startLifetime": 0.5, "startSpeed": 0.6,
         "startSize": 0.18, "endSize": 0.45, "startColor": "#d8d8d8c0", "endColor": "#ffffff00", "rateOverTime": 24,
         "maxParticles": 24, "shape": 0, "angle": 15, "radius": 0.05}]})
    return {"name": name, "id": "self", "tag": "Player", "layer": "Car", "components": [
        {"type": "TrafficRun.Car", "FrontLeftWheel": "#wfl", "FrontRightWheel": "#wfr", "maxSpeed": 10, "rotateSpeed": 4,
         "frontAntiRollBar": "#arf", "backAntiRollBar": "#arb", "centerOfMass": [0, 0.25, 0], "engineSound": "#engine",
         "runParticleSystems": ["#smoke"], "bodyAnimator": "#self", "emojiRoot": "#emoji"},
        {"type": "Animator", "controller": "Animations/TrafficRunCar"},
        {"type": "Rigidbody", "mass": 1000, "interpolate": True, "angularDrag": 0.5},
        {"type": "BoxCollider", "center": [0, 0.7, 0], "size": [width, 0.6, length],
         "material": {"friction": 0.3, "bounciness": 0}}], "children": children}


def traffic_car(name, model, color, length=2.4, width=1.2):
    children = placed_car(model, color, length)
    children.append({"id": "emoji", "name": "EmojiRoot", "position": [0, 2.0, 0]})
    return {"name": name, "tag": "Traffic", "layer": "Car", "components": [
        {"type": "TrafficRun.TrafficCar", "emojiRoot": "#emoji"},
        {"type": "Rigidbody", "mass": 1.5, "useGravity": False, "freezePositionY": True, "freezeRotationX": True,
         "freezeRotationY": True, "freezeRotationZ": True, "interpolate": True},
        # Above the ground by a hand's breadth: a passing car slides on nothing.
        {"type": "BoxCollider", "center": [0, 0.62, 0], "size": [width, 1.0, length],
         "material": {"friction": 0.4, "bounciness": 0.1}}], "children": children}


def train(name, colors):
    """A locomotive and two wagons, one body; its middle is its pivot."""
    carriages, L, gap = len(colors), 6.0, 0.4
    total = carriages * L + (carriages - 1) * gap
    children = []
    for i, color in enumerate(colors):
        z = total / 2 - L / 2 - i * (L + gap)
        kids = [box("Body", [0, 1.35, 0], [2.4, 2.0, L], color),
                box("Roof", [0, 2.45, 0], [2.2, 0.2, L - 0.2], "#d8d8d8"),
                box("Stripe", [0, 1.0, 0], [2.45, 0.25, L - 0.3], "#f2f2f2"),
                box("Windows", [0, 1.75, 0], [2.45, 0.5, L - 1.2], "#2b3a4a")]
        if i == 0:
            kids.append(box("Front", [0, 1.6, L / 2 + 0.02], [1.8, 0.7, 0.04], "#2b3a4a"))
            kids.append(box("Lamp", [0, 0.8, L / 2 + 0.03], [0.5, 0.3, 0.04], "#fff4b0"))
        for w in range(3):
            for side in (-1, 1):
                kids.append(box("Wheel%d%d" % (w, side), [side * 1.0, 0.35, -L / 2 + 1 + w * (L - 2) / 2],
                                [0.25, 0.7, 0.7], "#2a2a2e", mesh="cylinder", rot=[0, 0, 90]))
        children.append({"name": "Carriage%d" % i, "tag": "Traffic", "position": [0, 0, round(z, 4)], "components": [
            {"type": "BoxCollider", "center": [0, 1.4, 0], "size": [2.4, 2.2, L]}], "children": kids})
    return {"name": name, "tag": "Traffic", "layer": "Car", "components": [
        {"type": "TrafficRun.TrafficCar"},
        {"type": "Rigidbody", "mass": 40, "useGravity": False, "freezePositionY": True, "freezeRotationX": True,
         "freezeRotationY": True, "freezeRotationZ": True, "interpolate": True}], "children": children}


def car_lane():
    """A one-way lane of road along its local z from -45 to +45, its start and end points."""
    L = LANE_HALF_LENGTH * 2
    children = [{"id": "start", "name": "StartPoint", "position": [0, 0, -LANE_HALF_LENGTH]},
                {"id": "end", "name": "EndPoint", "position": [0, 0, LANE_HALF_LENGTH]},
                box("Asphalt", [0, 0.012, 0], [CAR_LANE_WIDTH, 0.02, L], "#4a4a52"),
                box("EdgeL", [-CAR_LANE_WIDTH / 2 + 0.1, 0.024, 0], [0.1, 0.02, L], "#f2f2f2"),
                box("EdgeR", [CAR_LANE_WIDTH / 2 - 0.1, 0.024, 0], [0.1, 0.02, L], "#f2f2f2")]
    for i in range(-3, 4):  # arrows showing which way the lane runs
        children.append(box("Arrow%d" % i, [0, 0.024, i * 12.0], [0.25, 0.02, 1.6], "#e8e8e8"))
        children.append(box("ArrowHeadL%d" % i, [-0.2, 0.024, i * 12.0 + 0.51], [0.12, 0.02, 0.7], "#e8e8e8", rot=[0, 35, 0]))
        children.append(box("ArrowHeadR%d" % i, [0.2, 0.024, i * 12.0 + 0.51], [0.12, 0.02, 0.7], "#e8e8e8", rot=[0, -35, 0]))
    return {"name": "CarLane", "components": [
        {"type": "TrafficRun.CarLane", "startPoint": "#start", "endPoint": "#end"}], "children": children}


def train_lane():
    L = LANE_HALF_LENGTH * 2
    children = [{"id": "start", "name": "StartPoint", "position": [0, 0, -LANE_HALF_LENGTH]},
                {"id": "end", "name": "EndPoint", "position": [0, 0, LANE_HALF_LENGTH]},
                box("Ballast", [0, 0.012, 0], [TRACK_WIDTH, 0.02, L], "#8a8278"),
                box("RailL", [-0.75, 0.08, 0], [0.12, 0.12, L], "#c0c4cc"),
                box("RailR", [0.75, 0.08, 0], [0.12, 0.12, L], "#c0c4cc")]
    for i in range(36):
        children.append(box("Sleeper%d" % i, [0, 0.03, -L / 2 + 1.25 + i * 2.5], [2.4, 0.05, 0.4], "#6b4a2f"))
    return {"name": "TrainLane", "components": [
        {"type": "TrafficRun.TrainLane", "startPoint": "#start", "endPoint": "#end"}], "children": children}


def track_alarm():
    """At a crossing, facing the way its trains run: posts beside the route, and a trigger along
    the track upstream that sets their lights flashing."""
    def post(name, x, z):
        return {"name": name, "position": [x, 0, z], "children": [
            box("Pole", [0, 1.2, 0], [0.14, 2.4, 0.14], "#e8e8e8", mesh="cylinder"),
            box("Cross", [0, 2.3, 0], [1.0, 0.16, 0.04], "#d22f2f", rot=[0, 90, 45]),
            box("LightL", [0, 1.8, -0.25], [0.15, 0.15, 0.15], "#ff3030", mesh="sphere"),
            box("LightR", [0, 1.8, 0.25], [0.15, 0.15, 0.15], "#ff3030", mesh="sphere")]}
    return {"name": "TrackAlarm", "id": "self", "components": [
        {"type": "TrafficRun.TrackAlarm", "alarmAnimator": "#self"},
        {"type": "Animator", "controller": "Animations/TrafficRunAlarm"},
        {"type": "BoxCollider", "isTrigger": True, "center": [0, 1.2, -19], "size": [3.0, 2.0, 34]}],
        "children": [post("PostA", -3.0, -2.4), post("PostB", 3.0, 2.4)]}


def finish_line():
    children = [box("PoleL", [-2.6, 1.6, 0], [0.2, 3.2, 0.2], "#d8d8d8", mesh="cylinder"),
                box("PoleR", [2.6, 1.6, 0], [0.2, 3.2, 0.2], "#d8d8d8", mesh="cylinder"),
                box("Banner", [0, 3.1, 0], [5.4, 0.7, 0.08], "#ffffff")]
    for i in range(10):
        for j in range(2):
            if (i + j) % 2 == 0:
                children.append(box("Check%d_%d" % (i, j), [-2.5 + 0.5 * (i + 0.5), 2.95 + j * 0.35, -0.05],
                                    [0.5, 0.35, 0.02], "#111111"))
                children.append(box("Floor%d_%d" % (i, j), [-2.5 + 0.5 * (i + 0.5), 0.02, -0.25 + j * 0.5],
                                    [0.5, 0.02, 0.5], "#111111"))
    children.append(box("Line", [0, 0.015, 0], [5.0, 0.02, 1.0], "#ffffff"))
    colors = ["#ff4d4d", "#ffd23f", "#3fa9f5", "#5fd35f"]
    for i, (x, color) in enumerate(zip([-2.6, -0.9, 0.9, 2.6], colors)):
        children.append({"name": "Confetti%d" % i, "position": [x, 3.4, 0], "components": [
            {"type": "ParticleSystem", "playOnAwake": True, "looping": True, "duration": 0.8, "burstCount": 8,
             "startLifetime": 1.5, "startSpeed": 6, "startSize": 0.35, "endSize": 0.25, "startColor": color,
             "endColor": color + "00", "rateOverTime": 16, "maxParticles": 48, "gravityModifier": 0.5,
             "shape": 0, "angle": 35, "radius": 0.3}]})
    return {"name": "FinishLine", "components": [
        {"type": "TrafficRun.FinishLine"},
        {"type": "BoxCollider", "isTrigger": True, "center": [0, 1.5, 0], "size": [6, 3, 1]}], "children": children}


def explosion():
    return {"name": "Explosion", "components": [{"type": "AutoDestroy", "time": 1.5}], "children": [
        {"name": "Fire", "components": [
            {"type": "ParticleSystem", "playOnAwake": True, "looping": False, "duration": 0.3, "burstCount": 24,
             "startLifetime": 0.6, "startSpeed": 5, "startSize": 0.6, "endSize": 0.1, "startColor": "#ffb030",
             "endColor": "#ff300000", "rateOverTime": 0, "maxParticles": 30, "gravityModifier": 0.2, "shape": 0,
             "angle": 80, "radius": 0.3}]},
        {"name": "Smoke", "components": [
            {"type": "ParticleSystem", "playOnAwake": True, "looping": False, "duration": 0.4, "burstCount": 12,
             "startLifetime": 1.2, "startSpeed": 2, "startSize": 0.8, "endSize": 1.6, "startColor": "#606060c0",
             "endColor": "#80808000", "rateOverTime": 0, "maxParticles": 14, "gravityModifier": -0.1, "shape": 0,
             "angle": 60, "radius": 0.3}]}]}


PLAYERS = [("Player/Red", "sport", "#e2382b"), ("Player/Yellow", "racer", "#ffc21e")]
TRAFFIC = [("Traffic/Blue", "classic", "#2f6fd6"), ("Traffic/Green", "pickup", "#3fa34d"),
           ("Traffic/Taxi", "taxi", "#f5c518"), ("Traffic/White", "van", "#eeeeee"),
           ("Traffic/Purple", "muscle", "#8a4fc4")]
TRAINS = [("Train/Red", ["#c8372d", "#8a8f99", "#8a8f99"]), ("Train/Blue", ["#2f5fb0", "#e0e0e0", "#e0e0e0"])]


# ---- scenery ----

def building(name, pos, rng, w, d):
    h = rng.uniform(4, 12)
    color = rng.choice(["#d98f6b", "#c9b79c", "#8fa3bf", "#b5838d", "#e0c07a", "#9db59a"])
    kids = [box("Block", [0, h / 2, 0], [w, h, d], color), box("Roof", [0, h + 0.1, 0], [w * 0.9, 0.2, d * 0.9], "#6d6d75")]
    for f in range(int(h // 2.5)):
        kids.append(box("Win%d" % f, [0, 1.5 + f * 2.5, -d / 2 - 0.02], [w * 0.75, 0.8, 0.04], "#ffe9a8"))
    return {"name": name, "position": r3(pos), "children": kids}


def tree(name, pos, rng):
    h = rng.uniform(1.4, 2.4)
    return {"name": name, "position": r3(pos), "children": [
        box("Trunk", [0, h * 0.5, 0], [0.3, h, 0.3], "#7a5230", mesh="cylinder"),
        box("Crown", [0, h + 0.6, 0], [1.8, 1.8, 1.8], rng.choice(["#3f8a3a", "#4f9a40", "#367a36"]), mesh="sphere")]}


def container(name, pos, rng):
    color = rng.choice(["#d0452f", "#2f7fd0", "#e0a82f", "#3fa36a", "#8a4fc4"])
    stack = rng.randint(1, 3)
    return {"name": name, "position": r3(pos), "rotation": [0, rng.choice([0, 90]), 0], "children": [
        box("Box%d" % i, [0, 1.3 * i + 0.65, 0], [2.4, 1.3, 5.8], color if i % 2 == 0 else "#b0b4ba") for i in range(stack)]}


def prop(theme, name, pos, rng):
    if theme == "city":
        return building(name, pos, rng, rng.uniform(3, 4.5), rng.uniform(3, 4.5))
    if theme == "port":
        return container(name, pos, rng) if rng.random() < 0.7 else tree(name, pos, rng)
    return tree(name, pos, rng)


def scenery(lvl, line, theme, rng, z0, z1):
    objects = []
    spacing = 6.0 if theme != "country" else 4.5
    n = 0
    z = z0
    while z < z1:
        rx = route_x(line, z)
        for x in [rx + s * d for s in (-1, 1) for d in (7, 12, 18, 25)]:
            x += rng.uniform(-1.0, 1.0)
            zz = z + rng.uniform(-1.0, 1.0)
            if on_lane(lvl, zz, 3.2 if theme != "country" else 2.2) or abs(x) > 40:
                continue
            if rng.random() < (0.75 if theme == "country" else 0.6):
                objects.append(prop(theme, "Prop%d" % n, [x, 0, zz], rng))
                n += 1
        z += spacing
    return objects


def route_strips(line, color):
    strips = []
    for i, ((x0, z0), (x1, z1)) in enumerate(zip(line, line[1:])):
        length = math.hypot(x1 - x0, z1 - z0)
        if length < 1e-3:
            continue
        yaw = math.degrees(math.atan2(x1 - x0, z1 - z0))
        strips.append(box("Route%d" % i, [(x0 + x1) / 2, 0.004, (z0 + z1) / 2], [ROUTE_WIDTH, 0.01, length + ROUTE_WIDTH * 0.9],
                          color, rot=[0, yaw, 0]))
    return strips


def scene(lvl, name):
    th = THEMES[lvl["theme"]]
    rng = random.Random(name)
    line = route_line(lvl)
    z_end = lvl["finish"][1]
    z_lo, z_hi = -20.0, z_end + 30.0
    objects = [
        {"name": "Light", "rotation": [50, -30, 0], "components": [{"type": "Light", "ambient": th["ambient"]}]},
        {"name": "TouchSurface", "components": [{"type": "LevelTouchSurface"}]},
        {"id": "start", "name": "StartPos", "position": [lvl["start"][0], 0, lvl["start"][1]]},
        {"id": "end", "name": "EndPoint", "position": [lvl["finish"][0], 0, lvl["finish"][1]]},
        {"id": "rig", "name": "GameCamera", "components": [{"type": "TrafficRun.GameCamera", "viewCamera": "#camera"}],
         "children": [{"id": "camera", "name": "Camera", "tag": "MainCamera", "position": [0, 32, -10],
                       "rotation": [62, 0, 0], "components": [
                           {"type": "Camera", "fieldOfView": 70, "farClipPlane": 200, "backgroundColor": th["sky"]}]}]},
        {"name": "Ground", "layer": "Ground", "position": [0, -0.5, (z_lo + z_hi) / 2], "scale": [110, 1, z_hi - z_lo],
         "components": [{"type": "MeshRenderer", "mesh": "box", "color": th["ground"]},
                        {"type": "BoxCollider", "size": [1, 1, 1], "material": {"friction": 0.8}}]},
    ]
    objects += route_strips(line, th["route"])
    if lvl["theme"] == "port":  # the harbour water along one side
        objects.append(box("Water", [-52, 0.003, (z_lo + z_hi) / 2], [14, 0.01, z_hi - z_lo], "#3b8fd0"))
    if lvl["theme"] == "city":  # pavements along the lanes' roads
        for i, l in enumerate(lvl["lanes"]):
            for s in (-1, 1):
                z = l["z"] + s * (CAR_LANE_WIDTH / 2 + 0.6)
                if not on_lane(lvl, z, 0.0):
                    objects.append(box("Pavement%d_%d" % (i, s + 1), [0, 0.03, z], [90, 0.06, 1.2], "#b8b3aa"))
    objects.append({"id": "route", "name": "WaypointRoot"})  # the level lays the route's points here
    objects.append({"name": "Scenery", "children": scenery(lvl, line, lvl["theme"], rng, z_lo + 4, z_hi - 4)})
    groups = [{"groupName": "Player", "path": p} for p, _, _ in PLAYERS]
    groups += [{"groupName": "CarLane", "path": p} for p, _, _ in TRAFFIC]
    groups += [{"groupName": "TrainLane", "path": p} for p, _ in TRAINS]
    objects.append({"name": "Level", "components": [{
        "type": "TrafficRun.Level", "hintId": "HINT_TRAFFICRUN", "carGroup": groups, "startPos": "#start",
        "gameCamera": "#rig", "waypointRoot": "#route", "endPoint": "#end",
        "explosionTemplate": "Prefabs/TrafficRun/Explosion", "emojiTemplate": "Prefabs/Shared/Emoji"}]})
    return {"objects": objects}


def main():
    for path, model, color in PLAYERS:
        write(os.path.join(PREFABS, path + ".json"), player_car(path.split("/")[-1], model, color))
    for path, model, color in TRAFFIC:
        write(os.path.join(PREFABS, path + ".json"), traffic_car(path.replace("/", ""), model, color))
    for path, colors in TRAINS:
        write(os.path.join(PREFABS, path + ".json"), train(path.replace("/", ""), colors))
    write(os.path.join(PREFABS, "Road", "CarLane.json"), car_lane())
    write(os.path.join(PREFABS, "Road", "TrainLane.json"), train_lane())
    write(os.path.join(PREFABS, "TrackAlarm.json"), track_alarm())
    write(os.path.join(PREFABS, "FinishLine.json"), finish_line())
    write(os.path.join(PREFABS, "Explosion.json"), explosion())
    write(os.path.join(ROOT, "Animations", "TrafficRunCar.json"), car_animation())
    write(os.path.join(ROOT, "Animations", "TrafficRunAlarm.json"), alarm_animation())
    levels = sorted(glob.glob(os.path.join(ROOT, "Levels", "TrafficRun", "TrafficRun_*.txt")))
    if not levels:
        sys.exit("no TrafficRun levels: run minicars levels generate --game TrafficRun --write-set content first")
    for path in levels:
        name = os.path.splitext(os.path.basename(path))[0]
        write(os.path.join(ROOT, "Scenes", name + ".json"), scene(read_level(path), name))


if __name__ == "__main__":
    main()
