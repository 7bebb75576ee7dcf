/*
 * Reads, checks and writes level texts and holds the slide rule the solver builds on. The plain
 * reader stops at tokens it cannot use and at rows that are too short; the playable reader also
 * runs the validation and fails on whatever that reports. Token positions and raw row lengths are
 * kept in the maze so that validation can say where a problem lies. Text rows run from the top
 * down while y counts upwards, so reading and writing both flip the order.
 */
#include "minigames/Amaze/puzzle/Maze.h"

#include <array>
#include <charconv>
#include <cmath>
#include <sstream>

#include "core/leveldata/LevelData.h"

namespace Amaze::Puzzle {

const char* DirectionName(int dir) {
  static const char* const names[4] = {"north", "east", "south", "west"};
  return dir >= 0 && dir < 4 ? names[dir] : "none";
}

int Maze::FloorCount() const {
  int n = 0;
  for (bool w : walls) n += w ? 0 : 1;
  return n;
}

// Steps on until the next cell is a wall, which must happen because everything outside the maze
// counts as wall. In an open row 5 wide, a car at x = 1 going east passes x = 2, 3 and 4, so the
// result is 3. dir must be 0 to 3, as it indexes the step tables.
int Maze::SlideDistance(int x, int y, int dir) const {
  int n = 0;
  while (!IsWall(x + DX[dir] * (n + 1), y + DY[dir] * (n + 1))) ++n;
  return n;
}

Maze MakeMaze(int width, int height) {
  Maze m;
  m.width = width;
  m.height = height;
  m.walls.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), true);
  return m;
}

Maze ReadMaze(LevelData::Reader& r) {
  const int width = r.PositiveCount("inner width", MAX_SIDE);
  const int height = r.PositiveCount("inner height", MAX_SIDE);
  const double fov = r.Decimal("camera field of view");
  const int count = r.Count("number of decorations", MAX_CORNERS);
  std::vector<Corner> corners;
  for (int i = 0; i < count; ++i) {
    Corner c;
    c.id = r.Int("corner id of decoration " + std::to_string(i));
    c.path = r.Word("template name of decoration " + std::to_string(i));
    corners.push_back(std::move(c));
  }
  // Taken before the start is read, so it is the index of the start x token that later messages
  // point at.
  const int startToken = r.Index();
  const int startX = r.Int("car start x");
  const int startY = r.Int("car start y");
  const int startDir = r.Int("car start direction");
  // Every row is read and measured before the maze is sized.
  const int firstRow = r.Index();
  for (int row = 0; row < height; ++row) {
    // The first text row is the top one: with height 6, row 0 is y = 5 and row 5 is y = 0.
    const int y = height - 1 - row;
    const std::string what = "row " + std::to_string(row) + " (y = " + std::to_string(y) + ")";
    const std::string& text = r.Word(what);
    // Only short rows fail here, since the fill loop below would read past their end. Longer ones
    // pass and are left for Validate to report.
    if (static_cast<int>(text.size()) < width)
      r.Fail(r.Index() - 1, what + " has " + std::to_string(text.size()) + " cells, the maze is " +
                                std::to_string(width) + " wide");
  }
  r.End();
  Maze m = MakeMaze(width, height);
  m.fov = fov;
  m.corners = std::move(corners);
  m.startX = startX;
  m.startY = startY;
  m.startDir = startDir;
  m.startTokenIndex = startToken;
  m.firstRowTokenIndex = firstRow;
  for (int row = 0; row < height; ++row) {
    const std::string& text = r.TokenAt(firstRow + row);
    m.rowLengths.push_back(static_cast<int>(text.size()));
    // Any character other than '1' becomes floor, and characters beyond the width are ignored.
    for (int x = 0; x < width; ++x) m.SetWall(x, height - 1 - row, text[static_cast<std::size_t>(x)] == '1');
  }
  return m;
}

Maze ReadPlayableMaze(LevelData::Reader& r) {
  Maze m = ReadMaze(r);
  if (const std::vector<std::string> problems = Validate(m); !problems.empty()) {
    std::string all;
    for (const std::string& p : problems) all += (all.empty() ? "" : "; ") + p;
    r.Fail(-1, all);
  }
  return m;
}

Maze ParseMazeText(std::string_view text, const std::string& file) { return LevelData::ReadText(text, file, ReadMaze); }

Maze LoadMazeText(std::string_view text, const std::string& file) {
  return LevelData::ReadText(text, file, ReadPlayableMaze);
}

std::string FormatMaze(const Maze& m) {
  std::array<char, 32> fov{};
  // to_chars ignores the locale, so the decimal mark is a point everywhere; 50 is written as 50.0.
  const auto written = std::to_chars(fov.data(), fov.data() + fov.size(), m.fov, std::chars_format::fixed, 1);
  std::ostringstream out;
  out << m.width << ' ' << m.height << ' ' << std::string(fov.data(), written.ptr) << '\n';
  out << m.corners.size() << '\n';
  for (const Corner& c : m.corners) out << c.id << ' ' << c.path << '\n';
  out << m.startX << ' ' << m.startY << ' ' << m.startDir << '\n';
  for (int y = m.height - 1; y >= 0; --y) {
    for (int x = 0; x < m.width; ++x) out << (m.IsWall(x, y) ? '1' : '0');
    out << '\n';
  }
  return out.str();
}

std::vector<std::string> Validate(const Maze& m) {
  std::vector<std::string> problems;
  const std::string start =
      "car start (" + std::to_string(m.startX) + ", " + std::to_string(m.startY) + ")" +
      (m.startTokenIndex >= 0 ? " at token " + std::to_string(m.startTokenIndex) : std::string());
  // IsWall is also true outside the maze, so the bounds are tested first to pick the right
  // message.
  if (!m.Inside(m.startX, m.startY)) {
    problems.push_back(start + ": outside the " + std::to_string(m.width) + "x" + std::to_string(m.height) + " maze");
  } else if (m.IsWall(m.startX, m.startY)) {
    problems.push_back(start + ": stands on a wall");
  }
  if (m.startDir < 0 || m.startDir > 3)
    problems.push_back(start + ": direction " + std::to_string(m.startDir) + " is not 0, 1, 2 or 3");
  for (std::size_t row = 0; row < m.rowLengths.size(); ++row)
    if (m.rowLengths[row] > m.width) {
      std::string where = "row " + std::to_string(row);
      if (m.firstRowTokenIndex >= 0) where += " (token " + std::to_string(m.firstRowTokenIndex + static_cast<int>(row)) + ")";
      problems.push_back(where + ": " + std::to_string(m.rowLengths[row]) + " cells, the maze is " +
                         std::to_string(m.width) + " wide");
    }
  return problems;
}

std::string DescribeProblems(const std::vector<std::string>& problems) {
  std::string text;
  for (const std::string& p : problems) text += p + "\n";
  return text;
}

}  // namespace Amaze::Puzzle
