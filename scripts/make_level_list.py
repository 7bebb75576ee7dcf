#!/usr/bin/env python3
"""Writes content/LevelList.txt, the order a new player plays every level in.

The rules (`minicars levels check` refuses an order that breaks one, naming the rule and the line):
  - every kind of level in the collection appears (the bonus DriveGame is played from the home
    screen instead), each first with its first level (its tutorial or its easiest);
  - a new kind appears at least every five levels until every kind has appeared (here: one every
    three, so the opening teaches a new game often without rushing);
  - within a kind the levels come in their set's order, which rises in the measure its checker
    prints;
  - after the opening twenty levels, never more than two levels of one kind in a row.
Between introductions, and after them, the next level is from the kind that has played the
smallest share of its set so far, so every kind runs from its first level to its last over the
whole sequence and the kinds stay mixed.

Usage: scripts/make_level_list.py [CONTENT_DIR]   (default: content/ beside this script)
"""
import json
import os
import re
import sys

# The kinds in the order they are brought in: puzzles and driving games take turns.
INTRODUCTION = ["GetOut", "Overtake", "ParkingJam", "RoadCrash", "RoadFill", "TrafficRun", "Amaze", "CarHill",
                "RoadBuild", "RoadTurn", "CarWash", "DrivePark", "RoadChase", "CarRamp"]
BONUS_LISTS = {"DriveLevels.json"}  # the home screen's bonus level
INTRODUCE_EVERY = 3
OPENING_LEVELS = 20
MAX_RUN = 2


def kind_of(name):
    m = re.match(r"^(.*)_\d+$", name)
    if not m:
        raise SystemExit("make_level_list: level '%s' has no '<Kind>_NN' name" % name)
    return m.group(1)


def read_sets(content):
    collection = json.load(open(os.path.join(content, "LevelCollection.json")))
    sets = {}
    for include in collection.get("include", []):
        path = include + ".json"
        if path in BONUS_LISTS:
            continue
        for item in json.load(open(os.path.join(content, path)))["items"]:
            sets.setdefault(kind_of(item["name"]), []).append(item["name"])
    return sets


def order(sets):
    kinds = [k for k in INTRODUCTION if k in sets] + sorted(k for k in sets if k not in INTRODUCTION)
    played = {k: 0 for k in kinds}
    introduced = []
    out = []
    total = sum(len(v) for v in sets.values())
    while len(out) < total:
        i = len(out)
        waiting = [k for k in kinds if k not in introduced]
        if waiting and (not introduced or i % INTRODUCE_EVERY == 0 or
                        all(played[k] == len(sets[k]) for k in introduced)):
            pick = waiting[0]
            introduced.append(pick)
        else:
            def allowed(k):
                if played[k] == len(sets[k]):
                    return False
                run = out[-MAX_RUN:]
                return not (i >= OPENING_LEVELS and len(run) == MAX_RUN and all(kind_of(n) == k for n in run))
            choices = [k for k in introduced if allowed(k)]
            if not choices:
                raise SystemExit("make_level_list: no kind can follow %s without breaking a rule" % out[-1])
            # The kind furthest behind in its set; ties go to the kind brought in first.
            pick = min(choices, key=lambda k: (played[k] / len(sets[k]), introduced.index(k)))
        out.append(sets[pick][played[pick]])
        played[pick] += 1
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "content")
    names = order(read_sets(content))
    path = os.path.join(content, "LevelList.txt")
    with open(path + ".tmp", "w") as f:
        f.write("\n".join(names) + "\n")
    os.replace(path + ".tmp", path)
    print("%s: %d levels of %d kinds" % (path, len(names), len({kind_of(n) for n in names})))


if __name__ == "__main__":
    main()
