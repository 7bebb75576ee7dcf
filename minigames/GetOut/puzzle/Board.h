#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/leveldata/LevelData.h"

namespace GetOut::Puzzle {

// Group name of the target car's template; the target car is always 2 cells long.
inline constexpr std::string_view TARGET_GROUP = "Player";
inline constexpr int TARGET_LENGTH = 2;

// Largest grid side in cells the game, the tools and the bot accept (a row is a 32-bit mask).
inline constexpr int MAX_BOARD_SIDE = 32;
// Most corner decorations and movable cars a level may list (no more cars fit the largest grid).
inline constexpr int MAX_CORNERS = 16;
inline constexpr int MAX_CARS = MAX_BOARD_SIDE * MAX_BOARD_SIDE / 2;
// Camera field of view range in degrees; outside it the board cannot be shown.
inline constexpr double MIN_FOV = 1.0;
inline constexpr double MAX_FOV = 179.0;

// "" when a grid of width x height cells is one the game plays, else what is wrong with it.
// Test it before allocating anything per cell.
std::string BoardSizeProblem(long long width, long long height);
// "" when the field of view (degrees) lies in MIN_FOV..MAX_FOV, else what is wrong with it.
std::string FovProblem(double fov);

// Car length in cells for a movable car's group name: 2 for "Car2", 3 for "Car3", 0 if unknown.
int CarLengthForGroup(std::string_view group);

// A corner decoration: corner id (0..3, see the level layout) and its template path.
struct Corner {
  int id = 0;
  std::string path;
};

// A movable car. (x, y) is the footprint's lowest column and row whatever the direction;
// dir 0/2 makes it vertical (1 x len cells), dir 1/3 horizontal (len x 1 cells).
struct Car {
  int x = 0;
  int y = 0;
  int dir = 0;
  std::string group = "Car2";
  int tokenIndex = -1;  // index of the record's first token in the level data, -1 if built in code

  int Length() const { return CarLengthForGroup(group); }
  bool IsVertical() const { return dir == 0 || dir == 2; }
  int W() const { return IsVertical() ? 1 : Length(); }  // footprint columns
  int H() const { return IsVertical() ? Length() : 1; }  // footprint rows
};

// The target car: it never moves until the exit row in front of it is clear.
struct TargetCar {
  int x = 0;
  int y = 0;
  int dir = 1;
  int tokenIndex = -1;  // index of its column token in the level data, -1 if built in code

  bool IsVertical() const { return dir == 0 || dir == 2; }
  int W() const { return IsVertical() ? 1 : TARGET_LENGTH; }
  int H() const { return IsVertical() ? TARGET_LENGTH : 1; }
};

// One GetOut level: grid of width x height cells, the target car on the exit row, movable cars.
struct Board {
  std::string tutorial = "none";  // tutorial script name, "none" for no tutorial
  int width = 6;                  // columns
  int height = 6;                 // rows
  double fov = 55.0;              // camera field of view in degrees
  std::vector<Corner> corners;
  int exitRow = 0;  // row with the gap in the right-hand barrier
  TargetCar target;
  std::vector<Car> cars;  // in level-data order; the tutorial refers to cars by this index
};

// A level text that cannot be read or played (file, token index, token, what was expected).
using ParseError = LevelData::ParseError;

// Reads a board from level data as it stands; throws ParseError naming the failing token. Sizes and
// counts are bounded as they are read. The exit row is the target car's row and the target car
// faces dir 1, as the level places it.
Board ReadBoard(LevelData::Reader& reader);
// ReadBoard, then Validate: the board as the game plays it, read alike by the game, its checker,
// solver and bot. A board that reads but cannot be played throws ParseError listing its problems.
Board ReadPlayableBoard(LevelData::Reader& reader);

// Tokenizes and reads a level data text (ReadBoard, ReadPlayableBoard); `file` names it in messages.
Board ParseBoardText(std::string_view text, const std::string& file = "");
Board LoadBoardText(std::string_view text, const std::string& file = "");

// Writes the board as level data text: header lines, then one car record per line.
std::string FormatBoard(const Board& board);

// One thing wrong with a board. carIndex is the car record index, -1 for the board or target car;
// tokenIndex is the record's first token (-1 if unknown). message names both.
struct Problem {
  int carIndex = -1;
  int tokenIndex = -1;
  std::string message;
};

// Checks that the board is playable as laid out: grid size, field of view, the target car on the exit row facing
// dir 1 inside the grid, every car of a known group with dir 0..3, inside the grid, no overlaps.
std::vector<Problem> Validate(const Board& board);

// Joins the problem messages, one per line.
std::string DescribeProblems(const std::vector<Problem>& problems);

// True when every cell from the target car's front to the right grid edge on its row is free.
bool IsExitClear(const Board& board);

}  // namespace GetOut::Puzzle
