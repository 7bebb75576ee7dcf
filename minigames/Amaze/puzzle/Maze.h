#pragma once
// The Amaze maze as data: inner floor and wall cells, the car's start, decorations; its level
// text, its checks and the slide rule every part of the game shares.
#include <string>
#include <string_view>
#include <vector>

#include "core/leveldata/LevelData.h"

namespace Amaze::Puzzle {

// Directions: 0 north (+y), 1 east (+x), 2 south (-y), 3 west (-x).
inline constexpr int DX[4] = {0, 1, 0, -1};
inline constexpr int DY[4] = {1, 0, -1, 0};

// The largest inner width and height a level may have; the game and the tools refuse larger ones
// before anything is allocated.
inline constexpr int MAX_SIDE = 64;
// The most corner decorations a level may list.
inline constexpr int MAX_CORNERS = 16;

// "north", "east", "south" or "west".
const char* DirectionName(int dir);

// A corner decoration: corner id and its template path.
struct Corner {
  int id = 0;
  std::string path;
};

// One maze in inner coordinates: cell (x, y) with y = 0 the bottom row. Everything outside the
// width x height cells counts as wall.
struct Maze {
  int width = 0;      // inner columns
  int height = 0;     // inner rows
  double fov = 50.0;  // camera field of view in degrees
  std::vector<Corner> corners;
  int startX = 0, startY = 0, startDir = 0;
  std::vector<bool> walls;        // [y * width + x]
  std::vector<int> rowLengths;    // characters of each row text as read, top row first (empty if built in code)
  int startTokenIndex = -1;       // token of the start column, -1 if built in code
  int firstRowTokenIndex = -1;    // token of the top row's text, -1 if built in code

  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // True for wall cells and everything outside the maze.
  bool IsWall(int x, int y) const { return !Inside(x, y) || walls[static_cast<std::size_t>(y * width + x)]; }
  void SetWall(int x, int y, bool wall) { walls[static_cast<std::size_t>(y * width + x)] = wall; }
  int FloorCount() const;
  // Cells the car passes from (x, y) in dir before the next wall (0 when it faces a wall).
  int SlideDistance(int x, int y, int dir) const;
};

// An all-wall maze of the given inner size.
Maze MakeMaze(int width, int height);

// A level text that cannot be read or played (file, token index, token, what was expected).
using ParseError = LevelData::ParseError;

// Reads a maze from level data as it stands; throws ParseError naming the failing token. Sides
// and counts are bounded as they are read.
Maze ReadMaze(LevelData::Reader& reader);
// ReadMaze, then Validate: the maze as the game plays it, read alike by the game, its checker,
// solver and bot. A maze that reads but cannot be played throws ParseError listing its problems.
Maze ReadPlayableMaze(LevelData::Reader& reader);
// Tokenizes and reads a level data text (ReadMaze, ReadPlayableMaze); `file` names it in messages.
Maze ParseMazeText(std::string_view text, const std::string& file = "");
Maze LoadMazeText(std::string_view text, const std::string& file = "");
// Writes the maze as level data text: "1" for a wall, "0" for floor, top row first.
std::string FormatMaze(const Maze& maze);

// Everything that keeps a parsed maze from being playable as laid out (start on a wall or outside,
// a bad start direction, rows longer than the width); one message per problem, empty when fine.
std::vector<std::string> Validate(const Maze& maze);
// Joins problem messages, one per line.
std::string DescribeProblems(const std::vector<std::string>& problems);

}  // namespace Amaze::Puzzle
