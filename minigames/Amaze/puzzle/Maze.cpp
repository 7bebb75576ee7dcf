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

int Maze::SlideDistance(int x, int y, int dir) const {
  int n = 0;
  while (!IsWall(x + DX[dir] * (n + 1), y + DY[dir] * (n + 1))) ++n;
  return n;
}

Maze MakeMaze(int width, int height) {
  Maze m;
  m.width = width;
  m.height = height;
  m.walls.assign(static_cast<std::size_t>(width * height), true);
  return m;
}

namespace {
std::string ErrorText(int tokenIndex, const std::string& token, const std::string& what) {
  std::string text = "token " + std::to_string(tokenIndex);
  if (!token.empty()) text += " '" + token + "'";
  return text + ": " + what;
}

// Reads the tokens front to back; each read names what it expects, so a failure tells the level
// designer which value is wrong.
class Reader {
 public:
  explicit Reader(const std::vector<std::string>& tokens) : tokens_(tokens) {}
  bool AtEnd() const { return next_ >= tokens_.size(); }
  int Index() const { return static_cast<int>(next_); }

  const std::string& Word(const std::string& what) {
    if (AtEnd()) throw ParseError(Index(), "", "expected " + what + ", but the data ends here");
    return tokens_[next_++];
  }
  int Integer(const std::string& what) {
    const std::string& word = Word(what);
    int value = 0;
    if (!Base::ParseInt(word, value)) throw ParseError(Index() - 1, word, "expected an integer for " + what);
    return value;
  }
  int Positive(const std::string& what) {
    const int value = Integer(what);
    if (value < 1) throw ParseError(Index() - 1, tokens_[next_ - 1], "expected a positive integer for " + what);
    return value;
  }
  double Decimal(const std::string& what) {
    const std::string& word = Word(what);
    float value = 0;
    if (!Base::ParseFloat(word, value)) throw ParseError(Index() - 1, word, "expected a decimal number for " + what);
    return value;
  }

 private:
  const std::vector<std::string>& tokens_;
  std::size_t next_ = 0;
};
}  // namespace

ParseError::ParseError(int tokenIndex, std::string token, const std::string& what)
    : std::runtime_error(ErrorText(tokenIndex, token, what)), tokenIndex_(tokenIndex), token_(std::move(token)) {}

Maze ParseMaze(const std::vector<std::string>& tokens) {
  Reader r(tokens);
  const int width = r.Positive("inner width");
  if (width > MAX_SIDE) throw ParseError(0, tokens[0], "the inner width is at most " + std::to_string(MAX_SIDE));
  const int height = r.Positive("inner height");
  if (height > MAX_SIDE) throw ParseError(1, tokens[1], "the inner height is at most " + std::to_string(MAX_SIDE));
  Maze m = MakeMaze(width, height);
  m.fov = r.Decimal("camera field of view");
  const int count = r.Integer("number of decorations");
  if (count < 0) throw ParseError(r.Index() - 1, tokens[static_cast<std::size_t>(r.Index() - 1)], "expected 0 or more decorations");
  for (int i = 0; i < count; ++i) {
    Corner c;
    c.id = r.Integer("corner id of decoration " + std::to_string(i));
    c.path = r.Word("template name of decoration " + std::to_string(i));
    m.corners.push_back(std::move(c));
  }
  m.startTokenIndex = r.Index();
  m.startX = r.Integer("car start x");
  m.startY = r.Integer("car start y");
  m.startDir = r.Integer("car start direction");
  m.firstRowTokenIndex = r.Index();
  for (int row = 0; row < height; ++row) {
    const int y = height - 1 - row;
    const std::string what = "row " + std::to_string(row) + " (y = " + std::to_string(y) + ")";
    const std::string& text = r.Word(what);
    if (static_cast<int>(text.size()) < width)
      throw ParseError(r.Index() - 1, text,
                       what + " has " + std::to_string(text.size()) + " cells, the maze is " + std::to_string(width) + " wide");
    m.rowLengths.push_back(static_cast<int>(text.size()));
    for (int x = 0; x < width; ++x) m.SetWall(x, y, text[static_cast<std::size_t>(x)] == '1');
  }
  if (!r.AtEnd()) {
    const int at = r.Index();
    throw ParseError(at, r.Word("nothing"), "unexpected token after the last row");
  }
  return m;
}

Maze ParseMazeText(std::string_view text) {
  std::vector<std::string> tokens;
  Base::Tokenize(text, tokens);
  return ParseMaze(tokens);
}

std::string FormatMaze(const Maze& m) {
  std::array<char, 32> fov{};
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
