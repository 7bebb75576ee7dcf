/*
 * Turns boards into level data text and back, and judges roads drawn on them. The text lists rows
 * from the top down while cells are stored from y = 0 up, so ReadGrid and FormatGrid both flip the
 * rows and must stay in step, as must the order of the values before the rows. ReadGrid remembers
 * token positions so that checks made late can still name the token at fault. IsWinning rests on
 * IsDrawable, which finds gaps in a path through DirectionBetween.
 */
#include "minigames/RoadFill/puzzle/Grid.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <sstream>

#include "core/leveldata/LevelData.h"

namespace RoadFill::Puzzle {

int Grid::RoadCount() const {
  return static_cast<int>(std::count_if(cells.begin(), cells.end(), [](char c) { return c != EMPTY_CELL; }));
}

Grid ReadGrid(LevelData::Reader& reader) {
  Grid grid;
  grid.width = reader.PositiveCount("width", MAX_SIDE);
  grid.height = reader.PositiveCount("height", MAX_SIDE);
  grid.fov = reader.Decimal("camera field of view");
  const int count = reader.Count("number of decorations", MAX_DECORATIONS);
  for (int i = 0; i < count; ++i) {
    Decoration decoration;
    decoration.anchor = reader.Int("anchor of decoration " + std::to_string(i));
    decoration.name = reader.Word("template name of decoration " + std::to_string(i));
    grid.decorations.push_back(std::move(decoration));
  }
  const int startToken = reader.Index();
  grid.start.x = reader.Int("start cell x");
  grid.start.y = reader.Int("start cell y");
  // Every row is read and measured before the grid is sized.
  const int firstRow = reader.Index();
  for (int row = 0; row < grid.height; ++row) {
    // With a height of 3, row 0 is y = 2 and row 2 is y = 0.
    const int y = grid.height - 1 - row;
    const std::string& text = reader.Word("row " + std::to_string(row) + " of " + std::to_string(grid.height) +
                                          " (y = " + std::to_string(y) + ")");
    if (static_cast<int>(text.size()) != grid.width) {
      // Word has already moved past the row, hence the step back by one.
      reader.Fail(reader.Index() - 1, "row y = " + std::to_string(y) + " has " + std::to_string(text.size()) +
                                          " cells, expected " + std::to_string(grid.width));
    }
  }
  grid.cells.assign(static_cast<std::size_t>(grid.width) * static_cast<std::size_t>(grid.height), EMPTY_CELL);
  for (int row = 0; row < grid.height; ++row) {
    const int y = grid.height - 1 - row;
    const std::string& text = reader.TokenAt(firstRow + row);
    for (int x = 0; x < grid.width; ++x) {
      const char c = text[static_cast<std::size_t>(x)];
      if (c != EMPTY_CELL && c != ROAD_CELL && c != END_CELL) {
        reader.Fail(firstRow + row, std::string("unknown cell character '") + c + "' at x = " + std::to_string(x) +
                                        ", expected '0' (empty), '1' (road) or '2' (end)");
      }
      grid.cells[grid.Index({x, y})] = c;
      // With several '2' cells the last one read wins, which is the one in the lowest row and then
      // the rightmost; the others still count as road cells. With none, end stays at (-1, -1), no
      // error is raised here and Solve finds no road.
      if (c == END_CELL) {
        grid.end = {x, y};
      }
    }
  }
  reader.End();
  const std::string where = "start cell (" + std::to_string(grid.start.x) + ", " + std::to_string(grid.start.y) + ")";
  // At does no range check, so the Inside test has to come first.
  if (!grid.Inside(grid.start)) {
    reader.Fail(startToken, where + " lies outside the " + std::to_string(grid.width) + "x" +
                                std::to_string(grid.height) + " grid");
  }
  if (grid.At(grid.start) != ROAD_CELL) {
    reader.Fail(startToken, where + " is a '" + std::string(1, grid.At(grid.start)) + "' cell, expected a '1' road cell");
  }
  return grid;
}

Grid ParseGridText(std::string_view text, const std::string& file) { return LevelData::ReadText(text, file, ReadGrid); }

std::string FormatGrid(const Grid& grid) {
  std::array<char, 64> fov{};
  // to_chars ignores the locale, so the decimal mark is a point everywhere; it writes no
  // terminator, so the string must end at written.ptr.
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
    // IsRoad also refuses cells off the board, so it must run before Index is used on seen.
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

// A drawable path repeats no cell and stays on road cells, so a length equal to RoadCount means
// that it covers them all. IsDrawable also has to run first because it turns away the empty path,
// on which back() would be undefined.
bool IsWinning(const Grid& grid, const std::vector<Cell>& path) {
  return IsDrawable(grid, path) && static_cast<int>(path.size()) == grid.RoadCount() && path.back() == grid.end;
}

}  // namespace RoadFill::Puzzle
