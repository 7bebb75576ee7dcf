#pragma once
// Which names of an ordered level list are finished, and how the unfinished ones are numbered.
#include <set>
#include <string>
#include <vector>

#include "core/application/LevelHash.h"

struct LevelListProgress {
  std::vector<LevelHash> hashes;  // one per name, parallel to the list
  std::vector<int> indices;       // list indices of the unfinished names, ascending
  int numPlayedLevels = 0;        // names of the list that are finished
  int startLevelNumber = 1;       // display number of the first unfinished level
};

// A name that occurs twice is finished or unfinished for both positions together.
LevelListProgress FilterLevelList(const std::vector<std::string>& names, const std::set<LevelHash>& finished);
