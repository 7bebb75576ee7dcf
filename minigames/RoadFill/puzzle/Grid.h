#pragma once
// The RoadFill board without the engine: the grid of road cells, the start and end cells, the
// level data text, and the rules of the drawn road.

#include <string>
#include <string_view>
#include <vector>

#include "core/leveldata/LevelData.h"

namespace RoadFill::Puzzle {

// Row characters of the level data.
inline constexpr char EMPTY_CELL = '0';
inline constexpr char ROAD_CELL = '1';
inline constexpr char END_CELL = '2';

// Directions: 0 = +y (up a row), 1 = +x, 2 = -y, 3 = -x.
inline constexpr int DX[4] = {0, 1, 0, -1};
inline constexpr int DY[4] = {1, 0, -1, 0};
inline constexpr int OPPOSITE[4] = {2, 3, 0, 1};

// The largest board width and height; the game and the tools refuse larger boards before
// anything is allocated.
inline constexpr int MAX_SIDE = 16;
// The most decorations a level may list.
inline constexpr int MAX_DECORATIONS = 16;

struct Cell {
  int x = 0;
  int y = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// A decoration placed at one of the board's anchors (0..7) by template name.
struct Decoration {
  int anchor = 0;
  std::string name;
};

// One RoadFill level: `width` columns by `height` rows; y grows upwards (row 0 is the bottom row).
struct Grid {
  int width = 0;
  int height = 0;
  double fov = 50.0;  // camera field of view, degrees
  std::vector<Decoration> decorations;
  Cell start;
  Cell end{-1, -1};        // the last '2' cell read; (-1, -1) when there is none
  std::vector<char> cells;  // [y * width + x]: EMPTY_CELL, ROAD_CELL or END_CELL

  bool Inside(Cell c) const { return c.x >= 0 && c.y >= 0 && c.x < width && c.y < height; }
  // Where an inside cell lies in `cells`.
  std::size_t Index(Cell c) const {
    return static_cast<std::size_t>(c.y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(c.x);
  }
  char At(Cell c) const { return cells[Index(c)]; }
  bool IsRoad(Cell c) const { return Inside(c) && At(c) != EMPTY_CELL; }
  // Number of road cells, the end cell included: the length of every winning road.
  int RoadCount() const;
};

// A level text that cannot be read or played (file, token index, token, what was expected).
using ParseError = LevelData::ParseError;

// Reads a grid from level data; throws ParseError naming the failing token: a side outside
// 1..MAX_SIDE, more than MAX_DECORATIONS decorations, a missing or extra token, a row of the
// wrong length, a character other than '0', '1' or '2', a start cell outside the grid or not on
// a '1' cell. The game, the checker, the solver, the generator's tests and the bot read alike.
Grid ReadGrid(LevelData::Reader& reader);
// Tokenizes and reads a level data text; `file` names it in messages.
Grid ParseGridText(std::string_view text, const std::string& file = "");
// Writes the grid as level data text.
std::string FormatGrid(const Grid& grid);

// Whether `path` (cells from the start) is a road a player can draw: it begins on the start cell,
// each cell is a road cell next to the one before, and no cell is visited twice.
bool IsDrawable(const Grid& grid, const std::vector<Cell>& path);
// Whether the drawn road wins: drawable, covering every road cell and ending on the end cell.
bool IsWinning(const Grid& grid, const std::vector<Cell>& path);

// The direction from a to its neighbour b, or -1 when they are not neighbours.
int DirectionBetween(Cell a, Cell b);

}  // namespace RoadFill::Puzzle
