#!/usr/bin/env python3
"""Writes CarRamp's content: the three level scenes (a meadow kicker, a desert ramp over a dry
river bed, a steep harbour ramp over the water onto the pier), each ramp as a mesh, the car
templates on wheel colliders with their thrusters, and the boost sound. The level set is the
game's own generator's (minicars levels generate --game CarRamp --write-set content).

    python3 scripts/make_carramp_content.py [content-folder]

Everything is computed (seeded where random), so running it again gives the same files."""
import json
import math
import os
import random
import struct
import sys
import wave

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
PREFABS = os.path.join(ROOT, "Prefabs", "CarRamp")

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_car_models import MODELS, placed_car  # noqa: E402  the shared low-poly car models

TRACK_HALF_WIDTH = 3.0
ARC_RADIUS = 45.0       # the ramp's curve from the run-up into its slope, metres
GROUND_AHEAD = 260.0    # landing ground past the lip, metres

# The ramps: the same numbers as the game's layouts (minigames/CarRamp/model/Ramp.cpp), which
# `levels check` finds again in each scene (the fly detector on the lip).
THEMES = {
    "CarRamp": {  # a meadow with a wooden kicker
        "angle": 16, "lip": 2.2, "landing": 0.0, "runup": 45,
        "ground": "#74b957", "track": "#9c8a6a", "ramp": "#c98a4b", "rampTop": "#e0a866", "sky": "#a7d8f5",
        "ambient": 0.5, "scenery": "trees", "gap": "#74b957"},
    "CarRampDesert": {  # a stone ramp off a mesa over a dry river bed
        "angle": 22, "lip": 3.4, "landing": -3.0, "runup": 48,
        "ground": "#e2b872", "track": "#b98b55", "ramp": "#b0643a", "rampTop": "#d27e4c", "sky": "#f6d3a0",
        "ambient": 0.55, "scenery": "cacti", "gap": "#c99a5a"},
    "CarRampHarbour": {  # a steel ramp at the quay's end over the water onto the pier
        "angle": 28, "lip": 4.6, "landing": -2.0, "runup": 52,
        "ground": "#8f949c", "track": "#5b5f66", "ramp": "#d9482b", "rampTop": "#f0c23a", "sky": "#f3b18a",
        "ambient": 0.5, "scenery": "harbour", "gap": "#2f7fc0"},
}

FLAT_PARTS = ("RunUp", "Field", "Ramp", "Landing", "Beyond", "Kerb", "Mark", "Wall")
CARS = [("Sport", "sport", "#e2382b"), ("Muscle", "muscle", "#2f6fd6"), ("Jeep", "jeep", "#3fa34d")]
CAR_LENGTH = 3.6
# The run-up's push: the motor's share and runForce together bring a car to about 28 units/s at
# the ramp's foot, above the jump speed, and slow enough that the suspension takes the ramp's curve.
RUN_MOTOR_ACCELERATION = 3.6


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def r3(v):
    return [round(x, 4) for x in v]


def box(name, pos, scale, color, rot=None, collider=False, layer=None):
    o = {"name": name, "position": r3(pos), "scale": r3(scale),
         "components": [{"type": "MeshRenderer", "mesh": "box", "color": color}]}
    if rot:
        o["rotation"] = r3(rot)
    if collider:
        o["components"].append({"type": "BoxCollider", "material": {"friction": 0.9, "bounciness": 0.05}})
    if layer:
        o["layer"] = layer
    return o


def mesh(name, kind, pos, scale, color, rot=None):
    o = box(name, pos, scale, color, rot)
    o["components"][0]["mesh"] = kind
    return o


# ---- the ramp mesh ----

def ramp_profile(th):
    """(z, y) points of the ramp's top from its foot (y 0) to the lip (z 0, y lip): a circular
    curve into the slope, then the straight slope."""
    a = math.radians(th["angle"])
    h = th["lip"]
    r = min(ARC_RADIUS, 0.9 * h / (1 - math.cos(a)))
    arc_z, arc_y = r * math.sin(a), r * (1 - math.cos(a))
    straight = (h - arc_y) / math.tan(a)
    length = arc_z + straight
    pts = []
    steps = 12
    for i in range(steps + 1):
        t = a * i / steps
        pts.append((-length + r * math.sin(t), r * (1 - math.cos(t))))
    pts.append((0.0, h))
    return pts, length


def ramp_mesh(th):
    """The ramp's top strips, its two sides and its back face down to the landing ground."""
    pts, _ = ramp_profile(th)
    w = TRACK_HALF_WIDTH
    bottom = min(0.0, th["landing"])
    verts, tris = [], []

    def quad(a, b, c, d, normal):
        """Two triangles over the corners a b c d (in order round the quad), facing `normal`."""
        base = len(verts)
        verts.extend([r3(a), r3(b), r3(c), r3(d)])
        for i, j, k in ((0, 1, 2), (0, 2, 3)):
            p, q, s = verts[base + i], verts[base + j], verts[base + k]
            u = [s[m] - p[m] for m in range(3)]
            v = [q[m] - p[m] for m in range(3)]
            n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
            if sum(n[m] * normal[m] for m in range(3)) >= 0:
                tris.append([base + i, base + j, base + k])
            else:
                tris.append([base + i, base + k, base + j])

    for (z0, y0), (z1, y1) in zip(pts, pts[1:]):
        quad([-w, y0, z0], [w, y0, z0], [w, y1, z1], [-w, y1, z1], [0, 1, 0])
        for side in (-1, 1):
            quad([side * w, 0.0, z0], [side * w, y0, z0],
                 [side * w, y1, z1], [side * w, 0.0, z1], [side, 0, 0])
    lip = pts[-1][1]
    quad([-w, bottom, 0], [w, bottom, 0], [w, lip, 0], [-w, lip, 0], [0, 0, 1])
    return {"vertices": verts, "triangles": tris}


def ramp_top_mesh(th, inset=0.25, lift=0.02):
    """The ramp's top alone: lifted and inset, the coloured skin drawn over it; flush and full
    width, the surface the wheels run on. Only the top is solid, so a car body that bottoms out
    on the curve slides over the lip instead of meeting the back face's edge."""
    pts, _ = ramp_profile(th)
    w = TRACK_HALF_WIDTH - inset
    verts, tris = [], []
    for z, y in pts:
        verts.append(r3([-w, y + lift, z]))
        verts.append(r3([w, y + lift, z]))
    for i in range(len(pts) - 1):
        a, b, c, d = 2 * i, 2 * i + 1, 2 * i + 3, 2 * i + 2
        tris.append([a, d, c])
        tris.append([a, c, b])
    return {"vertices": verts, "triangles": tris}


# ---- scenery ----

def tree(name, pos, rng):
    h = rng.uniform(1.8, 3.0)
    return {"name": name, "position": r3(pos), "children": [
        mesh("Trunk", "cylinder", [0, h * 0.5, 0], [0.35, h, 0.35], "#7a5230"),
        mesh("Crown", "sphere", [0, h + 0.8, 0], [2.2, 2.2, 2.2], rng.choice(["#3f8a3a", "#4f9a40", "#367a36"]))]}


def cactus(name, pos, rng):
    h = rng.uniform(1.6, 3.2)
    kids = [mesh("Stem", "cylinder", [0, h / 2, 0], [0.45, h, 0.45], "#4f8f3c")]
    for side in (-1, 1):
        if rng.random() < 0.7:
            y = rng.uniform(0.8, h - 0.4)
            kids.append(mesh("Arm%d" % side, "cylinder", [side * 0.45, y, 0], [0.3, 0.8, 0.3], "#5a9a44", rot=[0, 0, 90]))
            kids.append(mesh("Tip%d" % side, "cylinder", [side * 0.8, y + 0.4, 0], [0.3, 0.8, 0.3], "#5a9a44"))
    if rng.random() < 0.5:
        kids.append(mesh("Rock", "sphere", [rng.uniform(1, 2), 0.3, 0], [1.4, 0.7, 1.1], "#b07a4a"))
    return {"name": name, "position": r3(pos), "children": kids}


def harbour_prop(name, pos, rng):
    kind = rng.random()
    if kind < 0.45:  # a stack of containers
        color = rng.choice(["#c0392b", "#2e86c1", "#27ae60", "#f39c12", "#8e44ad"])
        n = rng.randint(1, 3)
        return {"name": name, "position": r3(pos), "children": [
            box("Box%d" % i, [0, 1.3 + 2.6 * i, 0], [2.4, 2.5, 6.0], color if i % 2 == 0 else "#d0d3d4") for i in range(n)]}
    if kind < 0.7:  # a bollard and a coil of rope
        return {"name": name, "position": r3(pos), "children": [
            mesh("Bollard", "cylinder", [0, 0.4, 0], [0.5, 0.8, 0.5], "#2c3e50")]}
    return {"name": name, "position": r3(pos), "children": [  # a lamp post
        mesh("Pole", "cylinder", [0, 3, 0], [0.16, 6, 0.16], "#4a4d55"),
        mesh("Light", "sphere", [0, 6.1, 0], [0.45, 0.3, 0.45], "#fff2b0")]}


def crane(name, pos):
    return {"name": name, "position": r3(pos), "children": [
        box("LegA", [-2, 9, -2], [0.6, 18, 0.6], "#e67e22"), box("LegB", [2, 9, -2], [0.6, 18, 0.6], "#e67e22"),
        box("LegC", [-2, 9, 2], [0.6, 18, 0.6], "#e67e22"), box("LegD", [2, 9, 2], [0.6, 18, 0.6], "#e67e22"),
        box("Boom", [-8, 18.5, 0], [26, 1.0, 1.2], "#e67e22"), box("Cab", [0, 16.5, 0], [3, 2.2, 3], "#34495e")]}


def prop(th, name, pos, rng):
    if th["scenery"] == "cacti":
        return cactus(name, pos, rng)
    if th["scenery"] == "harbour":
        return harbour_prop(name, pos, rng)
    return tree(name, pos, rng)


def distance_marks(th):
    """A line across the landing ground every 10 m with its number's post, so the flight reads."""
    y = th["landing"]
    out = []
    for d in range(10, int(GROUND_AHEAD) - 20, 10):
        big = d % 50 == 0
        out.append(box("Mark%d" % d, [0, y + 0.012, d], [TRACK_HALF_WIDTH * 2, 0.02, 0.5 if big else 0.25],
                       "#ffffff" if big else "#f3f3f3"))
        for side in (-1, 1):
            out.append(mesh("Post%d_%d" % (d, side), "cylinder", [side * (TRACK_HALF_WIDTH + 0.8), y + 0.6, d],
                            [0.16, 1.2, 0.16], "#ffffff"))
            out.append(box("Flag%d_%d" % (d, side), [side * (TRACK_HALF_WIDTH + 0.8), y + 1.25, d],
                           [0.5, 0.35, 0.06], "#e74c3c" if big else "#f1c40f"))
    return out


# ---- the scene ----

def scene(name, th, rng):
    pts, length = ramp_profile(th)
    start_z = -(length + th["runup"])
    back = start_z - 30
    landing = th["landing"]
    objects = [
        {"name": "Light", "rotation": [50, -35, 0], "components": [{"type": "Light", "ambient": th["ambient"]}]},
        {"name": "TouchSurface", "components": [{"type": "LevelTouchSurface"}]},
        {"id": "start", "name": "StartPos", "position": [0, 0.05, round(start_z, 3)]},
        # The run-up: the track on the ground up to the lip, solid.
        {"name": "RunUp", "layer": "Ground", "position": [0, -0.5, round((back + 0) / 2, 3)],
         "scale": [TRACK_HALF_WIDTH * 2 + 1, 1, round(-back, 3)],
         "components": [{"type": "MeshRenderer", "mesh": "box", "color": th["track"]},
                        {"type": "BoxCollider", "material": {"friction": 0.9, "bounciness": 0.0}}]},
        box("Field", [0, -0.52, (back - 10) / 2], [120, 1, -back + 10], th["ground"]),
        # A car let go on the ramp rolls back; the fence behind the start keeps it on the run-up.
        box("Fence", [0, 0.6, back + 0.5], [TRACK_HALF_WIDTH * 2 + 1, 1.2, 0.4], "#d9d9d9", collider=True,
            layer="Ground"),
        {"name": "Ramp", "layer": "Ground", "components": [
            {"type": "MeshRenderer", "mesh": "Meshes/CarRamp/" + name, "color": th["ramp"]},
            {"type": "MeshCollider", "mesh": "Meshes/CarRamp/%sSurface" % name, "material": {"friction": 0.9, "bounciness": 0.0}}]},
        {"name": "RampTop", "components": [{"type": "MeshRenderer", "mesh": "Meshes/CarRamp/%sTop" % name,
                                             "color": th["rampTop"]}]},
        # The lip: a car body crossing it takes off.
        {"name": "FlyDetector", "layer": "Trigger", "position": [0, round(th["lip"] + 1.5, 3), 0.6],
         "components": [{"type": "BoxCollider", "isTrigger": True, "size": [TRACK_HALF_WIDTH * 2 + 2, 4, 1.2]},
                        {"type": "CarRamp.CarFlyDetector"}]},
        # The landing ground past the lip, solid, with the distance marks on it.
        {"name": "Landing", "layer": "Ground", "position": [0, landing - 0.5, GROUND_AHEAD / 2],
         "scale": [TRACK_HALF_WIDTH * 2 + 6, 1, GROUND_AHEAD],
         "components": [{"type": "MeshRenderer", "mesh": "box", "color": th["track"]},
                        {"type": "BoxCollider", "material": {"friction": 0.9, "bounciness": 0.05}}]},
        # Solid far and wide, so a car that tumbles off the track still comes to rest.
        box("Beyond", [0, landing - 0.54, GROUND_AHEAD / 2], [160, 1, GROUND_AHEAD + 20], th["gap"], collider=True,
            layer="Ground"),
        # Low kerbs on both sides keep a car that slews from dropping off the track.
        box("KerbL", [-(TRACK_HALF_WIDTH + 3.2), landing + 0.3, GROUND_AHEAD / 2], [0.4, 0.6, GROUND_AHEAD], "#dddddd",
            collider=True, layer="Ground"),
        box("KerbR", [TRACK_HALF_WIDTH + 3.2, landing + 0.3, GROUND_AHEAD / 2], [0.4, 0.6, GROUND_AHEAD], "#dddddd",
            collider=True, layer="Ground"),
    ]
    objects += distance_marks(th)
    # The ground pieces and the marks on them cast no shadows: nothing stands below them, and the
    # software renderer then draws the shadow pass only for what stands up.
    for o in objects:
        if o.get("name", "").startswith(FLAT_PARTS):
            for c in o.get("components", []):
                if c.get("type") == "MeshRenderer":
                    c["castShadows"] = False
    if landing < 0:  # the cliff or quay wall under the lip
        objects.append(box("Wall", [0, landing / 2 - 0.25, -0.3], [120, -landing + 0.5, 0.6],
                           "#a0683e" if th["scenery"] == "cacti" else "#6b7079"))
    if th["scenery"] == "harbour":
        objects.append(crane("CraneA", [-22, landing, 70]))
        objects.append(crane("CraneB", [24, landing, 150]))
    for i in range(26):
        z = rng.uniform(back, GROUND_AHEAD - 60)
        side = -1 if i % 2 == 0 else 1
        y = 0.0 if z < 0 else landing
        objects.append(prop(th, "Prop%d" % i, [side * rng.uniform(8, 22), y, z], rng))
    # The camera rig: the run camera behind the car, the fly camera beside it (live while the
    # car flies, with its shake while the thrusters fire).
    objects.append({"id": "rig", "name": "GameCamera", "components": [
        {"type": "CarRamp.GameCamera", "viewCamera": "#camera", "runCamera": "#run", "flyCamera": "#fly"}],
        "children": [
            {"id": "camera", "name": "Camera", "tag": "MainCamera", "position": [0, 3.5, round(start_z - 9, 3)],
             "rotation": [12, 0, 0], "components": [
                 {"type": "Camera", "fieldOfView": 60, "farClipPlane": 500, "backgroundColor": th["sky"]},
                 {"type": "CameraBrain", "blendTime": 0.7}]},
            {"id": "run", "name": "RunCamera", "components": [
                {"type": "VirtualCamera", "priority": 10, "followOffset": [0, 3.4, -9.0], "offsetInTargetSpace": False,
                 "lookAtOffset": [0, 0.6, 5], "followDamping": 0.12, "lookAtDamping": 0.08}]},
            {"id": "fly", "name": "FlyCamera", "components": [
                {"type": "VirtualCamera", "priority": 9, "followOffset": [22, 4.0, 3], "offsetInTargetSpace": False,
                 "lookAtOffset": [0, -0.5, 3], "followDamping": 0.25, "lookAtDamping": 0.15, "fieldOfView": 62},
                {"type": "CameraShake", "strength": 0.12, "duration": 0, "decay": 0.01, "frequency": 9}]},
        ]})
    objects.append({"name": "Level", "components": [{
        "type": "CarRamp.Level", "hintId": "HINT_CARRAMP", "autoAddLevelItems": True,
        "carNames": ["Car" + c for c, _, _ in CARS], "gameCamera": "#rig", "startPos": "#start",
        "emojiTemplate": "Prefabs/Shared/Emoji"}]})
    return {"objects": objects}


# ---- the cars ----

def car(name, model, color):
    p = MODELS[model]
    s = CAR_LENGTH / p["L"]
    radius = round(p["R"] * s, 3)
    suspension = 0.3
    children = placed_car(model, color, CAR_LENGTH)
    wheels = []
    i = 0
    for az in p["axles"]:
        for side in (-1, 1):
            x = side * (p["W"] / 2 - p["tw"] / 2 + 0.02) * s
            wheels.append({"id": "wc%d" % i, "name": "WheelCollider%d" % i,
                           "position": r3([x, radius + 0.23, az * s]),
                           "components": [{"type": "WheelCollider", "radius": radius, "suspensionDistance": suspension,
                                           "spring": 60000, "damper": 6000, "forwardFriction": 1.2,
                                           "sidewaysFriction": 1.2}]})
            i += 1
    children += wheels
    rear = min(p["axles"]) * s - 0.5
    for side in (-1, 1):
        children.append({"id": "thr%d" % (side + 1), "name": "Thruster%d" % (side + 1),
                         "position": r3([side * 0.45, 0.7, rear - 0.3]), "rotation": [0, 180, 0], "children": [
                             {"name": "Flame", "components": [
                                 {"type": "ParticleSystem", "playOnAwake": False, "looping": True, "startLifetime": 0.35,
                                  "startSpeed": 9, "startSize": 0.55, "endSize": 0.1, "startColor": "#ffd25aff",
                                  "endColor": "#ff3b1f00", "rateOverTime": 90, "maxParticles": 60, "shape": 0,
                                  "angle": 8, "radius": 0.12}]},
                             {"name": "Smoke", "components": [
                                 {"type": "ParticleSystem", "playOnAwake": False, "looping": True, "startLifetime": 0.8,
                                  "startSpeed": 4, "startSize": 0.4, "endSize": 1.2, "startColor": "#d8d8d8aa",
                                  "endColor": "#ffffff00", "rateOverTime": 30, "maxParticles": 40, "shape": 0,
                                  "angle": 15, "radius": 0.15}]}]})
        children.append(mesh("Nozzle%d" % (side + 1), "cylinder", [side * 0.45, 0.7, rear - 0.1], [0.3, 0.4, 0.3],
                             "#555a60", rot=[90, 0, 0]))
    children.append({"id": "com", "name": "CenterOfMass", "position": [0, 0.35, 0.1]})
    children.append({"id": "emoji", "name": "EmojiRoot", "position": [0, 2.4, 0]})
    children.append({"template": "Prefabs/Shared/EngineSound", "id": "engine", "position": [0, 0.5, 1.0]})
    children.append({"id": "boost", "name": "BoostSound", "position": [0, 0.7, rear], "components": [
        {"type": "AudioSource", "output": "SFX", "clip": "Sounds/Boost", "loop": True, "volume": 0.8,
         "spatialBlend": 0.5, "minDistance": 15}]})
    front = [w["id"] for w in wheels[:2]]
    motor = ["#" + i for i in front] + ["#wc2", "#wc3"] if model == "jeep" else ["#wc2", "#wc3"]
    # The same push from the motor whatever the wheels: about 3.6 units/s² on the flat.
    torque = round(RUN_MOTOR_ACCELERATION * 1000 * radius / len(motor))
    return {"name": "Car" + name, "tag": "Player", "layer": "Car", "components": [
        {"type": "CarRamp.Car", "motorWheels": motor,
         "allWheels": ["#wc0", "#wc1", "#wc2", "#wc3"], "allWheelDisplays": ["#w0", "#w1", "#w2", "#w3"],
         "thrusters": ["#thr0", "#thr2"], "motorSpeed": torque, "straightForce": 5, "boostForce": 8, "runForce": 3,
         "runDownForce": 4, "centerOfMass": "#com", "engineSound": "#engine", "boostSound": "#boost",
         "emojiRoot": "#emoji", "emojiNames": ["HAPPY", "COOL", "WINK"]},
        # Some angular drag steadies the car's pitch in the air (it still follows the ramp's curve).
        {"type": "Rigidbody", "mass": 1000, "angularDrag": 0.5, "interpolate": True},
        {"type": "BoxCollider", "center": [0, 0.8, 0], "size": [round(p["W"] * s, 3), 0.6, round(CAR_LENGTH - 0.2, 3)],
         "material": {"friction": 0.6, "bounciness": 0.1}}], "children": children}


def boost_sound(path):
    """A rushing jet: noise through a low pass with a throb, looping cleanly over 0.8 s."""
    rate, seconds = 22050, 0.8
    n = int(rate * seconds)
    rng = random.Random(7)
    out = []
    lp = 0.0
    for i in range(n):
        t = i / rate
        lp += 0.18 * (rng.uniform(-1, 1) - lp)
        throb = 0.75 + 0.25 * math.sin(2 * math.pi * 15 * t)  # 12 whole cycles: seamless
        hum = 0.25 * math.sin(2 * math.pi * 90 * t)          # 72 whole cycles
        out.append(max(-1.0, min(1.0, (lp * 1.8 + hum) * throb * 0.6)))
    fade = int(rate * 0.01)  # meet the start again without a click
    for i in range(fade):
        w = i / fade
        out[n - fade + i] = out[n - fade + i] * (1 - w) + out[i] * w
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(rate)
        f.writeframes(b"".join(struct.pack("<h", int(v * 32000)) for v in out))


def main():
    rng = random.Random(2027)
    for name, th in THEMES.items():
        write(os.path.join(ROOT, "Meshes", "CarRamp", name + ".json"), ramp_mesh(th))
        write(os.path.join(ROOT, "Meshes", "CarRamp", name + "Top.json"), ramp_top_mesh(th))
        write(os.path.join(ROOT, "Meshes", "CarRamp", name + "Surface.json"), ramp_top_mesh(th, 0, 0))
        write(os.path.join(ROOT, "Scenes", name + ".json"), scene(name, th, rng))
    for name, model, color in CARS:
        write(os.path.join(PREFABS, "Car" + name + ".json"), car(name, model, color))
    boost_sound(os.path.join(ROOT, "Sounds", "Boost.wav"))
    # The levels themselves: minicars levels generate --game CarRamp --write-set content


if __name__ == "__main__":
    main()
