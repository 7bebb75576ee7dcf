/*
 * Turns level text into a Board, writes a Board back as text, and checks whether it can be played.
 * Reading follows a fixed token order that FormatBoard mirrors, so a change to one needs the same
 * change in the other. ReadBoard takes values as they stand, while ReadPlayableBoard also runs
 * Validate and turns its findings into one failure. Validate gathers problems in a list, stopping
 * early only for a bad grid size. Token indexes kept with the cars and the target let messages
 * point back into the text.
 */
#include "minigames/GetOut/puzzle/Board.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <sstream>

#include "core/leveldata/LevelData.h"
#include "platform/text/Quote.h"

namespace GetOut::Puzzle {

// The result 0 doubles as the mark for an unknown group: ValidateCarFields reports it and
// IsExitClear skips such a car. The match is exact, so "car2" also gives 0.
int CarLengthForGroup(std::string_view group) {
  if (group == "Car2") {
    return 2;
  }
  if (group == "Car3") {
    return 3;
  }
  return 0;
}

std::string BoardSizeProblem(long long width, long long height) {
  if (width < 1 || height < 1)
    return "grid " + std::to_string(width) + "x" + std::to_string(height) + " has no cells";
  if (width > MAX_BOARD_SIDE || height > MAX_BOARD_SIDE)
    return "grid " + std::to_string(width) + "x" + std::to_string(height) + " is larger than " +
           std::to_string(MAX_BOARD_SIDE) + " cells on a side";
  return "";
}

std::string FovProblem(double fov) {
  // Tests for being inside the range, so NaN, which fails both comparisons, is reported too.
  if (fov >= MIN_FOV && fov <= MAX_FOV) return "";
  std::ostringstream text;
  text << "field of view " << fov << " lies outside " << MIN_FOV << ".." << MAX_FOV << " degrees";
  return text.str();
}

Board ReadBoard(LevelData::Reader& reader) {
  Board board;
  board.tutorial = reader.Word("tutorial name or 'none'");
  board.width = reader.PositiveCount("width", MAX_BOARD_SIDE);
  board.height = reader.PositiveCount("height", MAX_BOARD_SIDE);
  board.fov = reader.Decimal("camera field of view", MIN_FOV, MAX_FOV);
  const int cornerCount = reader.Count("corner decorations", MAX_CORNERS);
  for (int i = 0; i < cornerCount; ++i) {
    Corner corner;
    corner.id = reader.Int("corner id of decoration " + std::to_string(i));
    corner.path = reader.Word("template path of decoration " + std::to_string(i));
    board.corners.push_back(std::move(corner));
  }
  board.target.tokenIndex = reader.Index();
  board.target.x = reader.Int("target car column");
  board.target.y = reader.Int("target car row");
  board.target.dir = 1;
  // The text holds no exit row of its own. After this, Validate's row and direction checks can
  // fail only for boards built or changed in code.
  board.exitRow = board.target.y;
  // No car count precedes the records; they run until the reader finds no further one. The size
  // before the push is the index the coming car gets, so messages start at "car 0".
  while (reader.NextRecord(board.cars.size(), MAX_CARS, "cars")) {
    const std::string name = "car " + std::to_string(board.cars.size());
    Car car;
    car.tokenIndex = reader.Index();
    car.x = reader.Int("column of " + name);
    car.y = reader.Int("row of " + name);
    car.dir = reader.Int("dir of " + name);
    car.group = reader.Word("group name of " + name);
    board.cars.push_back(std::move(car));
  }
  return board;
}

Board ReadPlayableBoard(LevelData::Reader& reader) {
  Board board = ReadBoard(reader);
  if (const std::vector<Problem> problems = Validate(board); !problems.empty()) {
    std::string all;
    for (const Problem& problem : problems) all += (all.empty() ? "" : "; ") + problem.message;
    reader.Fail(-1, all);
  }
  return board;
}

// Skips Validate, so a board with overlapping cars still comes back and its problems can be listed
// afterwards.
Board ParseBoardText(std::string_view text, const std::string& file) {
  return LevelData::ReadText(text, file, ReadBoard);
}

Board LoadBoardText(std::string_view text, const std::string& file) {
  return LevelData::ReadText(text, file, ReadPlayableBoard);
}

// Writes neither the exit row nor the target's direction, because ReadBoard derives both. Only a
// board with the target on the exit row and facing dir 1 therefore reads back the same.
std::string FormatBoard(const Board& board) {
  // Fixed notation of a large value is long: grow the buffer until it fits.
  std::string fovText(32, '\0');
  for (;;) {
    // Without a precision, to_chars gives the shortest digits that read back as the same double,
    // and it ignores the locale, so the decimal mark is a point.
    const auto written =
        std::to_chars(fovText.data(), fovText.data() + fovText.size(), board.fov, std::chars_format::fixed);
    if (written.ec == std::errc()) {
      fovText.resize(static_cast<std::size_t>(written.ptr - fovText.data()));
      break;
    }
    fovText.resize(fovText.size() * 2);
  }
  // Whole numbers come out without a point: 55 is written as "55.0".
  if (fovText.find('.') == std::string::npos) {
    fovText += ".0";
  }
  std::ostringstream text;
  text << board.tutorial << '\n';
  text << board.width << ' ' << board.height << ' ' << fovText << '\n';
  text << board.corners.size() << '\n';
  for (const Corner& corner : board.corners) {
    text << corner.id << ' ' << corner.path << '\n';
  }
  text << board.target.x << ' ' << board.target.y << '\n';
  for (const Car& car : board.cars) {
    text << car.x << ' ' << car.y << ' ' << car.dir << ' ' << car.group << '\n';
  }
  return text.str();
}

namespace {

std::string CarName(const Board& board, int index) {
  const int token = board.cars[static_cast<std::size_t>(index)].tokenIndex;
  std::string name = "car " + std::to_string(index);
  if (token >= 0) {
    name += " (token " + std::to_string(token) + ")";
  }
  return name;
}

std::string TargetName(const Board& board) {
  return board.target.tokenIndex >= 0 ? "target car (token " + std::to_string(board.target.tokenIndex) + ")"
                                      : std::string("target car");
}

// x + w is the first column past the footprint, so equality is allowed: on 6 columns a car of
// width 2 fits at x = 4 (4 + 2 = 6) but not at x = 5.
bool InsideGrid(const Board& board, int x, int y, int w, int h) {
  return x >= 0 && y >= 0 && x + w <= board.width && y + h <= board.height;
}

std::string Rect(int x, int y, int w, int h) {
  return "columns " + std::to_string(x) + ".." + std::to_string(x + w - 1) + ", rows " + std::to_string(y) + ".." +
         std::to_string(y + h - 1);
}

void ValidateTarget(const Board& board, std::vector<Problem>& problems) {
  const TargetCar& t = board.target;
  const auto report = [&](const std::string& what) {
    problems.push_back({-1, t.tokenIndex, TargetName(board) + ": " + what});
  };
  if (board.exitRow < 0 || board.exitRow >= board.height) {
    report("exit row " + std::to_string(board.exitRow) + " lies outside the " + std::to_string(board.height) + " rows");
  }
  if (t.dir != 1) {
    report("faces dir " + std::to_string(t.dir) + ", but it must face dir 1 towards the exit");
  }
  if (t.y != board.exitRow) {
    report("stands on row " + std::to_string(t.y) + ", but the exit row is " + std::to_string(board.exitRow));
  }
  if (!InsideGrid(board, t.x, t.y, t.W(), t.H())) {
    report("lies outside the grid (" + Rect(t.x, t.y, t.W(), t.H()) + ")");
  }
}

// Checks one car's own fields; returns false when its footprint is unknown.
bool ValidateCarFields(const Board& board, int index, std::vector<Problem>& problems) {
  const Car& car = board.cars[static_cast<std::size_t>(index)];
  const auto report = [&](const std::string& what) {
    problems.push_back({index, car.tokenIndex, CarName(board, index) + ": " + what});
  };
  bool footprintKnown = true;
  if (car.Length() == 0) {
    report("unknown group '" + Platform::QuoteInput(car.group) + "', expected Car2 or Car3");
    footprintKnown = false;
  }
  // Car treats any dir other than 0 and 2 as horizontal, so a value like 5 would yield a made-up
  // footprint. Clearing the flag keeps it out of the grid and overlap checks.
  if (car.dir < 0 || car.dir > 3) {
    report("dir " + std::to_string(car.dir) + " is not 0, 1, 2 or 3");
    footprintKnown = false;
  }
  if (footprintKnown && !InsideGrid(board, car.x, car.y, car.W(), car.H())) {
    report("lies outside the " + std::to_string(board.width) + "x" + std::to_string(board.height) + " grid (" +
           Rect(car.x, car.y, car.W(), car.H()) + ")");
  }
  // Lying outside the grid does not clear the flag: claim clips to the grid, so the part inside is
  // still tested for overlaps.
  return footprintKnown;
}

}  // namespace

std::vector<Problem> Validate(const Board& board) {
  std::vector<Problem> problems;
  // Must come first and return at once, because the owner table below is sized by width times
  // height.
  if (std::string problem = BoardSizeProblem(board.width, board.height); !problem.empty()) {
    problems.push_back({-1, -1, problem});
    return problems;
  }
  if (std::string problem = FovProblem(board.fov); !problem.empty()) {
    problems.push_back({-1, -1, problem});
  }
  ValidateTarget(board, problems);
  // owner[cell] = -2 free, -1 target car, otherwise the car index that took the cell first.
  std::vector<int> owner(static_cast<std::size_t>(board.width) * static_cast<std::size_t>(board.height), -2);
  // Takes free cells for the car and reports taken ones, which keep their first owner. The set
  // limits messages to one per other owner, at the first shared cell in row order: if car 0 holds
  // (2, 1) and (2, 2) and car 1 covers the same two, only (2, 1) is reported.
  const auto claim = [&](int x, int y, int w, int h, int index) {
    std::set<int> hit;
    for (int cy = std::max(y, 0); cy < std::min(y + h, board.height); ++cy) {
      for (int cx = std::max(x, 0); cx < std::min(x + w, board.width); ++cx) {
        int& cell = owner[static_cast<std::size_t>(cy * board.width + cx)];
        if (cell == -2) {
          cell = index;
        } else if (hit.insert(cell).second) {
          const std::string other = cell == -1 ? "the target car" : "car " + std::to_string(cell);
          problems.push_back({index, board.cars[static_cast<std::size_t>(index)].tokenIndex,
                              CarName(board, index) + ": overlaps " + other + " at cell (" + std::to_string(cx) + ", " +
                                  std::to_string(cy) + ")"});
        }
      }
    }
  };
  const TargetCar& t = board.target;
  // The target's cells are entered before any car's, so a clash with it is reported against the
  // car.
  for (int cy = std::max(t.y, 0); cy < std::min(t.y + t.H(), board.height); ++cy) {
    for (int cx = std::max(t.x, 0); cx < std::min(t.x + t.W(), board.width); ++cx) {
      owner[static_cast<std::size_t>(cy * board.width + cx)] = -1;
    }
  }
  for (int i = 0; i < static_cast<int>(board.cars.size()); ++i) {
    if (ValidateCarFields(board, i, problems)) {
      const Car& car = board.cars[static_cast<std::size_t>(i)];
      claim(car.x, car.y, car.W(), car.H(), i);
    }
  }
  return problems;
}

std::string DescribeProblems(const std::vector<Problem>& problems) {
  std::string text;
  for (const Problem& problem : problems) {
    text += problem.message;
    text += '\n';
  }
  return text;
}

bool IsExitClear(const Board& board) {
  const TargetCar& t = board.target;
  const int row = t.y;
  // With the target at column 0 the path starts at 0 + 2 = 2. A car covering only columns up to 1
  // has x + W() of at most 2, so it does not block.
  const int firstFree = t.x + t.W();
  for (const Car& car : board.cars) {
    const bool coversRow = car.y <= row && row < car.y + car.H();
    const bool coversPath = car.x + car.W() > firstFree && car.x < board.width;
    // A horizontal car of unknown group has W() 0 but H() 1, so without the length test it could
    // block the path while covering no cell.
    if (car.Length() > 0 && coversRow && coversPath) {
      return false;
    }
  }
  return true;
}

}  // namespace GetOut::Puzzle
