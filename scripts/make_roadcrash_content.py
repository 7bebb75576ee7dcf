#!/usr/bin/env python3
"""Writes RoadCrash's content: three closed tracks, each laid out from a waypoint description
(straights and arcs) with its ground, road, barriers, start/finish line, speed pads, scenery and
camera rig, and the car, obstacle and crosshair templates. The level set is the game's own
generator's (minicars levels generate --game RoadCrash --write-set content).

    python3 scripts/make_roadcrash_content.py [content-folder]

Everything is computed (seeded where random), so running it again gives the same files."""
import json
import math
import os
import random
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
PREFABS = os.path.join(ROOT, "Prefabs", "RoadCrash")

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_car_models import placed_car  # noqa: E402  the shared low-poly car models

# A track is a list of legs from the origin heading +z: ("S", length) a straight, ("L"|"R",
# radius, degrees) an arc turning left or right. The loop closes from the last waypoint back to
# the first, so each description ends where it began.
TRACKS = {
    "RoadCrash": {  # the meadow oval: short, wide and gentle
        "legs": [("S", 36), ("R", 18, 180), ("S", 36), ("R", 18, 180)],
        "width": 10.0, "ground": "#74b85a", "road": "#55555e", "sky": "#a8dcf5", "barrier": "#f4f4f4",
        "stripe": "#e2382b", "scenery": "trees", "player": 16, "rival": 9, "pads": [0.3, 0.8],
    },
    "RoadCrashCanyon": {  # the canyon: a long rounded box with a chicane on either straight
        "legs": [("S", 15), ("L", 20, 25), ("R", 20, 50), ("L", 20, 25), ("S", 15), ("R", 18, 90), ("S", 20),
                 ("R", 18, 90), ("S", 15), ("L", 20, 25), ("R", 20, 50), ("L", 20, 25), ("S", 15), ("R", 18, 90),
                 ("S", 20), ("R", 18, 90)],
        "width": 9.0, "ground": "#d9a066", "road": "#5a4f4a", "sky": "#ffd9a0", "barrier": "#b5651d",
        "stripe": "#f2e6c9", "scenery": "rocks", "player": 18, "rival": 10, "pads": [0.2, 0.55, 0.85],
    },
    "RoadCrashCity": {  # the city block: sharp corners round a notch, the longest lap
        "legs": [("S", 36), ("R", 12, 90), ("S", 14), ("R", 12, 90), ("S", 10), ("L", 12, 90), ("S", 8),
                 ("L", 12, 90), ("S", 10), ("R", 12, 90), ("S", 14), ("R", 12, 90), ("S", 44), ("R", 12, 90),
                 ("S", 84), ("R", 12, 90), ("S", 8)],
        "width": 9.0, "ground": "#8d9099", "road": "#3e3f46", "sky": "#f7c28e", "barrier": "#ffd23f",
        "stripe": "#222222", "scenery": "towers", "player": 20, "rival": 12, "pads": [0.25, 0.5, 0.75],
    },
}

WAYPOINT_STEP = 8.0   # longest straight segment between two waypoints
ARC_STEP = 10.0       # degrees of arc between two waypoints
Y_OFFSET = 0.05       # spawned objects start this far above the road


def write(path, data, compact=False):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        if compact:  # meshes: thousands of numbers, one line per list
            f.write("{\n" + ",\n".join(" %s: [\n  %s\n ]" % (json.dumps(k), ",\n  ".join(
                json.dumps(v, separators=(",", ":")) for v in vs)) for k, vs in data.items()) + "\n}\n")
        else:
            json.dump(data, f, indent=1)
            f.write("\n")


def r2(v):
    return [round(x, 2) for x in v]


def r3(v):
    return [round(x, 4) for x in v]


def box(name, pos, scale, color, rot=None, mesh="box"):
    o = {"name": name, "position": r3(pos), "scale": r3(scale),
         "components": [{"type": "MeshRenderer", "mesh": mesh, "color": color}]}
    if rot:
        o["rotation"] = r3(rot)
    return o


# ---- the waypoint loop ----

def walk(legs):
    """Waypoint positions (x, z) along the legs; the last leg ends on the first waypoint."""
    x, z, yaw = 0.0, 0.0, 0.0  # yaw in degrees, 0 = +z, positive turns right (+x)
    points = [(x, z)]
    for leg in legs:
        if leg[0] == "S":
            n = max(1, int(math.ceil(leg[1] / WAYPOINT_STEP)))
            for i in range(n):
                x += math.sin(math.radians(yaw)) * leg[1] / n
                z += math.cos(math.radians(yaw)) * leg[1] / n
                points.append((x, z))
        else:
            turn, radius, degrees = leg
            sign = 1 if turn == "R" else -1
            n = max(2, int(math.ceil(degrees / ARC_STEP)))
            # The centre lies on the turning side.
            cx = x + math.cos(math.radians(yaw)) * radius * sign
            cz = z - math.sin(math.radians(yaw)) * radius * sign
            a0 = math.atan2(x - cx, z - cz)
            for i in range(1, n + 1):
                a = a0 + sign * math.radians(degrees) * i / n
                points.append((cx + math.sin(a) * radius, cz + math.cos(a) * radius))
            yaw += sign * degrees
            x, z = points[-1]
    # Drop the last point when it lies on the first: the loop closes by itself.
    if math.hypot(points[-1][0] - points[0][0], points[-1][1] - points[0][1]) < 0.5:
        points.pop()
    return points


def yaw_of(a, b):
    return math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))


def loop_length(points):
    n = len(points)
    return sum(math.hypot(points[(i + 1) % n][0] - points[i][0], points[(i + 1) % n][1] - points[i][1])
               for i in range(n))


def at_fraction(points, t):
    """Position and heading at fraction t of the loop's length."""
    n = len(points)
    target = loop_length(points) * t
    for i in range(n):
        a, b = points[i], points[(i + 1) % n]
        d = math.hypot(b[0] - a[0], b[1] - a[1])
        if target <= d:
            u = target / d
            return (a[0] + (b[0] - a[0]) * u, a[1] + (b[1] - a[1]) * u), yaw_of(a, b)
        target -= d
    return points[0], yaw_of(points[0], points[1])


# ---- track pieces ----

def hex_rgba(h):
    return [round(int(h[i:i + 2], 16) / 255, 4) for i in (1, 3, 5)] + [1]


def edge_points(points, off):
    """The loop moved sideways by `off` (positive to the right), each corner mitred between the
    right vectors of the segments that meet there."""
    n = len(points)
    rights = []
    for i in range(n):
        a, b = points[i], points[(i + 1) % n]
        d = math.hypot(b[0] - a[0], b[1] - a[1])
        rights.append(((b[1] - a[1]) / d, -(b[0] - a[0]) / d))  # (forward.z, -forward.x)
    out = []
    for i in range(n):
        r0, r1 = rights[i - 1], rights[i]
        mx, mz = r0[0] + r1[0], r0[1] + r1[1]
        m = math.hypot(mx, mz) or 1.0
        mx, mz = mx / m, mz / m
        scale = off / max(0.3, mx * r1[0] + mz * r1[1])
        out.append((points[i][0] + mx * scale, points[i][1] + mz * scale))
    return out


def road_mesh(th, points):
    """The road as one strip of quads, a little above the ground."""
    w = th["width"] / 2
    left, right = edge_points(points, -w), edge_points(points, w)
    n = len(points)
    vertices, triangles = [], []
    for i in range(n):
        vertices += [r3([left[i][0], 0.005, left[i][1]]), r3([right[i][0], 0.005, right[i][1]])]
    for i in range(n):
        j = (i + 1) % n
        l0, r0, l1, r1 = 2 * i, 2 * i + 1, 2 * j, 2 * j + 1
        triangles += [[l0, l1, r1], [l0, r1, r0]]
    return {"vertices": vertices, "triangles": triangles, "normals": [[0, 1, 0]] * len(vertices)}


def wall_mesh(th, points):
    """Both barriers as one mesh, drawn and collided with alike (one object and one collider
    whatever the number of waypoints): each segment a block 0.8 high and 0.5 thick along the
    road's edge, its faces in alternating stripes."""
    half = th["width"] / 2
    vertices, triangles, colors = [], [], []
    n = len(points)
    for side in (-1, 1):
        inner = edge_points(points, side * (half + 0.1))
        outer = edge_points(points, side * (half + 0.6))
        for i in range(n):
            j = (i + 1) % n
            color = [round(c, 3) for c in hex_rgba(th["barrier"] if i % 2 == 0 else th["stripe"])]
            for (a, b) in ((inner[i], inner[j]), (outer[i], outer[j])):  # the two upright faces
                k = len(vertices)
                vertices += [r2([a[0], 0, a[1]]), r2([a[0], 0.8, a[1]]), r2([b[0], 0.8, b[1]]), r2([b[0], 0, b[1]])]
                triangles += [[k, k + 1, k + 2], [k, k + 2, k + 3]]
                colors += [color] * 4
            k = len(vertices)  # the top
            vertices += [r2([inner[i][0], 0.8, inner[i][1]]), r2([outer[i][0], 0.8, outer[i][1]]),
                         r2([outer[j][0], 0.8, outer[j][1]]), r2([inner[j][0], 0.8, inner[j][1]])]
            triangles += [[k, k + 1, k + 2], [k, k + 2, k + 3]]
            colors += [color] * 4
    return {"vertices": vertices, "triangles": triangles, "colors": colors}


def wall_collider_mesh(th, points):
    """What the cars can touch of the barriers: the inner face of each, one quad a segment with
    the corners shared, so the one collider is small to load and to build."""
    half = th["width"] / 2
    vertices, triangles = [], []
    n = len(points)
    for side in (-1, 1):
        base = len(vertices)
        for (x, z) in edge_points(points, side * (half + 0.1)):
            vertices += [[round(x, 3), 0, round(z, 3)], [round(x, 3), 1.0, round(z, 3)]]
        for i in range(n):
            j = (i + 1) % n
            b0, t0, b1, t1 = base + 2 * i, base + 2 * i + 1, base + 2 * j, base + 2 * j + 1
            triangles += [[b0, t0, t1], [b0, t1, b1]]
    return {"vertices": vertices, "triangles": triangles}


def tree(name, pos, rng):
    h = rng.uniform(1.8, 3.0)
    return {"name": name, "position": r3(pos), "children": [
        box("Trunk", [0, h * 0.5, 0], [0.35, h, 0.35], "#7a5230", mesh="cylinder"),
        box("Crown", [0, h + 0.7, 0], [2.2, 2.2, 2.2], rng.choice(["#3f8a3a", "#4f9a40", "#367a36"]), mesh="sphere")]}


def rock(name, pos, rng):
    s = rng.uniform(1.5, 4.0)
    return box(name, [pos[0], s * 0.35, pos[2]], [s, s * 0.8, s * 1.2], rng.choice(["#b5651d", "#c47a3a", "#9c5a2c"]),
               rot=[0, rng.uniform(0, 360), 0], mesh="sphere")


def tower(name, pos, rng):
    w, d, h = rng.uniform(5, 8), rng.uniform(5, 8), rng.uniform(8, 24)
    color = rng.choice(["#d98f6b", "#c9b79c", "#8fa3bf", "#b5838d", "#e0c07a", "#9db59a"])
    return box(name, [pos[0], h / 2, pos[2]], [w, h, d], color)


def scenery(th, points, rng):
    """Props off the road: each kept clear of every waypoint by the road's width and more."""
    n, w = len(points), th["width"]
    props = []
    xs = [p[0] for p in points]
    zs = [p[1] for p in points]
    lo_x, hi_x, lo_z, hi_z = min(xs) - 30, max(xs) + 30, min(zs) - 30, max(zs) + 30
    clear = w / 2 + (6 if th["scenery"] == "towers" else 3)
    tries = 0
    while len(props) < 60 and tries < 2000:
        tries += 1
        x, z = rng.uniform(lo_x, hi_x), rng.uniform(lo_z, hi_z)
        if min(math.hypot(x - p[0], z - p[1]) for p in points) < clear + 2:
            continue
        name = "Prop%d" % len(props)
        if th["scenery"] == "trees":
            props.append(tree(name, [x, 0, z], rng))
        elif th["scenery"] == "rocks":
            props.append(rock(name, [x, 0, z], rng))
        else:
            props.append(tower(name, [x, 0, z], rng))
    return props, (lo_x, hi_x, lo_z, hi_z)


def start_line(th, points):
    w = th["width"]
    a, b = points[0], points[1]
    yaw = yaw_of(a, b)
    children = []
    cols = 10
    for i in range(cols):
        for j in range(2):
            color = "#111111" if (i + j) % 2 == 0 else "#ffffff"
            children.append(box("Check%d_%d" % (i, j), [-w / 2 + w / cols * (i + 0.5), 0.012, -0.4 + j * 0.8],
                                [w / cols, 0.01, 0.8], color))
    children.append(box("PoleL", [-w / 2 - 0.9, 2.2, 0], [0.25, 4.4, 0.25], "#dddddd", mesh="cylinder"))
    children.append(box("PoleR", [w / 2 + 0.9, 2.2, 0], [0.25, 4.4, 0.25], "#dddddd", mesh="cylinder"))
    children.append(box("Banner", [0, 4.2, 0], [w + 2, 0.8, 0.1], "#e2382b"))
    return {"name": "StartFinishLine", "layer": "Trigger", "position": [a[0], 0, a[1]], "rotation": [0, round(yaw, 4), 0],
            "components": [{"type": "RoadCrash.StartFinishLine"},
                           {"type": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": [w, 2, 1.2]}],
            "children": children}


def speed_pads(th, points):
    pads = []
    for k, t in enumerate(th["pads"]):
        (x, z), yaw = at_fraction(points, t)
        children = [box("Pad", [0, 0.012, 0], [2.6, 0.01, 3.2], "#ff8a1e")]
        for j in range(2):  # chevrons pointing ahead
            children.append(box("ArrowL%d" % j, [-0.45, 0.02, -0.6 + j * 1.1], [0.25, 0.01, 1.2], "#ffe14d", rot=[0, 45, 0]))
            children.append(box("ArrowR%d" % j, [0.45, 0.02, -0.6 + j * 1.1], [0.25, 0.01, 1.2], "#ffe14d", rot=[0, -45, 0]))
        pads.append({"name": "SpeedPad%d" % k, "layer": "Trigger", "position": r3([x, 0, z]),
                     "rotation": [0, round(yaw, 4), 0],
                     "components": [{"type": "RoadCrash.SpeedPad", "amount": 8, "time": 1.5},
                                    {"type": "BoxCollider", "isTrigger": True, "center": [0, 0.8, 0],
                                     "size": [2.6, 1.6, 3.2]}],
                     "children": children})
    return {"id": "pads", "name": "SpeedPads", "active": False, "children": pads}


def scene(name, th, rng):
    points = walk(th["legs"])
    n = len(points)
    waypoints = []
    for i in range(n):
        a, b = points[i], points[(i + 1) % n]
        waypoints.append({"name": "Waypoint%d" % i, "position": r3([a[0], 0, a[1]]),
                          "rotation": [0, round(yaw_of(a, b), 4), 0]})
    props, (lo_x, hi_x, lo_z, hi_z) = scenery(th, points, rng)
    cx, cz = (lo_x + hi_x) / 2, (lo_z + hi_z) / 2
    sx, sz = hi_x - lo_x + 60, hi_z - lo_z + 60
    length = loop_length(points)
    objects = [
        {"name": "Light", "rotation": [50, -30, 0], "components": [{"type": "Light", "ambient": 0.5}]},
        {"name": "TouchSurface", "components": [{"type": "LevelTouchSurface"}]},
        {"id": "camera", "name": "Camera", "tag": "MainCamera", "position": [0, 8, -12], "rotation": [25, 0, 0],
         "components": [{"type": "Camera", "fieldOfView": 60, "farClipPlane": 400, "backgroundColor": th["sky"]},
                        {"type": "CameraBrain", "blendTime": 0}]},
        {"id": "target", "name": "CameraTarget", "children": [{"id": "look", "name": "LookPoint", "position": [0, 0, 9]}]},
        {"name": "ChaseShot", "components": [
            {"type": "VirtualCamera", "priority": 10, "follow": "#target", "lookAt": "#look",
             "followOffset": [0, 7.5, -10], "offsetInTargetSpace": True, "followDamping": 0.15, "lookAtDamping": 0.1}]},
        # One flat ground under the whole track: the cars' wheel rays and bodies rest on its top.
        {"name": "Ground", "layer": "Ground", "position": r3([cx, -0.5, cz]),
         "components": [{"type": "BoxCollider", "size": r3([sx, 1, sz]), "material": {"friction": 0, "bounciness": 0}}],
         "children": [box("Grass", [0, 0.499, 0], [sx / 10, 1, sz / 10], th["ground"], mesh="plane")]},
        {"id": "path", "name": "WaypointPath",
         "components": [{"type": "RoadCrash.WaypointPath", "waypointRoot": "#wps", "width": th["width"]}],
         "children": [{"id": "wps", "name": "Waypoints", "children": waypoints}]},
        {"name": "Road", "components": [
            {"type": "MeshRenderer", "mesh": "Meshes/RoadCrash/%sRoad" % name, "color": th["road"]}]},
        {"name": "Barriers", "components": [
            {"type": "MeshRenderer", "mesh": "Meshes/RoadCrash/%sWalls" % name, "color": "#ffffff"},
            {"type": "MeshCollider", "mesh": "Meshes/RoadCrash/%sWallFaces" % name,
             "material": {"friction": 0.1, "bounciness": 0.1}}]},
        start_line(th, points),
        speed_pads(th, points),
        {"name": "Scenery", "children": props},
    ]
    half = th["width"] / 2 - 1.2
    objects.append({"name": "Level", "components": [{
        "type": "RoadCrash.Level",
        "chaseHintId": "HINT_ROADCRASH_CHASE", "chaseEndTextIdStart": "END_CHASE_01",
        "chaseEndTextIdEnd": "END_CHASE_03",
        "hitHintId": "HINT_ROADCRASH_HIT", "hitEndTextIdStart": "END_HIT_01",
        "hitEndTextIdEnd": "END_HIT_03",
        "timeAttackHintId": "HINT_ROADCRASH_TIME_ATTACK", "timeAttackEndTextIdStart": "END_TIME_ATTACK_01",
        "timeAttackEndTextIdEnd": "END_TIME_ATTACK_03",
        "gameCamera": "#camera", "waypointPath": "#path", "yOffset": Y_OFFSET, "cameraTarget": "#target",
        "playerCarNames": ["Player/%s%s" % (name, c) for c, _ in PLAYER_COLORS],
        # The player starts just before the line, so the first crossing (lap 1) comes at once.
        "playerStartDistance": round(length - 6, 2),
        "aiCarNames": ["Rival/%s%s" % (name, c) for c, _, _ in RIVALS],
        "aiCarOffsetXs": [-round(half * 0.6, 2), 0, round(half * 0.6, 2)],
        "aiCarStartDistance": 22, "aiCarGap": 20,
        "crashObjectNames": ["Obstacle/Cone", "Obstacle/Barrel", "Obstacle/Crate"],
        "crashObjectOffsetXMin": -round(half * 0.8, 2), "crashObjectOffsetXMax": round(half * 0.8, 2),
        "crashObjectStartDistance": 18, "crashObjectGap": 16,
        "speedPadRoot": "#pads", "crosshairTemplate": "Prefabs/RoadCrash/Crosshair"}]})
    return {"objects": objects}


# ---- cars ----

PLAYER_COLORS = [("Red", "#e2382b"), ("Blue", "#2f6fd6")]
RIVALS = [("Green", "pickup", "#3fa34d"), ("Taxi", "taxi", "#f5c518"), ("Purple", "muscle", "#8a4fc4")]


def car(name, tag, kind, model, color, th, top_speed, extra):
    length, width = 2.2, 1.05
    visual = {"id": "visual", "name": "Visual", "children": placed_car(model, color, length)}
    children = [
        visual,
        {"id": "com", "name": "CenterOfMass", "position": [0, 0.2, 0]},
        {"id": "center", "name": "CenterPos", "position": [0, 0.7, 0]},
        {"id": "wp0", "name": "WheelFL", "position": [-0.45, 0.25, 0.72]},
        {"id": "wp1", "name": "WheelFR", "position": [0.45, 0.25, 0.72]},
        {"id": "wp2", "name": "WheelRL", "position": [-0.45, 0.25, -0.66]},
        {"id": "wp3", "name": "WheelRR", "position": [0.45, 0.25, -0.66]},
        {"id": "trail", "name": "Trail", "position": [0, 0.3, -1.1], "components": [
            {"type": "TrailRenderer", "time": 0.4, "startWidth": 0.8, "endWidth": 0, "startColor": "#ffb03acc",
             "endColor": "#ff5a1e00", "emitting": False}]},
        {"id": "smoke", "name": "Smoke", "position": [0, 0.8, 0], "components": [
            {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.3, "burstCount": 24,
             "startLifetime": 1.0, "startSpeed": 5, "startSize": 0.6, "endSize": 1.2, "startColor": "#ff9a3a",
             "endColor": "#44444400", "rateOverTime": 0, "maxParticles": 40, "gravityModifier": -0.1,
             "shape": 0, "angle": 60, "radius": 0.5}]},
    ]
    if kind == "RoadCrash.PlayerCar":  # only the player's engine is heard; a dozen loops would drone
        children.append({"template": "Prefabs/Shared/EngineSound", "id": "engine", "position": [0, 0.4, 0.8]})
    fields = {"type": kind, "centerPos": "#center", "minSpeed": 5, "topSpeed": top_speed, "accel": 6,
              "minOffsetX": -(th["width"] / 2 - 1.2), "maxOffsetX": th["width"] / 2 - 1.2,
              "steer": 12, "grip": 0.95, "addedGravity": 1, "suspension": 0.2, "centerOfMass": "#com",
              "wheels": ["#wp0", "#wp1", "#wp2", "#wp3"], "groundLayers": 1 << 9, "raycastDist": 0.45,
              "suspensionBody": "#visual", "speedBoostTrail": "#trail"}
    fields.update(extra)
    return {"id": "self", "name": name, "tag": tag, "layer": "Car", "components": [
        fields,
        {"type": "Rigidbody", "mass": 1, "angularDrag": 0.5, "interpolate": True},
        {"type": "BoxCollider", "center": [0, 0.45, 0], "size": [width, 0.8, length],
         "material": {"friction": 0, "bounciness": 0.1}}], "children": children}


def obstacle(name, shape, size, color):
    w, h, d = size
    if shape == "cone":
        visual = [box("Cone", [0, h / 2, 0], [w, h, d], color, mesh="cylinder"),
                  box("Band", [0, h * 0.6, 0], [w * 1.02, h * 0.15, d * 1.02], "#ffffff", mesh="cylinder")]
    elif shape == "barrel":
        visual = [box("Barrel", [0, h / 2, 0], [w, h, d], color, mesh="cylinder"),
                  box("Ring", [0, h * 0.7, 0], [w * 1.03, h * 0.08, d * 1.03], "#333333", mesh="cylinder")]
    else:
        visual = [box("Crate", [0, h / 2, 0], [w, h, d], color),
                  box("Slat", [0, h / 2, -d / 2 - 0.01], [w * 0.9, h * 0.15, 0.02], "#6b4a22")]
    return {"name": name, "layer": "Obstacle", "components": [
        {"type": "RoadCrash.CrashObject", "centerPos": "#center", "hitPS": "#burst"},
        {"type": "Rigidbody", "mass": 0.3, "angularDrag": 0.5},
        {"type": "BoxCollider", "center": [0, h / 2, 0], "size": [w, h, d], "material": {"friction": 0.3, "bounciness": 0.2}}],
        "children": visual + [
            {"id": "center", "name": "CenterPos", "position": [0, h / 2, 0]},
            {"id": "burst", "name": "Burst", "position": [0, h / 2, 0], "components": [
                {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.3, "burstCount": 20,
                 "startLifetime": 0.8, "startSpeed": 6, "startSize": 0.35, "endSize": 0.1, "startColor": color,
                 "endColor": "#ffffff00", "rateOverTime": 0, "maxParticles": 30, "gravityModifier": 0.6,
                 "shape": 0, "angle": 70, "radius": 0.3}]}]}


def crosshair():
    def bar(name, pos, size):
        return {"name": name, "layer": "UI", "components": [
            {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
             "anchoredPosition": pos, "sizeDelta": size},
            {"type": "Image", "color": "#ff3b30", "raycastTarget": False}]}
    return {"name": "Crosshair", "layer": "UI", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
         "anchoredPosition": [0, 0], "sizeDelta": [70, 70]},
        {"type": "AttachmentObject"}],
        "children": [bar("Top", [0, 24], [6, 22]), bar("Bottom", [0, -24], [6, 22]), bar("Left", [-24, 0], [22, 6]),
                     bar("Right", [24, 0], [22, 6]), bar("Dot", [0, 0], [8, 8])]}


def main():
    rng = random.Random(2027)
    for name, th in TRACKS.items():
        for color, hexcolor in PLAYER_COLORS:
            write(os.path.join(PREFABS, "Player", name + color + ".json"),
                  car("Player" + color, "Player", "RoadCrash.PlayerCar", "sport", hexcolor, th, th["player"],
                      {"moveXScale": 14, "engineSound": "#engine"}))
        for color, model, hexcolor in RIVALS:
            write(os.path.join(PREFABS, "Rival", name + color + ".json"),
                  car("Rival" + color, "Traffic", "RoadCrash.AICar", model, hexcolor, th, th["rival"], {"hitPS": "#smoke"}))
        write(os.path.join(ROOT, "Scenes", name + ".json"), scene(name, th, rng))
        write(os.path.join(ROOT, "Meshes", "RoadCrash", name + "Walls.json"), wall_mesh(th, walk(th["legs"])), compact=True)
        write(os.path.join(ROOT, "Meshes", "RoadCrash", name + "Road.json"), road_mesh(th, walk(th["legs"])), compact=True)
        write(os.path.join(ROOT, "Meshes", "RoadCrash", name + "WallFaces.json"), wall_collider_mesh(th, walk(th["legs"])), compact=True)
    write(os.path.join(PREFABS, "Obstacle", "Cone.json"), obstacle("Cone", "cone", [0.8, 1.1, 0.8], "#ff7a1e"))
    write(os.path.join(PREFABS, "Obstacle", "Barrel.json"), obstacle("Barrel", "barrel", [0.9, 1.2, 0.9], "#2f6fd6"))
    write(os.path.join(PREFABS, "Obstacle", "Crate.json"), obstacle("Crate", "crate", [1.1, 1.1, 1.1], "#c98f4a"))
    write(os.path.join(PREFABS, "Crosshair.json"), crosshair())
    # The levels themselves: minicars levels generate --game RoadCrash --write-set content


if __name__ == "__main__":
    main()
