#!/usr/bin/env python3
"""Writes the RoadBuild object templates under content/Prefabs/RoadBuild: the road blocks with
their links, neighbour masks, paths and height curves, the source garages, the sinks, the cars
(the shared low-poly car models at road-block scale), floor tiles, the barrier and the decorations."""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_car_models import placed_car  # noqa: E402  the shared low-poly car models

ROOT = os.path.join(os.path.dirname(__file__), "..", "content", "Prefabs")
OUT = os.path.join(ROOT, "RoadBuild")
ROAD = "#5a5d66"
Y = 0.07  # road surface height above the floor
BRIDGE = {"keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 0.3}, {"time": 1, "value": 0}]}
FLAT = {"keys": []}


def hermite(curve, t):
    keys = curve["keys"]
    if not keys:
        return 0.0
    if t <= keys[0]["time"]:
        return keys[0]["value"]
    for a, b in zip(keys, keys[1:]):
        if t <= b["time"]:
            s = (t - a["time"]) / (b["time"] - a["time"])
            return (2 * s**3 - 3 * s**2 + 1) * a["value"] + (-2 * s**3 + 3 * s**2) * b["value"]
    return keys[-1]["value"]


def box(name, pos, scale, color, yaw=0.0, pitch=0.0, oid=None):
    o = {"name": name, "position": [round(v, 4) for v in pos], "scale": [round(v, 4) for v in scale],
         "components": [{"type": "MeshRenderer", "mesh": "box", "color": color}]}
    if yaw or pitch:
        o["rotation"] = [round(pitch, 3), round(yaw, 3), 0]
    if oid:
        o["id"] = oid
    return o


def point(oid, name, pos):
    return {"id": oid, "name": name, "position": [round(v, 4) for v in pos]}


def straight(pid, a, b, curve=FLAT, segments=1, width=0.42):
    """A straight road piece from point a to point b (x, z) with its height curve."""
    kids = [point(pid + "s", "Start", (a[0], Y, a[1])), point(pid + "e", "End", (b[0], Y, b[1]))]
    refs = []
    length = math.dist(a, b)
    yaw = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
    for i in range(segments):
        t0, t1 = i / segments, (i + 1) / segments
        h0, h1 = hermite(curve, t0), hermite(curve, t1)
        tm = (t0 + t1) / 2
        x = a[0] + (b[0] - a[0]) * tm
        z = a[1] + (b[1] - a[1]) * tm
        seg = length / segments
        pitch = -math.degrees(math.atan2(h1 - h0, seg))
        rid = "%sr%d" % (pid, i)
        kids.append(box("Road%d" % i, (x, Y - 0.01 + (h0 + h1) / 2, z), (width, 0.02, seg * 1.08), ROAD, yaw, pitch, rid))
        refs.append("#" + rid)
    path = {"id": pid, "name": "Path", "components": [
        {"type": "RoadBuild.StraightPath", "renderers": refs, "startPoint": "#%ss" % pid, "endPoint": "#%se" % pid,
         "heightCurve": curve}], "children": kids}
    return path


def curve(pid, center, left, right, segments=5, width=0.42):
    """A quarter circle about center from left clockwise to right (x, z points)."""
    kids = [point(pid + "c", "Center", (center[0], Y, center[1])), point(pid + "l", "Left", (left[0], Y, left[1])),
            point(pid + "r", "Right", (right[0], Y, right[1]))]
    r = math.dist(center, left)
    alpha = math.degrees(math.atan2(left[0] - center[0], left[1] - center[1]))
    beta = math.degrees(math.atan2(right[0] - center[0], right[1] - center[1]))
    delta = (beta - alpha + 180) % 360 - 180
    refs = []
    for i in range(segments):
        a = alpha + delta * (i + 0.5) / segments
        x = center[0] + math.sin(math.radians(a)) * r
        z = center[1] + math.cos(math.radians(a)) * r
        seg = r * abs(math.radians(delta)) / segments
        rid = "%sr%d" % (pid, i)
        kids.append(box("Road%d" % i, (x, Y - 0.01, z), (width, 0.02, seg * 1.25), ROAD, a + 90, 0, rid))
        refs.append("#" + rid)
    return {"id": pid, "name": "Path", "components": [
        {"type": "RoadBuild.CurvePath", "renderers": refs, "centerPoint": "#%sc" % pid, "leftPoint": "#%sl" % pid,
         "rightPoint": "#%sr" % pid, "heightCurve": FLAT}], "children": kids}


S, N, E, W = (0, -0.5), (0, 0.5), (0.5, 0), (-0.5, 0)


def link(start, end, path, reverse):
    return {"start": start, "end": end, "pathId": path, "reverse": reverse}


def road_block(name, paths, links, mask):
    base = box("Base", (0, 0.025, 0), (0.94, 0.05, 0.94), "#e4e1d8")
    return {"name": name, "components": [
        {"type": "RoadBuild.RoadBlock", "turnSpeed": 450, "paths": ["#%s" % p["id"] for p in paths], "links": links,
         "neighbourMask": mask},
        {"type": "BoxCollider", "center": [0, 0.1, 0], "size": [0.96, 0.2, 0.96]}],
        "children": [base] + paths}


def blocks():
    out = {}
    out["Straight"] = road_block("Straight", [straight("p0", S, N)], [link(2, 0, 0, False), link(0, 2, 0, True)], 5)
    out["Curve"] = road_block("Curve", [curve("p0", (0.5, -0.5), S, E)], [link(2, 1, 0, False), link(1, 2, 0, True)], 6)
    out["Cross"] = road_block("Cross", [straight("p0", S, N), straight("p1", W, E, BRIDGE, 6, 0.36)],
                              [link(2, 0, 0, False), link(0, 2, 0, True), link(3, 1, 1, False), link(1, 3, 1, True)], 15)
    out["T"] = road_block("T", [straight("p0", W, E), curve("p1", (0.5, -0.5), S, E), curve("p2", (-0.5, -0.5), W, S)],
                          [link(3, 1, 0, False), link(1, 3, 0, True), link(2, 1, 1, False), link(1, 2, 1, True),
                           link(3, 2, 2, False), link(2, 3, 2, True)], 14)
    out["DoubleCurve"] = road_block("DoubleCurve", [curve("p0", (0.5, -0.5), S, E), curve("p1", (-0.5, 0.5), N, W)],
                                    [link(2, 1, 0, False), link(1, 2, 0, True), link(0, 3, 1, False), link(3, 0, 1, True)], 15)
    # The garage: its car waits on the road out of the door (north at direction 0).
    p = straight("p0", (0, -0.3), N)
    p["children"] += [box("Roof", (0, 0.42, -0.28), (0.8, 0.06, 0.5), "#ffffff", oid="roof"),
                      box("Stripe", (0, 0.3, -0.02), (0.6, 0.08, 0.02), "#ffffff", oid="stripe")]
    p["components"][0]["renderers"] += ["#roof", "#stripe"]
    out["Source"] = {"name": "Source", "components": [
        {"type": "RoadBuild.Source", "headStart": 0.45, "paths": ["#p0"], "links": [link(0, 0, 0, False)], "neighbourMask": 0}],
        "children": [box("Floor", (0, 0.02, 0), (1, 0.04, 1), "#cfd2d6"),
                     box("Garage", (0, 0.2, -0.28), (0.76, 0.4, 0.46), "#f1efe9"), p]}
    # The destination: a coloured pad the road ends on (entered from the north at direction 0).
    p = straight("p0", N, (0, -0.1))
    p["children"] += [box("Pad", (0, 0.055, -0.12), (0.7, 0.03, 0.6), "#ffffff", oid="pad"),
                      box("Flag", (0.28, 0.35, -0.34), (0.16, 0.1, 0.02), "#ffffff", oid="flag")]
    p["components"][0]["renderers"] += ["#pad", "#flag"]
    out["Sink"] = {"name": "Sink", "components": [
        {"type": "RoadBuild.Sink", "paths": ["#p0"], "links": [link(0, 2, 0, False)], "neighbourMask": 1}],
        "children": [box("Floor", (0, 0.02, 0), (1, 0.04, 1), "#cfd2d6"),
                     box("Pole", (0.2, 0.2, -0.34), (0.03, 0.4, 0.03), "#444444"), p]}
    return out


def cars():
    # The model is 1.85 long inside "Model", which shrinks it to about two thirds of a road block.
    models = {"Car_Red": ("classic", "#d9483b"), "Car_Blue": ("muscle", "#3f73d9"),
              "Car_Green": ("pickup", "#3fae55"), "Car_Orange": ("sport", "#ff8a1e")}
    out = {}
    for name, (model, color) in models.items():
        kids = placed_car(model, color, 1.85)
        kids.append({"template": "Prefabs/Shared/EngineSound", "id": "engine", "position": [0, 0.4, 0.6]})
        out[name] = {"name": name, "components": [
            {"type": "RoadBuild.Car", "speed": 2.2, "checkLength": 0.55, "wheels": ["#w0", "#w1", "#w2", "#w3"],
             "engineSound": "#engine"}],
            "children": [{"name": "Model", "position": [0, 0, 0], "scale": [0.34, 0.34, 0.34], "children": kids}]}
    return out


def main():
    os.makedirs(os.path.join(OUT, "Decor"), exist_ok=True)
    files = {**blocks(), **cars()}
    for name in ("BlockEven", "BlockOdd", "Barrier"):
        with open(os.path.join(ROOT, "GetOut", name + ".json")) as f:
            files[name] = json.load(f)
    for name in ("Tree", "Lamp", "Bush", "Cone"):
        with open(os.path.join(ROOT, "GetOut", "Decor", name + ".json")) as f:
            files["Decor/" + name] = json.load(f)
    for name, obj in files.items():
        with open(os.path.join(OUT, name + ".json"), "w") as f:
            json.dump(obj, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
