/*
 * Sorts the names of a level list into finished and unfinished by their hashes.
 */
#include "core/application/LevelProgress.h"

LevelListProgress FilterLevelList(const std::vector<std::string>& names, const std::set<LevelHash>& finished) {
  LevelListProgress p;
  p.hashes.reserve(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    p.hashes.push_back(LevelHash::Of(names[i]));
    if (finished.count(p.hashes.back())) ++p.numPlayedLevels;
    else p.indices.push_back(static_cast<int>(i));
  }
  // With 10 names, 3 of them finished, indices holds 7, so numbering starts at 10 - 7 + 1 = 4.
  p.startLevelNumber = static_cast<int>(names.size()) - static_cast<int>(p.indices.size()) + 1;
  return p;
}
