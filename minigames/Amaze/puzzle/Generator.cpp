/*
 * Makes random mazes by carving slides out of solid wall, solves each one, and keeps the first
 * whose swipe count fits the options or else the closest seen. A single generator seeded from the
 * options feeds every draw, so adding or reordering draws changes the mazes a seed gives.
 */
#include "minigames/Amaze/puzzle/Generator.h"

#include <cmath>
#include <stdexcept>

#include "minigames/Amaze/puzzle/Solver.h"

namespace Amaze::Puzzle {

// Needs low <= high. Draws past the last full multiple of the range are thrown away, as they would
// favour low results: for a range of 3 the limit is 4294967295, so that one value is drawn again.
int UniformInt(std::mt19937& rng, int low, int high) {
  const auto range = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
  const std::uint64_t limit = (std::uint64_t{1} << 32) / range * range;
  std::uint64_t draw = rng();
  while (draw >= limit) draw = rng();
  return static_cast<int>(low + static_cast<std::int64_t>(draw % range));
}

double DefaultFov(int width, int height) {
  // The scene's camera stands about 20.4 units from the board; the screen is 9:16 portrait.
  constexpr double DISTANCE = 20.4, ASPECT = 9.0 / 16.0, PI = 3.14159265358979;
  const double across = (width + 2) * 1.12 / ASPECT, along = (height + 2) * 1.08;
  // The larger extent decides. A 5x5 maze needs 13.94 across against 7.56 along, giving 37.72
  // degrees, which is rounded up to 38 so the board still fits.
  const double fov = 2 * std::atan(std::max(across, along) / (2 * DISTANCE)) * 180 / PI;
  return std::ceil(fov * 2) / 2;
}

Maze CarveMaze(const GenerateOptions& o, std::mt19937& rng) {
  Maze m = MakeMaze(o.width, o.height);
  // Cells that must stay wall: each ends one carved slide, so that slide always stops where the
  // walk stopped and the walk stays a way to paint the whole maze.
  std::vector<bool> kept(m.walls.size(), false);
  int x = UniformInt(rng, 0, o.width - 1), y = UniformInt(rng, 0, o.height - 1);
  m.startX = x;
  m.startY = y;
  m.startDir = UniformInt(rng, 0, 3);
  m.SetWall(x, y, false);
  const auto index = [&](int cx, int cy) { return static_cast<std::size_t>(cy * o.width + cx); };
  // The cap of 8 tries per slide ends a walk that has boxed itself in, so the maze may have fewer
  // slides than asked for.
  for (int slide = 0, tries = 0; slide < o.slides && tries < o.slides * 8; ++tries) {
    const int d = UniformInt(rng, 0, 3);
    // Lengths whose end is followed by a wall (or the edge) that may stay wall.
    std::vector<int> lengths;
    for (int n = 1;; ++n) {
      const int cx = x + DX[d] * n, cy = y + DY[d] * n;
      // A kept cell can't be opened, because an earlier slide relies on it to stop.
      if (!m.Inside(cx, cy) || kept[index(cx, cy)]) break;
      const int nx = cx + DX[d], ny = cy + DY[d];
      // If the next cell is already open, the car would slide on past this end, so that length is
      // left out.
      if (!m.Inside(nx, ny) || m.IsWall(nx, ny)) lengths.push_back(n);
    }
    if (lengths.empty()) continue;
    const int n = lengths[static_cast<std::size_t>(UniformInt(rng, 0, static_cast<int>(lengths.size()) - 1))];
    for (int i = 1; i <= n; ++i) m.SetWall(x + DX[d] * i, y + DY[d] * i, false);
    x += DX[d] * n;
    y += DY[d] * n;
    // The edge stops a slide by itself, so a stopper is recorded just for cells inside.
    if (m.Inside(x + DX[d], y + DY[d])) kept[index(x + DX[d], y + DY[d])] = true;
    ++slide;
  }
  return m;
}

GenerateResult Generate(const GenerateOptions& o) {
  if (o.width < 1 || o.height < 1 || o.width > 64 || o.height > 64)
    throw std::invalid_argument("a maze is 1 to 64 cells on each side, not " + std::to_string(o.width) + "x" +
                                std::to_string(o.height));
  GenerateResult best;
  std::mt19937 rng(o.seed);
  for (int i = 0; i < o.maxMazes; ++i) {
    Maze m = CarveMaze(o, rng);
    ++best.mazesTried;
    const SolveResult r = Solve(m, o.maxPositions);
    if (!r.solvable) continue;  // over the search budget
    const bool fits = r.moves >= o.minMoves && (o.maxMoves <= 0 || r.moves <= o.maxMoves);
    // Without an upper limit, more swipes are better. With one, the nearest count wins: for a
    // limit of 10, 8 replaces 13.
    const bool better = best.moves < 0 || (o.maxMoves <= 0 ? r.moves > best.moves
                                                           : std::abs(r.moves - o.maxMoves) < std::abs(best.moves - o.maxMoves));
    if (fits || better) {
      best.maze = std::move(m);
      best.moves = r.moves;
      best.positions = r.positionsVisited;
    }
    if (fits) {
      best.found = true;
      break;
    }
  }
  Maze& m = best.maze;
  // When no try was solvable, the result still gets a grid of the requested size.
  if (m.walls.empty()) m = MakeMaze(o.width, o.height);
  m.fov = o.fov > 0 ? o.fov : DefaultFov(o.width, o.height);
  if (o.decorations) {
    static const char* const decor[4] = {"Decor/Tree", "Decor/Bush", "Decor/Tree", "Decor/Lamp"};
    for (int c = 0; c < 4; ++c) m.corners.push_back({c, decor[c]});
  }
  if (!best.found)
    best.message = "no maze needing " + std::to_string(o.minMoves) +
                   (o.maxMoves > 0 ? ".." + std::to_string(o.maxMoves) : std::string("+")) + " swipes in " +
                   std::to_string(best.mazesTried) + " tries (best " + std::to_string(best.moves) + ")";
  return best;
}

}  // namespace Amaze::Puzzle
