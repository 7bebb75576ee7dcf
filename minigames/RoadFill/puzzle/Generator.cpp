/*
 * Makes a board by walking a random path first and turning whatever the path misses into holes, so
 * a road exists by construction and the solver mainly settles whether it has rivals. Generate
 * checks the options, takes a walk from RandomRoad on each try, trims its ends to reach the wanted
 * number of holes, and returns the first board that Solve accepts. All randomness comes from one
 * Draw seeded once, so the number and order of draws are part of the result: adding, removing or
 * reordering one changes the boards a seed gives.
 */
#include "minigames/RoadFill/puzzle/Generator.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

namespace RoadFill::Puzzle {

namespace {

// Random draws the same on every platform: std::mt19937 is fully specified, its distributions are not.
class Draw {
 public:
  explicit Draw(std::uint32_t seed) : engine_(seed) {}
  int Below(int n) { return static_cast<int>(engine_() % static_cast<std::uint32_t>(n)); }
  bool Percent(int p) { return Below(100) < p; }

 private:
  std::mt19937 engine_;
};

// A self-avoiding walk that prefers the cell with the fewest free neighbours (so it rarely
// strands a corner), with a random pick now and then so boards differ.
std::vector<Cell> RandomRoad(int width, int height, int blocked, Draw& draw) {
  std::vector<char> used(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  const auto at = [&](Cell c) { return static_cast<std::size_t>(c.y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(c.x); };
  const auto inside = [&](Cell c) { return c.x >= 0 && c.y >= 0 && c.x < width && c.y < height; };
  const auto free = [&](Cell c) { return inside(c) && !used[at(c)]; };
  // Closed cells mostly clump together, so the board keeps open stretches between them.
  std::vector<Cell> closed;
  // Can end only because Generate keeps blocked at least two below the cell count. A pick next to
  // a closed cell may fall off the board or on a used cell; free rejects it and the loop draws
  // again.
  while (static_cast<int>(closed.size()) < blocked) {
    Cell c{draw.Below(width), draw.Below(height)};
    if (!closed.empty() && !draw.Percent(35)) {
      const Cell near = closed[static_cast<std::size_t>(draw.Below(static_cast<int>(closed.size())))];
      const int d = draw.Below(4);
      c = {near.x + DX[d], near.y + DY[d]};
    }
    if (free(c)) {
      used[at(c)] = 1;
      closed.push_back(c);
    }
  }
  Cell head{draw.Below(width), draw.Below(height)};
  while (!free(head)) {
    head = {draw.Below(width), draw.Below(height)};
  }
  std::vector<Cell> road{head};
  used[at(head)] = 1;
  while (true) {
    Cell options[4];
    int degrees[4];
    int count = 0;
    for (int d = 0; d < 4; ++d) {
      const Cell n{head.x + DX[d], head.y + DY[d]};
      if (!free(n)) {
        continue;
      }
      int degree = 0;
      for (int e = 0; e < 4; ++e) {
        degree += free({n.x + DX[e], n.y + DY[e]}) ? 1 : 0;
      }
      options[count] = n;
      degrees[count] = degree;
      ++count;
    }
    if (count == 0) {
      break;
    }
    // This draw happens even when the pick below replaces it, so dropping it would shift the later
    // draws.
    int pick = draw.Below(count);
    if (!draw.Percent(25)) {
      const int best = *std::min_element(degrees, degrees + count);
      int ties = 0;
      for (int k = 0; k < count; ++k) {
        ties += degrees[k] == best ? 1 : 0;
      }
      // Counts nth down over the tied cells: with degrees {2, 1, 1} and nth = 1, the cell at k = 1
      // lowers nth to 0 and k = 2 is picked.
      int nth = draw.Below(ties);
      for (int k = 0; k < count; ++k) {
        if (degrees[k] == best && nth-- == 0) {
          pick = k;
          break;
        }
      }
    }
    head = options[pick];
    used[at(head)] = 1;
    road.push_back(head);
  }
  return road;
}

}  // namespace

double FittingFov(int width, int height) {
  // The level camera looks down from about 12 units away; a 9:16 screen is the narrow case.
  constexpr double DISTANCE = 12.2;
  constexpr double ASPECT = 9.0 / 16.0;
  constexpr double PI = 3.14159265358979323846;
  const double halfWidth = std::max(width * 0.5 + 0.9, (height * 0.5 + 0.9) * ASPECT);
  // Dividing by ASPECT turns the half width into a half height, so the angle is vertical. A 5x5
  // board gives halfWidth 3.4, then 3.4 / 6.8625 = 0.495 and a field of view of 52.7, rounded to
  // the one decimal that FormatGrid writes.
  const double fov = 2.0 * std::atan(halfWidth / (DISTANCE * ASPECT)) * 180.0 / PI;
  return std::round(fov * 10.0) / 10.0;
}

GenerateResult Generate(const GenerateOptions& options) {
  if (options.width > MAX_SIDE || options.height > MAX_SIDE) {
    throw std::invalid_argument("the board is at most " + std::to_string(MAX_SIDE) + " a side");
  }
  if (options.width < 1 || options.height < 1 || options.width * options.height < 2) {
    throw std::invalid_argument("the board needs at least two cells");
  }
  if (options.minHoles < 0 || options.maxHoles < options.minHoles ||
      options.minHoles > options.width * options.height - 2) {
    throw std::invalid_argument("the hole range must satisfy 0 <= min <= max and leave two road cells");
  }
  if (options.blocked < 0 || options.blocked > options.width * options.height - 2) {
    throw std::invalid_argument("the blocked cells must leave two cells for the road");
  }
  GenerateResult result;
  const int cellCount = options.width * options.height;
  Draw draw(options.seed);
  for (int tries = 0; tries < options.maxBoards; ++tries) {
    ++result.boardsTried;
    const std::vector<Cell> walk = RandomRoad(options.width, options.height, options.blocked, draw);
    // Holes are the closed cells plus those the walk never reached, so there are at least
    // options.blocked of them.
    const int holes = cellCount - static_cast<int>(walk.size());
    if (holes > options.maxHoles) {
      continue;
    }
    // Dropping cells from either end of the walk gives further boards with the same holes plus
    // those cells; where the whole walk has rival roads, a shorter one often has none.
    for (int extra = std::max(0, options.minHoles - holes); extra <= options.maxHoles - holes; ++extra) {
      for (int head = 0; head <= extra; ++head) {
        const int tail = extra - head;
        if (static_cast<int>(walk.size()) - extra < 2) {
          continue;
        }
        Grid grid;
        grid.width = options.width;
        grid.height = options.height;
        grid.fov = options.fov > 0 ? options.fov : FittingFov(options.width, options.height);
        grid.cells.assign(static_cast<std::size_t>(cellCount), EMPTY_CELL);
        for (std::size_t i = static_cast<std::size_t>(head); i + static_cast<std::size_t>(tail) < walk.size(); ++i) {
          grid.cells[grid.Index(walk[i])] = ROAD_CELL;
        }
        grid.start = walk[static_cast<std::size_t>(head)];
        grid.end = walk[walk.size() - 1 - static_cast<std::size_t>(tail)];
        // Written after the loop, which has marked this cell as plain road; the start keeps
        // ROAD_CELL, as ReadGrid demands.
        grid.cells[grid.Index(grid.end)] = END_CELL;
        SolveResult solve = Solve(grid);
        // A search that ran out of positions proves nothing about rival roads, so that board is
        // passed over even when a road was found.
        if (!solve.solvable || !solve.complete || (options.requireUnique && !solve.unique)) {
          continue;
        }
        result.found = true;
        result.grid = std::move(grid);
        result.solve = std::move(solve);
        return result;
      }
    }
  }
  result.message = "no board with " + std::to_string(options.minHoles) + ".." + std::to_string(options.maxHoles) +
                   " holes" + (options.requireUnique ? " and a unique road" : "") + " in " +
                   std::to_string(result.boardsTried) + " boards";
  return result;
}

}  // namespace RoadFill::Puzzle
