#pragma once
// DrivePark's level generator: one level from its cars and gaps, and the shipped set, which runs
// from a few cars and wide gaps on the quiet suburb street to many cars and one-cell gaps on the
// faster downtown and harbour streets.
#include <string>
#include <vector>

#include "core/levelcheck/LevelSet.h"
#include "minigames/DrivePark/model/Park.h"

namespace DrivePark::Park {

// DrivePark's level scenes, each its own street (cell size, width, speed, scenery): the suburb,
// downtown, the harbour.
const std::vector<std::string>& SceneNames();

// The street each scene lays out, as its content script writes it (the checker reads the scene
// itself; these are for ordering the shipped set).
Street SceneStreet(const std::string& scene);

// The grading measure: cars to park over the tightest press window (seconds) among their gaps,
// on whichever of `streets` is tightest.
double Difficulty(const LevelText& level, const std::vector<Street>& streets);

// The shipped set in play order (by difficulty on the three streets), each level with its scene,
// the scenes taken in turn.
struct ShippedEntry {
  std::string scene;
  LevelText level;
};
const std::vector<ShippedEntry>& ShippedLevels();

// One level with its report line; not ok (and the reason) when it cannot be played.
LevelCheck::MadeLevel MakeLevel(const LevelText& level);

// `levels generate --game DrivePark`: --cars N --gap CELLS [--last-gap CELLS] (the gap narrows
// from the first to the last car), and the shipped set.
LevelCheck::Generator MakeGenerator();

}  // namespace DrivePark::Park
