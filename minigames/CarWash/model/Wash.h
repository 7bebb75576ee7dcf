#pragma once
// The car wash without the engine: the two-token level text (the target number of cells and the
// car template), the coverage grid over the texture's uv square and the cells a mesh's texture
// coordinates cover, which are the only cells a jet can ever clean.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/leveldata/LevelData.h"
#include "platform/math/Math.h"

namespace CarWash::Wash {

// Cells a side of the coverage grid.
inline constexpr int MAXUV_NUMBER = 10;
inline constexpr int CELL_COUNT = MAXUV_NUMBER * MAXUV_NUMBER;
// The longest car template name a level may give.
inline constexpr std::size_t MAX_CAR_NAME = 64;

struct LevelText {
  int maxScore = 1;     // cells to clean, 1..CELL_COUNT
  std::string carName;  // template under "Prefabs/CarWash"
};

// Reads the two tokens and nothing more; throws LevelData::ParseError at the token that is wrong
// (a target outside 1..100, a car name that is no plain template name).
LevelText ReadLevel(LevelData::Reader& reader);
// The level as the game plays it (ReadLevel: nothing more is asked of it without content).
LevelText ReadPlayableLevel(LevelData::Reader& reader);
LevelText LoadLevelText(std::string_view text, const std::string& source = "");
std::string FormatLevelText(const LevelText& level);

// The grid cell (column + row × 10) under a stamp's texture coordinate: ⌊10 u⌋ and ⌊10 v⌋
// truncated toward zero, each clamped to 0..9.
int CellOf(Platform::Vector2 uv);

// The cells of the uv square that a triangle list's texture coordinates cover with some area
// (a stamp's centre can land there), as marks by cell index.
using Cells = std::array<bool, CELL_COUNT>;
Cells ReachableCells(const std::vector<Platform::Vector2>& uvs, const std::vector<uint32_t>& indices);
int CountCells(const Cells& cells);

// "" when a level's target can be met on a car whose mesh reaches `reachable` cells, else why not.
std::string TargetProblem(const LevelText& level, int reachable);

}  // namespace CarWash::Wash
