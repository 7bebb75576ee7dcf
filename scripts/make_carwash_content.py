#!/usr/bin/env python3
"""Writes the car wash's content: the washing cars (shop models whose bodies get texture
coordinates laid out for washing: each side, the top and both ends their own part of the uv
square, the unseen underside left out), their dirt pictures, the water, the spray sound, the
three wash bays (scenes) and the car templates. The level set is the game's own generator's
(minicars levels generate --game CarWash --write-set content).

    python3 scripts/make_carwash_content.py [content-folder]

Everything is computed (seeded where random), so running it again gives the same files."""
import math
import os
import random
import struct
import sys
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_car_models as cars  # noqa: E402  the shared low-poly car models

ROOT = cars.ROOT

# Washing cars: template name -> (shop model, paint colour, dirt picture, dirt tint, brush size).
CARS = {
    "Classic": ("classic", "#d93b30", "Mud", "#ffffff", 0.085),
    "Pickup": ("pickup", "#3f73d9", "Dust", "#ffffff", 0.085),
    "Jeep": ("jeep", "#6e7d3a", "Mud", "#e8dccb", 0.08),
    "Sport": ("sport", "#ff8a1e", "Grime", "#ffffff", 0.08),
}

# Where each face direction lies in the uv square: (u0, v0, u1, v1).
ATLAS = {"right": (0.0, 0.0, 1.0, 0.3), "left": (0.0, 0.3, 1.0, 0.6), "top": (0.0, 0.6, 0.7, 1.0),
         "front": (0.7, 0.6, 1.0, 0.8), "back": (0.7, 0.8, 1.0, 1.0)}


def wash_body(model):
    """The body mesh with its faces laid out in ATLAS by the way they face."""
    body = cars.car_meshes(cars.MODELS[model])[0]
    lo, hi = cars.bounds(body)
    size = [max(hi[i] - lo[i], 1e-6) for i in range(3)]
    out = cars.Mesh()
    for pts, _, alphas in body.polys:
        n = cars.newell(pts)
        if cars.dot(n, n) < 1e-14:
            continue
        n = cars.norm(n)
        ax = max(range(3), key=lambda i: abs(n[i]))
        if ax == 1 and n[1] < 0:
            continue  # the underside: no camera and no jet ever sees it
        part = {0: "right" if n[0] > 0 else "left", 1: "top", 2: "front" if n[2] > 0 else "back"}[ax]
        u0, v0, u1, v1 = ATLAS[part]
        # One polygon a time with its own fixed uvs would flatten them; so each corner is placed.
        corners = []
        for p in pts:
            q = [(p[i] - lo[i]) / size[i] for i in range(3)]
            a, b = {"right": (q[2], q[1]), "left": (1 - q[2], q[1]), "top": (q[2], q[0]),
                    "front": (q[0], q[1]), "back": (1 - q[0], q[1])}[part]
            corners.append((u0 + (u1 - u0) * a, v0 + (v1 - v0) * b))
        out.polys.append((pts, None, alphas))
        out.polys[-1] = (pts, corners, alphas)
    return out


def mesh_json(mesh):
    """Like Mesh.to_json, with a texture coordinate per corner."""
    verts, normals, uvs, tris = [], [], [], []
    for pts, corners, _ in mesh.polys:
        n = cars.norm(cars.newell(pts))
        base = len(verts)
        for p, uv in zip(pts, corners):
            verts.append([round(v, 4) for v in p])
            normals.append([round(v, 4) for v in n])
            uvs.append([round(uv[0], 4), round(uv[1], 4)])
        for k in range(1, len(pts) - 1):
            a, b, c = base, base + k, base + k + 1
            if cars.dot(cars.cross(cars.sub(pts[k], pts[0]), cars.sub(pts[k + 1], pts[0])), n) < 0:
                b, c = c, b
            tris.append([a, b, c])
    return {"vertices": verts, "normals": normals, "uvs": uvs, "triangles": tris}


# ---- pictures ----

def value_noise(rng, cells):
    grid = [[rng.random() for _ in range(cells + 1)] for _ in range(cells + 1)]
    for row in grid:
        row[cells] = row[0]
    grid[cells] = grid[0][:]

    def at(x, y):  # x, y in 0..1, repeating
        gx, gy = x * cells, y * cells
        i, j = int(gx) % cells, int(gy) % cells
        fx, fy = gx - int(gx), gy - int(gy)
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        a = grid[j][i] + (grid[j][i + 1] - grid[j][i]) * fx
        b = grid[j + 1][i] + (grid[j + 1][i + 1] - grid[j + 1][i]) * fx
        return a + (b - a) * fy
    return at


def dirt_picture(name, base, dark, coverage, seed):
    rng = random.Random(seed)
    octaves = [(value_noise(rng, c), w) for c, w in ((4, 0.5), (8, 0.3), (16, 0.2))]
    speck = value_noise(rng, 32)
    base, dark = cars.hex_rgb(base), cars.hex_rgb(dark)

    def px(x, y):
        u, v = x / 64.0, y / 64.0
        n = sum(f(u, v) * w for f, w in octaves)
        k = min(max((n - 0.5 + coverage) * 2.2, 0.0), 1.0)
        s = speck(u, v)
        c = [int(base[i] + (dark[i] - base[i]) * s) for i in range(3)]
        return (c[0], c[1], c[2], int(228 + 27 * k))
    cars.write_png("Textures/CarWash/%s.png" % name, 64, 64, px)


def water_picture():
    def px(x, y):
        s = 0.5 + 0.5 * math.sin((y / 16.0) * 2 * math.pi + math.sin(x / 3.0))
        edge = 1 - abs(x - 7.5) / 8.0
        return (200 + int(40 * s), 230 + int(20 * s), 255, int(255 * min(1.0, 0.35 + 0.5 * s) * edge))
    cars.write_png("Textures/CarWash/Water.png", 16, 32, px)


def spray_sound():
    """A second of hiss that loops without a seam (its start and end fade into each other)."""
    rate, n = 22050, 22050
    rng = random.Random(7)
    raw, low = [], 0.0
    for _ in range(n):
        w = rng.uniform(-1, 1)
        low += 0.35 * (w - low)
        raw.append(w - 0.6 * low)
    fade = 2205
    for i in range(fade):
        t = i / fade
        raw[i] = raw[i] * t + raw[n - fade + i] * (1 - t)
    data = raw[:n - fade]
    path = os.path.join(ROOT, "Sounds", "CarWashSpray.wav")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    frames = b"".join(struct.pack("<h", int(max(-1, min(1, s * 0.35)) * 32767)) for s in data)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)


# ---- templates ----

def r4(v):
    return [round(x, 4) for x in v]


def washing_car(name):
    model, colour, dirt, tint, brush = CARS[name]
    p = cars.MODELS[model]
    body_mesh = "Meshes/CarWash/%s_Body" % model
    kids = [
        {"name": "Shadow", "position": [0, 0.004, 0], "scale": r4([p["W"] + 0.34, 1, p["L"] + 0.34]),
         "components": [cars.renderer("Meshes/Shared/ShadowBlob", "#000000a0", None, True, False)]},
        {"name": "Body", "layer": "Item", "components": [
            cars.renderer(body_mesh, colour, specular=0.6),
            {"type": "MeshCollider", "mesh": body_mesh},
            {"type": "CarWash.PaintCanvas", "resolution": 128, "layerTexture": "Textures/CarWash/" + dirt,
             "layerColor": tint, "layerTiling": 3}]},
        {"name": "Glass", "components": [cars.renderer("Meshes/Cars/%s_Glass" % model, cars.GLASS, specular=1.0)]},
        {"name": "Trim", "components": [cars.renderer("Meshes/Cars/%s_Trim" % model, "#ffffff")]},
    ]
    i = 0
    for az in p["axles"]:
        for side in (-1, 1):
            # The wheel object takes the jet (its collider, on the item layer) and spins; its tyre
            # is a child, so it keeps its own look.
            kids.append({"name": "Wheel%d" % i, "layer": "Item",
                         "position": r4([side * (p["W"] / 2 - p["tw"] / 2 + 0.02), p["R"], az]),
                         "components": [{"type": "CarWash.Wheel", "radius": p["R"], "maxRotateSpeed": 18,
                                         "rotateAccel": 160, "rotateDrag": 1.2},
                                        {"type": "BoxCollider", "size": r4([p["tw"], 2 * p["R"], 2 * p["R"]])}],
                         "children": [{"name": "Tyre", "scale": r4([p["tw"], 2 * p["R"], 2 * p["R"]]),
                                       "components": [cars.renderer("Meshes/Cars/Wheel", "#ffffff")]}]})
            i += 1
    # Turned on the turntable so that it faces the camera when the closing turns the table to 0.
    return {"name": "Wash_" + name, "rotation": [0, 180, 0], "components": [
        {"type": "CarWash.MousePainter", "useMethodType": 3, "erase": False,
         "brush": {"size": brush, "strength": 1, "hardness": 0.55}}], "children": kids}


# ---- scenes ----

BAYS = {
    "CarWash": {"floor": "#8fa3b3", "wall": "#dfe7ee", "sky": "#cfe3f2", "table": "#5b6570", "turn": 24,
                "ambient": 0.5, "camera": ([0, 2.5, -3.5], [30, 0, 0]), "cameraPos": [0, 0, 0], "props": "bay"},
    "CarWashYard": {"floor": "#7fae5b", "wall": "#c9b79a", "sky": "#9fd4f0", "table": "#6d6a66", "turn": 30,
                    "ambient": 0.55, "camera": ([0.6, 2.8, -3.3], [36, -10, 0]), "cameraPos": [0, 2.2, -3.2],
                    "props": "yard"},
    "CarWashNight": {"floor": "#3b4556", "wall": "#5a6378", "sky": "#1d2a44", "table": "#2f3440", "turn": 36,
                     "ambient": 0.42, "camera": ([-0.5, 2.6, -3.4], [32, 8, 0]), "cameraPos": [0, 0, 0],
                     "props": "night", "winAnimation": True},
}


def box(name, pos, scale, color, rot=None, layer=None, collider=False):
    o = {"name": name, "position": r4(pos), "scale": r4(scale),
         "components": [{"type": "MeshRenderer", "mesh": "box", "color": color}]}
    if rot:
        o["rotation"] = r4(rot)
    if layer:
        o["layer"] = layer
    if collider:
        o["components"].append({"type": "BoxCollider"})
    return o


def props(bay, rng):
    th = BAYS[bay]
    objs = []
    if th["props"] in ("bay", "night"):
        # The wash bay: a back wall and two side walls with brush columns.
        objs.append(box("BackWall", [0, 1.5, 3.2], [7, 3, 0.2], th["wall"]))
        for s in (-1, 1):
            objs.append(box("SideWall%d" % s, [s * 2.8, 1.5, 0.6], [0.2, 3, 5.4], th["wall"]))
            objs.append({"name": "Brush%d" % s, "position": [s * 2.2, 1.0, 2.2], "scale": [0.5, 1.0, 0.5],
                         "components": [{"type": "MeshRenderer", "mesh": "cylinder",
                                         "color": "#3f8fe0" if bay == "CarWash" else "#e0559a"}]})
        if th["props"] == "night":
            for x in (-1.6, 0, 1.6):
                objs.append({"name": "Lamp", "position": [x, 2.9, 1.0], "scale": [0.5, 0.06, 0.5],
                             "components": [{"type": "MeshRenderer", "mesh": "cylinder", "color": "#fff3c4"}]})
    else:
        # The yard: a fence and trees beyond the wash pad.
        for i in range(9):
            objs.append(box("Fence%d" % i, [-4 + i, 0.45, 4.5], [0.9, 0.9, 0.08], th["wall"]))
        for i in range(5):
            objs.append({"template": "Prefabs/Shared/Scenery/TreeRound", "name": "Tree%d" % i,
                         "position": r4([-3.5 + i * 1.8 + rng.uniform(-0.3, 0.3), 0, 6 + rng.uniform(0, 1.5)])})
    return objs


def scene(bay):
    th = BAYS[bay]
    rng = random.Random(bay)
    cam_pos, cam_rot = th["camera"]
    objects = [
        {"name": "Light", "rotation": [50, -30, 0], "components": [{"type": "Light", "ambient": th["ambient"]}]},
        {"name": "TouchSurface", "components": [{"type": "LevelTouchSurface"}]},
        {"id": "camera", "name": "Camera", "tag": "MainCamera", "position": cam_pos, "rotation": cam_rot,
         "components": [{"type": "Camera", "fieldOfView": 60, "farClipPlane": 100, "backgroundColor": th["sky"]}]},
        {"name": "Floor", "layer": "Ground", "position": [0, -0.05, 0], "scale": [14, 0.1, 14],
         "components": [{"type": "MeshRenderer", "mesh": "box", "color": th["floor"]}, {"type": "BoxCollider"}]},
        # The disc is round, so it need not turn with the table: kept still, the window bakes it
        # into the still frame instead of shading it again every frame.
        {"name": "Disc", "position": [0, 0.0, 0], "scale": [2.3, 0.02, 2.3],
         "components": [{"type": "MeshRenderer", "mesh": "cylinder", "color": th["table"]}]},
        {"id": "table", "name": "Turntable", "components": [{"type": "AutoRotate", "speed": th["turn"]}]},
        {"id": "hose", "name": "Hose", "position": r4([cam_pos[0] + 0.55, cam_pos[1] - 1.0, cam_pos[2] + 0.9]),
         "components": [{"type": "CarWash.Hose", "waterSpeed": 3, "waterUVScale": 2, "hole": "#hole",
                         "stream": "#stream", "splash": "#splash"}],
         "children": [
             {"name": "Gun", "position": [0, 0, -0.12], "scale": [0.07, 0.07, 0.3],
              "components": [{"type": "MeshRenderer", "mesh": "box", "color": "#f2c230"}]},
             {"name": "Grip", "position": [0, -0.09, -0.2], "scale": [0.05, 0.16, 0.06],
              "components": [{"type": "MeshRenderer", "mesh": "box", "color": "#30343b"}]},
             {"id": "hole", "name": "Hole", "position": [0, 0, 0.04]},
             {"id": "stream", "name": "Stream", "position": [0, 0, 0.04], "active": False, "children": [
                 {"name": "Jet", "position": [0, 0, 0.5], "scale": [0.035, 0.035, 1],
                  "components": [{"type": "MeshRenderer", "mesh": "box", "color": "#e6f4ffd0",
                                  "texture": "Textures/CarWash/Water", "transparent": True, "castShadows": False}]}]},
         ]},
        {"id": "splash", "name": "Splash", "active": False, "components": [
            {"type": "ParticleSystem", "playOnAwake": True, "looping": True, "startLifetime": 0.35,
             "startSpeed": 1.6, "startSize": 0.07, "endSize": 0.02, "startColor": "#e8f6ffe0",
             "endColor": "#ffffff00", "rateOverTime": 90, "maxParticles": 60, "gravityModifier": 0.4,
             "shape": 1, "radius": 0.03}]},
        {"id": "washSound", "name": "WashSound", "components": [
            {"type": "AudioSource", "output": "SFX", "clip": "Sounds/CarWashSpray", "loop": True, "volume": 0.7}]},
        {"id": "win", "name": "WinSparkles", "position": [0, 1.2, 0], "active": False, "components": [
            {"type": "ParticleSystem", "playOnAwake": True, "looping": False, "duration": 0.6, "burstCount": 40,
             "startLifetime": 1.1, "startSpeed": 2.2, "startSize": 0.09, "endSize": 0.03,
             "startColor": "#fff6a8ff", "endColor": "#7fd8ff00", "rateOverTime": 0, "maxParticles": 60,
             "gravityModifier": 0.3, "shape": 1, "radius": 0.4}]},
    ]
    objects += props(bay, rng)
    level = {"type": "CarWash.Level", "_mainCamera": "#camera", "hose": "#hose", "autoRotate": "#table",
             "cameraPos": th["cameraPos"], "endGameTrigger": "active", "washSound": "#washSound", "objWin": "#win"}
    if th.get("winAnimation"):
        # A gold medal that springs up over the car when the end animation's trigger fires.
        objects.append({"id": "medal", "name": "Medal", "position": [0, 1.75, 0.4], "rotation": [90, 0, 0],
                        "scale": [0, 0, 0], "components": [
                            {"type": "MeshRenderer", "mesh": "cylinder", "color": "#ffd23a", "specular": 0.9},
                            {"type": "Animator", "controller": "Animations/CarWashMedal"}]})
        level["EndGameWaitAnimation"] = "#medal"
    objects.append({"name": "Level", "components": [level]})
    return {"objects": objects}


def medal_animation():
    """Hidden until the trigger "active", then springs up past its size and settles."""
    def scale(*keys):
        return [{"path": "", "property": "scale", "keys": [{"time": t, "value": [v, 0.04 * v / 0.6 if v else 0, v]}
                                                           for t, v in keys]}]
    return {"parameters": [{"name": "active", "type": "TRIGGER"}], "defaultState": "Hidden",
            "states": [{"name": "Hidden", "clip": {"length": 0.1, "tracks": scale((0, 0), (0.1, 0))}},
                       {"name": "Shown", "clip": {"length": 0.6, "tracks": scale((0, 0), (0.35, 0.75), (0.6, 0.6))}}],
            "transitions": [{"from": "ANY", "to": "Shown", "conditions": [{"parameter": "active", "mode": "IF"}]}]}


def main():
    cars.put_json("Animations/CarWashMedal.json", medal_animation())
    for model in sorted({m for m, *_ in CARS.values()}):
        cars.put_json("Meshes/CarWash/%s_Body.json" % model, mesh_json(wash_body(model)), compact=True)
    for name in CARS:
        cars.put_json("Prefabs/CarWash/%s.json" % name, washing_car(name))
    dirt_picture("Mud", "#6b4a2b", "#3b2815", 0.25, 11)
    dirt_picture("Dust", "#a48d6a", "#6f5c42", 0.2, 12)
    dirt_picture("Grime", "#4a4a44", "#26241f", 0.3, 13)
    water_picture()
    spray_sound()
    for bay in BAYS:
        cars.put_json("Scenes/%s.json" % bay, scene(bay))
    # The levels themselves: minicars levels generate --game CarWash --write-set content


if __name__ == "__main__":
    main()
