#include "minigames/RoadFill/puzzle/Grid.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <sstream>

#include "core/leveldata/LevelData.h"

namespace RoadFill::Puzzle {

int Grid::RoadCount() const {
  return static_cast<int>(std::count_if(cells.begin(), cells.end(), [](char c) { return c != EMPTY_CELL; }));
}

namespace {

std::string ErrorText(int tokenIndex, const std::string& token, const std::string& what) {
  std::ostringstream text;
  text << "token " << tokenIndex;
  if (!token.empty()) {
    text << " '" << token << "'";
  }
  text << ": " << what;
  return text.str();
}

// Reads the level data words front to back; every read names what it expects.
class TokenReader {
 public:
  explicit TokenReader(const std::vector<std::string>& tokens) : tokens_(tokens) {}

  bool AtEnd() const { return next_ >= tokens_.size(); }
  int Index() const { return static_cast<int>(next_); }
  const std::string& Last() const { return tokens_[next_ - 1]; }
  const std::string& Peek() const { return tokens_[next_]; }

  const std::string& Word(const std::string& what) {
    if (AtEnd()) {
      throw ParseError(Index(), "", "expected " + what + ", but the data ends here");
    }
    return tokens_[next_++];
  }

  int Integer(const std::string& what) {
    const std::string& word = Word(what);
    std::string_view digits = word;
    if (digits.starts_with('+') && !digits.starts_with("+-")) {
      digits.remove_prefix(1);
    }
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
      throw ParseError(Index() - 1, word, "expected an integer for " + what);
    }
    return value;
  }

  double Decimal(const std::string& what) {
    const std::string& word = Word(what);
    std::string_view number = word;
    if (number.starts_with('+') && !number.starts_with("+-")) {
      number.remove_prefix(1);
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    const bool startsWell = !number.empty() && number.find_first_of("0123456789.-") == 0;
    if (!startsWell || error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) {
      throw ParseError(Index() - 1, word, "expected a decimal number with '.' for " + what);
    }
    return value;
  }

 private:
  const std::vector<std::string>& tokens_;
  std::size_t next_ = 0;
};

}  // namespace

ParseError::ParseError(int tokenIndex, std::string token, const std::string& what)
    : std::runtime_error(ErrorText(tokenIndex, token, what)), tokenIndex_(tokenIndex), token_(std::move(token)) {}

Grid ParseGrid(const std::vector<std::string>& tokens) {
  TokenReader reader(tokens);
  Grid grid;
  const auto side = [&](const std::string& what) {
    const int value = reader.Integer(what);
    if (value < 1) {
      throw ParseError(reader.Index() - 1, reader.Last(), "expected a positive " + what);
    }
    if (value > MAX_SIDE) {
      throw ParseError(reader.Index() - 1, reader.Last(), "the " + what + " is at most " + std::to_string(MAX_SIDE));
    }
    return value;
  };
  grid.width = side("width");
  grid.height = side("height");
  grid.fov = reader.Decimal("camera field of view");
  const int count = reader.Integer("number of decorations");
  if (count < 0) {
    throw ParseError(reader.Index() - 1, reader.Last(), "expected a count of 0 or more decorations");
  }
  for (int i = 0; i < count; ++i) {
    Decoration decoration;
    decoration.anchor = reader.Integer("anchor of decoration " + std::to_string(i));
    decoration.name = reader.Word("template name of decoration " + std::to_string(i));
    grid.decorations.push_back(std::move(decoration));
  }
  const int startToken = reader.Index();
  grid.start.x = reader.Integer("start cell x");
  grid.start.y = reader.Integer("start cell y");
  // Every row is read and measured before the grid is sized.
  const int firstRow = reader.Index();
  for (int row = 0; row < grid.height; ++row) {
    const int y = grid.height - 1 - row;
    const std::string& text = reader.Word("row " + std::to_string(row) + " of " + std::to_string(grid.height) +
                                          " (y = " + std::to_string(y) + ")");
    if (static_cast<int>(text.size()) != grid.width) {
      throw ParseError(reader.Index() - 1, text,
                       "row y = " + std::to_string(y) + " has " + std::to_string(text.size()) + " cells, expected " +
                           std::to_string(grid.width));
    }
  }
  grid.cells.assign(static_cast<std::size_t>(grid.width) * static_cast<std::size_t>(grid.height), EMPTY_CELL);
  for (int row = 0; row < grid.height; ++row) {
    const int y = grid.height - 1 - row;
    const std::string& text = tokens[static_cast<std::size_t>(firstRow + row)];
    const int rowToken = firstRow + row;
    for (int x = 0; x < grid.width; ++x) {
      const char c = text[static_cast<std::size_t>(x)];
      if (c != EMPTY_CELL && c != ROAD_CELL && c != END_CELL) {
        throw ParseError(rowToken, text,
                         std::string("unknown cell character '") + c + "' at x = " + std::to_string(x) +
                             ", expected '0' (empty), '1' (road) or '2' (end)");
      }
      grid.cells[grid.Index({x, y})] = c;
      if (c == END_CELL) {
        grid.end = {x, y};
      }
    }
  }
  if (!reader.AtEnd()) {
    throw ParseError(reader.Index(), reader.Peek(), "unexpected token after the last row");
  }
  const std::string startText = tokens[static_cast<std::size_t>(startToken)];
  const std::string where = "start cell (" + std::to_string(grid.start.x) + ", " + std::to_string(grid.start.y) + ")";
  if (!grid.Inside(grid.start)) {
    throw ParseError(startToken, startText,
                     where + " lies outside the " + std::to_string(grid.width) + "x" + std::to_string(grid.height) +
                         " grid");
  }
  if (grid.At(grid.start) != ROAD_CELL) {
    throw ParseError(startToken, startText,
                     where + " is a '" + std::string(1, grid.At(grid.start)) + "' cell, expected a '1' road cell");
  }
  return grid;
}

Grid ParseGridText(std::string_view text) {
  std::vector<std::string> tokens;
  Base::Tokenize(text, tokens);
  return ParseGrid(tokens);
}

std::string FormatGrid(const Grid& grid) {
  std::array<char, 64> fov{};
  const auto written = std::to_chars(fov.data(), fov.data() + fov.size(), grid.fov, std::chars_format::fixed, 1);
  std::ostringstream text;
  text << grid.width << ' ' << grid.height << ' ' << std::string(fov.data(), written.ptr) << '\n';
  text << grid.decorations.size() << '\n';
  for (const Decoration& d : grid.decorations) {
    text << d.anchor << ' ' << d.name << '\n';
  }
  text << grid.start.x << ' ' << grid.start.y << '\n';
  for (int y = grid.height - 1; y >= 0; --y) {
    for (int x = 0; x < grid.width; ++x) {
      text << grid.At({x, y});
    }
    text << '\n';
  }
  return text.str();
}

int DirectionBetween(Cell a, Cell b) {
  for (int d = 0; d < 4; ++d) {
    if (a.x + DX[d] == b.x && a.y + DY[d] == b.y) {
      return d;
    }
  }
  return -1;
}

bool IsDrawable(const Grid& grid, const std::vector<Cell>& path) {
  if (path.empty() || !(path.front() == grid.start)) {
    return false;
  }
  std::vector<char> seen(grid.cells.size(), 0);
  for (std::size_t i = 0; i < path.size(); ++i) {
    const Cell c = path[i];
    if (!grid.IsRoad(c)) {
      return false;
    }
    char& mark = seen[grid.Index(c)];
    if (mark || (i > 0 && DirectionBetween(path[i - 1], c) < 0)) {
      return false;
    }
    mark = 1;
  }
  return true;
}

bool IsWinning(const Grid& grid, const std::vector<Cell>& path) {
  return IsDrawable(grid, path) && static_cast<int>(path.size()) == grid.RoadCount() && path.back() == grid.end;
}

}  // namespace RoadFill::Puzzle
