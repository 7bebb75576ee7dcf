#!/usr/bin/env python3
"""Writes RoadTurn's content: the three level scenes (a village road, a city street, a coast
highway), each a main road with its lanes of passing traffic and the side roads where the
player's cars queue, and the templates under Prefabs/RoadTurn (cars, road pieces, scenery, the
crash effect). The level set is the game's own generator's
(minicars levels generate --game RoadTurn --write-set content).

    python3 scripts/make_roadturn_content.py [content-folder]

Everything is computed (seeded where random), so running it again gives the same files."""
import os
import random
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
PREFABS = os.path.join(ROOT, "Prefabs", "RoadTurn")

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_car_models import placed_car  # noqa: E402  the shared low-poly car models
from make_overtake_content import box, mesh, palm, r3, tree, write  # noqa: E402  shapes and scenery shared with Overtake

LANE_WIDTH = 3.0
CAR_LENGTH = 2.2
CAR_WIDTH = 1.1
SIDE_ROAD_LENGTH = 34.0   # long enough for the longest queue
ROAD_MARGIN = 32.0        # the lanes start and end this far beyond the first and last junction, out of view

# Each scene: its main-road lanes (x of the middle, +1 drives to +z, -1 to -z) with their
# traffic, and its junctions in visiting order (z, the side of the side road, the lane the cars
# turn into). The turn point lies on the near edge of that lane, so a car turning into the far
# lane crosses the near one. Speeds and gaps rise from scene to scene.
SCENES = {
    "RoadTurn": {  # the village: a quiet two-way road between fields and trees
        "ground": "#79b85a", "sky": "#a8daf2", "ambient": 0.5, "scenery": "trees", "asphalt": "#55555d",
        "lanes": [
            {"x": -1.5, "dir": -1, "speed": 7, "gap": 2.5, "blocks": [1, 3], "blockGap": [13, 20]},
            {"x": 1.5, "dir": 1, "speed": 7, "gap": 2.5, "blocks": [1, 3], "blockGap": [13, 20]},
        ],
        "junctions": [
            {"z": 0, "side": -1, "lane": 0, "turnSpeed": 120},
            {"z": 32, "side": 1, "lane": 1, "turnSpeed": 120},
            {"z": 64, "side": -1, "lane": 1, "turnSpeed": 120},
        ]},
    "RoadTurnCity": {  # the city: a busier street between towers, groups closer together
        "ground": "#8f939b", "sky": "#f4c597", "ambient": 0.5, "scenery": "towers", "asphalt": "#4a4a52",
        "lanes": [
            {"x": -1.5, "dir": -1, "speed": 9, "gap": 2.0, "blocks": [2, 4], "blockGap": [13, 18]},
            {"x": 1.5, "dir": 1, "speed": 9, "gap": 2.0, "blocks": [2, 4], "blockGap": [13, 18]},
        ],
        "junctions": [
            {"z": 0, "side": 1, "lane": 1, "turnSpeed": 130},
            {"z": 32, "side": -1, "lane": 1, "turnSpeed": 130},
            {"z": 64, "side": 1, "lane": 0, "turnSpeed": 130},
            {"z": 96, "side": -1, "lane": 0, "turnSpeed": 130},
        ]},
    "RoadTurnCoast": {  # the coast: a fast four-lane highway along the sea
        "ground": "#e6d39c", "sky": "#c2e8ff", "ambient": 0.55, "scenery": "palms", "asphalt": "#505058",
        "lanes": [
            {"x": -4.5, "dir": -1, "speed": 12, "gap": 2.5, "blocks": [2, 4], "blockGap": [12, 17]},
            {"x": -1.5, "dir": -1, "speed": 13, "gap": 2.5, "blocks": [1, 3], "blockGap": [15, 20]},
            {"x": 1.5, "dir": 1, "speed": 13, "gap": 2.5, "blocks": [1, 3], "blockGap": [15, 20]},
            {"x": 4.5, "dir": 1, "speed": 12, "gap": 2.5, "blocks": [2, 4], "blockGap": [12, 17]},
        ],
        "junctions": [
            {"z": 0, "side": -1, "lane": 0, "turnSpeed": 140},
            {"z": 34, "side": 1, "lane": 3, "turnSpeed": 140},
            {"z": 68, "side": -1, "lane": 1, "turnSpeed": 140},
        ]},
}

LANE_CARS = [("Blue", "classic", "#2f6fd6"), ("Green", "pickup", "#3fa34d"), ("Taxi", "taxi", "#f5c518"),
             ("White", "van", "#eeeeee"), ("Purple", "muscle", "#8a4fc4")]
TURN_CARS = [("Red", "sport", "#e2382b"), ("Orange", "jeep", "#ff8a1e")]


# ---- templates ----

def car(name, model, color):
    children = placed_car(model, color, CAR_LENGTH)
    children.append({"id": "emoji", "name": "EmojiRoot", "position": [0, 2.0, 0]})
    # A dynamic body the level moves by hand; after a crash the physics takes it over.
    return {"name": name, "layer": "Car", "id": "self", "components": [
        {"type": "RoadTurn.Car", "boxCollider": "#self", "emojiRoot": "#emoji"},
        {"type": "Rigidbody", "mass": 1, "useGravity": False, "angularDrag": 0.5},
        {"type": "BoxCollider", "center": [0, 0.55, 0], "size": [CAR_WIDTH, 1.0, CAR_LENGTH],
         "material": {"friction": 0.5, "bounciness": 0.1}}], "children": children}


def explosion():
    colors = ["#ffb347", "#ff6a3d", "#fff1a8"]
    children = [{"name": "Flash", "scale": [1.2, 1.2, 1.2], "components": [
        {"type": "MeshRenderer", "mesh": "sphere", "color": "#ffd27acc", "transparent": True}]}]
    for i, color in enumerate(colors):
        children.append({"name": "Burst%d" % i, "components": [
            {"type": "ParticleSystem", "playOnAwake": True, "looping": False, "duration": 0.3, "burstCount": 14,
             "startLifetime": 0.7, "startSpeed": 6, "startSize": 0.5, "endSize": 0.1, "startColor": color,
             "endColor": color[:7] + "00", "rateOverTime": 0, "maxParticles": 20, "gravityModifier": 0.4,
             "shape": 0, "angle": 60, "radius": 0.3}]})
    return {"name": "Explosion", "components": [{"type": "AutoDestroy", "time": 1.2}], "children": children}


def road_piece(th, length):
    """A stretch of the main road, its lanes and markings, `length` long from z 0."""
    xs = [lane["x"] for lane in th["lanes"]]
    half = max(abs(x) for x in xs) + LANE_WIDTH / 2
    children = [box("Asphalt", [0, -0.01, length / 2], [half * 2, 0.02, length + 0.05], th["asphalt"]),
                box("KerbL", [-half - 0.3, 0.0, length / 2], [0.6, 0.06, length + 0.05], "#c8c2b4"),
                box("KerbR", [half + 0.3, 0.0, length / 2], [0.6, 0.06, length + 0.05], "#c8c2b4")]
    for i in range(len(xs) - 1):
        x = (xs[i] + xs[i + 1]) / 2
        centre = th["lanes"][i]["dir"] != th["lanes"][i + 1]["dir"]
        for k in range(int(length // 4)):
            if centre:
                children.append(box("Centre%d_%d" % (i, k), [x, 0.003, 2 + k * 4], [0.16, 0.02, 4.02], "#f5d442"))
            elif k % 2 == 0:
                children.append(box("Dash%d_%d" % (i, k), [x, 0.003, 2 + k * 4], [0.12, 0.02, 2.2], "#f2f2f2"))
    return {"name": "MainRoad", "children": children}


def side_road(th):
    """A side road along -x from its mouth at x 0, with a stop line at the mouth."""
    L = SIDE_ROAD_LENGTH
    return {"name": "SideRoad", "children": [
        box("Asphalt", [-L / 2, -0.012, 0], [L, 0.02, LANE_WIDTH + 0.6], th["asphalt"]),
        box("KerbN", [-L / 2, 0.0, LANE_WIDTH / 2 + 0.55], [L, 0.06, 0.5], "#c8c2b4"),
        box("KerbS", [-L / 2, 0.0, -LANE_WIDTH / 2 - 0.55], [L, 0.06, 0.5], "#c8c2b4"),
        box("StopLine", [-0.35, 0.004, 0], [0.3, 0.02, LANE_WIDTH], "#f2f2f2"),
    ]}


def tower(rng):
    w, d, h = rng.uniform(5, 7), rng.uniform(5, 7), rng.uniform(4, 9)
    color = rng.choice(["#d98f6b", "#c9b79c", "#8fa3bf", "#b5838d", "#e0c07a", "#9db59a"])
    children = [box("Block", [0, h / 2, 0], [w, h, d], color)]
    for f in range(int(h // 3)):
        children.append(box("Windows%d" % f, [w / 2 + 0.02, 2 + f * 3, 0], [0.04, 0.9, d * 0.8], "#ffe9a8"))
        children.append(box("WindowsB%d" % f, [-w / 2 - 0.02, 2 + f * 3, 0], [0.04, 0.9, d * 0.8], "#ffe9a8"))
    return {"name": "Tower", "children": children}


PROPS = {"trees": (lambda rng: tree("Tree", [0, 0, 0], rng), 4), "palms": (lambda rng: palm("Palm", [0, 0, 0], rng), 4),
         "towers": (tower, 3)}


# ---- the scenes ----

def scene(name, th, rng):
    folder = "Prefabs/RoadTurn/%s/" % name
    xs = [lane["x"] for lane in th["lanes"]]
    road_half = max(abs(x) for x in xs) + LANE_WIDTH / 2
    zs = [j["z"] for j in th["junctions"]]
    z0, z1 = min(zs) - ROAD_MARGIN, max(zs) + ROAD_MARGIN
    objects = [
        {"name": "Light", "rotation": [55, -35, 0], "components": [{"type": "Light", "ambient": th["ambient"]}]},
        {"name": "TouchSurface", "components": [{"type": "LevelTouchSurface"}]},
        # The camera rig glides from one junction's camera point to the next; the camera looks
        # down the main road from behind, so the traffic of both directions is in view.
        {"id": "rig", "name": "GameCamera", "components": [
            {"type": "RoadTurn.GameCamera", "viewCamera": "#camera", "moveSpeed": 30}],
         "children": [
             {"id": "camera", "name": "Camera", "tag": "MainCamera", "position": [0, 27, -15], "rotation": [58, 0, 0],
              "components": [{"type": "Camera", "fieldOfView": 60, "farClipPlane": 300,
                              "backgroundColor": th["sky"]}]}]},
        # The ground a crashed car falls back onto.
        {"name": "Ground", "layer": "Ground", "position": [0, -0.05, (z0 + z1) / 2], "scale": [160, 1, z1 - z0 + 80],
         "components": [{"type": "MeshRenderer", "mesh": "plane", "color": th["ground"]},
                        {"type": "BoxCollider", "center": [0, -0.05, 0], "size": [1, 0.1, 1]}]},
        {"template": folder + "MainRoad", "name": "MainRoad", "position": [0, 0, z0]},
    ]
    if th["scenery"] == "palms":
        objects.append(box("Sea", [-60, -0.03, (z0 + z1) / 2], [80, 0.02, z1 - z0 + 80], "#3b9bd6"))
    # Main-road lanes.
    lane_ids = []
    for i, lane in enumerate(th["lanes"]):
        start, end = (z0, z1) if lane["dir"] > 0 else (z1, z0)
        lid = "lane%d" % i
        objects.append({"id": lid, "name": "RoadLane%d" % i, "components": [
            {"type": "RoadTurn.RoadLane", "spawnPoint": "#%s_spawn" % lid, "endPoint": "#%s_end" % lid,
             "speed": lane["speed"], "carGap": lane["gap"], "minBlockCount": lane["blocks"][0],
             "maxBlockCount": lane["blocks"][1], "minBlockGap": lane["blockGap"][0],
             "maxBlockGap": lane["blockGap"][1], "width": LANE_WIDTH}],
            "children": [
                {"id": lid + "_spawn", "name": "SpawnPoint", "position": [lane["x"], 0, start],
                 "rotation": [0, 0 if lane["dir"] > 0 else 180, 0]},
                {"id": lid + "_end", "name": "EndPoint", "position": [lane["x"], 0, end]}]})
        lane_ids.append(lid)
    # Side roads with their queues.
    turn_ids = []
    for k, j in enumerate(th["junctions"]):
        lane = th["lanes"][j["lane"]]
        side = j["side"]
        # The near edge of the lane the cars turn into, seen from the side road.
        tx = lane["x"] + side * LANE_WIDTH / 2
        # The front car waits just clear of the main road.
        offset = abs(tx - side * road_half) + CAR_LENGTH / 2 + 0.5
        tid = "turn%d" % k
        objects.append({"template": folder + "SideRoad", "name": "SideRoad%d" % k,
                        "position": [side * road_half, 0, j["z"]], "rotation": [0, 0 if side < 0 else 180, 0]})
        objects.append({"id": tid, "name": "TurnLane%d" % k, "components": [
            {"type": "RoadTurn.TurnLane", "turnPointOffset": round(offset, 3), "turnPoint": "#%s_point" % tid,
             "cameraPoint": "#%s_camera" % tid, "roadLane": "#" + lane_ids[j["lane"]], "turnSpeed": j["turnSpeed"],
             "width": LANE_WIDTH, "carGap": 1.0}],
            "children": [
                # Facing the main road: the queue runs away from it.
                {"id": tid + "_point", "name": "TurnPoint", "position": [tx, 0, j["z"]],
                 "rotation": [0, 90 if side < 0 else -90, 0]},
                {"id": tid + "_camera", "name": "CameraPoint", "position": [side * 2.0, 0, j["z"] - 6]}]})
        turn_ids.append("#" + tid)
    # Scenery beside the road, clear of the side roads.
    make, spacing = PROPS[th["scenery"]]
    z = z0
    while z < z1:
        for side in (-1, 1):
            if all(abs(z - j["z"]) > 8.5 or j["side"] != side for j in th["junctions"]):
                x = side * (road_half + rng.uniform(3.5, 7) + (2 if th["scenery"] == "towers" else 0))
                objects.append(dict(make(rng), position=r3([x, 0, z + rng.uniform(-1, 1)])))
        z += spacing * rng.uniform(0.9, 1.6)
    objects.append({"name": "Level", "components": [{
        "type": "RoadTurn.Level", "hintId": "HINT_ROADTURN", "gameCamera": "#rig", "endTime": 1.5,
        "carLaneNames": ["Lane/" + n for n, _, _ in LANE_CARS], "carTurnNames": ["Turn/" + n for n, _, _ in TURN_CARS],
        "turnLanes": turn_ids, "explosionTemplate": "Prefabs/RoadTurn/Explosion",
        "emojiTemplate": "Prefabs/Shared/Emoji"}]})
    return {"objects": objects}, road_piece(th, z1 - z0)


def main():
    rng = random.Random(2027)
    for n, model, color in LANE_CARS:
        write(os.path.join(PREFABS, "Lane", n + ".json"), car("Lane" + n, model, color))
    for n, model, color in TURN_CARS:
        write(os.path.join(PREFABS, "Turn", n + ".json"), car("Turn" + n, model, color))
    write(os.path.join(PREFABS, "Explosion.json"), explosion())
    for name, th in SCENES.items():
        data, piece = scene(name, th, rng)
        write(os.path.join(PREFABS, name, "MainRoad.json"), piece)
        write(os.path.join(PREFABS, name, "SideRoad.json"), side_road(th))
        write(os.path.join(ROOT, "Scenes", name + ".json"), data)
    # The levels themselves: minicars levels generate --game RoadTurn --write-set content


if __name__ == "__main__":
    main()
