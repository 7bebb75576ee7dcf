#include "minigames/ParkingJam/puzzle/Solver.h"

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <unordered_map>

namespace ParkingJam::Puzzle {

namespace {
using Key = std::uint64_t;
constexpr int GONE = 15;

struct Search {
  int width = 0, height = 0;
  std::vector<Piece> cars;
  std::vector<int> obstacles;  // per cell: 1 if an obstacle stands there

  // A car's cells when its lowest axis coordinate is pos.
  Rect CellsAt(int index, int pos) const {
    const Piece& c = cars[static_cast<std::size_t>(index)];
    Rect r = c.Cells();
    if (c.dir % 2 == 0) {
      r.y1 += pos - r.y0;
      r.y0 = pos;
    } else {
      r.x1 += pos - r.x0;
      r.x0 = pos;
    }
    return r;
  }
  static int Get(Key k, int i) { return static_cast<int>((k >> (4 * i)) & 15u); }
  static Key Set(Key k, int i, int v) {
    return (k & ~(Key{15} << (4 * i))) | (static_cast<Key>(v) << (4 * i));
  }
  void Fill(Key k, std::vector<int>& grid) const {
    grid = obstacles;
    for (int i = 0; i < static_cast<int>(cars.size()); ++i) {
      const int pos = Get(k, i);
      if (pos == GONE) continue;
      const Rect r = CellsAt(i, pos);
      for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) grid[static_cast<std::size_t>(y * width + x)] = 1;
    }
  }
  // The car's axis position after the swipe (GONE when it leaves), or -1 when it cannot move.
  int Slide(const std::vector<int>& grid, Key k, int i, bool forward) const {
    const Piece& c = cars[static_cast<std::size_t>(i)];
    const int move = forward ? c.dir : Opposite(c.dir);
    const int step = move == 0 || move == 1 ? 1 : -1;
    const int along = c.dir % 2 == 0 ? height : width;
    const int length = c.height;
    int pos = Get(k, i);
    const Rect r0 = CellsAt(i, pos);
    for (int moved = 0;; ++moved) {
      // The slice of cells the car's front would enter next.
      const int lead = step > 0 ? pos + length : pos - 1;
      if (lead < 0 || lead >= along) return GONE;
      bool free = true;
      if (c.dir % 2 == 0) {
        for (int x = r0.x0; x <= r0.x1 && free; ++x) free = grid[static_cast<std::size_t>(lead * width + x)] == 0;
      } else {
        for (int y = r0.y0; y <= r0.y1 && free; ++y) free = grid[static_cast<std::size_t>(y * width + lead)] == 0;
      }
      if (!free) return moved > 0 ? pos : -1;
      pos += step;
    }
  }
};
}  // namespace

SolveResult Solve(const Lot& lot, std::size_t maxPositions) {
  if (std::string problems = Validate(lot); !problems.empty()) throw std::invalid_argument(problems);
  Search s;
  s.width = lot.width;
  s.height = lot.height;
  s.cars = lot.Cars();
  s.obstacles.assign(static_cast<std::size_t>(lot.width * lot.height), 0);
  for (const Piece& p : lot.pieces) {
    if (p.kind != Kind::Obstacle) continue;
    const Rect r = p.Cells();
    for (int y = r.y0; y <= r.y1; ++y)
      for (int x = r.x0; x <= r.x1; ++x) s.obstacles[static_cast<std::size_t>(y * lot.width + x)] = 1;
  }
  const int n = static_cast<int>(s.cars.size());
  Key start = 0, goal = 0;
  for (int i = 0; i < n; ++i) {
    const Rect r = s.cars[static_cast<std::size_t>(i)].Cells();
    start = Search::Set(start, i, s.cars[static_cast<std::size_t>(i)].dir % 2 == 0 ? r.y0 : r.x0);
    goal = Search::Set(goal, i, GONE);
  }
  SolveResult result;
  // Every car still parked needs at least one more swipe, so the number of parked cars is a
  // lower bound on the swipes left. Searching in order of swipes made plus that bound visits far
  // fewer lot states than a plain breadth-first search: a swipe that drives a car out keeps the
  // sum, any other swipe raises it by one, so a double-ended queue orders the search.
  struct Node {
    Key key;
    std::uint32_t parent;
    std::uint16_t swipes;
    Swipe swipe;
  };
  std::vector<Node> nodes{{start, 0, 0, {}}};
  std::unordered_map<Key, std::uint32_t> best{{start, 0}};  // fewest swipes found to each state
  std::deque<std::uint32_t> open{0};
  std::int64_t found = -1;
  std::vector<int> grid;
  while (!open.empty()) {
    const std::uint32_t at = open.front();
    open.pop_front();
    const Node node = nodes[at];
    if (best[node.key] != node.swipes) continue;  // reached again with fewer swipes since
    if (node.key == goal) {
      found = at;
      break;
    }
    if (nodes.size() >= maxPositions) {
      result.complete = false;
      break;
    }
    s.Fill(node.key, grid);
    for (int i = 0; i < n; ++i) {
      if (Search::Get(node.key, i) == GONE) continue;
      for (bool forward : {true, false}) {
        const int to = s.Slide(grid, node.key, i, forward);
        if (to < 0) continue;
        const Key next = Search::Set(node.key, i, to);
        const auto swipes = static_cast<std::uint16_t>(node.swipes + 1);
        auto [it, inserted] = best.try_emplace(next, swipes);
        if (!inserted) {
          if (it->second <= swipes) continue;
          it->second = swipes;
        }
        nodes.push_back({next, at, swipes, {i, forward}});
        const auto index = static_cast<std::uint32_t>(nodes.size() - 1);
        if (to == GONE)
          open.push_front(index);
        else
          open.push_back(index);
      }
    }
  }
  result.positionsVisited = nodes.size();
  if (found >= 0) {
    result.solvable = true;
    result.complete = true;
    for (auto at = static_cast<std::uint32_t>(found); at != 0; at = nodes[at].parent)
      result.solution.push_back(nodes[at].swipe);
    std::reverse(result.solution.begin(), result.solution.end());
    result.moves = static_cast<int>(result.solution.size());
  }
  return result;
}

}  // namespace ParkingJam::Puzzle
