#include "minigames/ParkingJam/puzzle/Solver.h"

#include <algorithm>
#include <deque>
#include <stdexcept>

namespace ParkingJam::Puzzle {

namespace {
constexpr int GONE = 15;
constexpr int CARS_PER_WORD = 16;  // four bits per car
static_assert(MAX_LOT_SIDE < GONE && MAX_LOT_CARS <= 2 * CARS_PER_WORD);

// A lot state: each car's lowest axis cell, or GONE.
struct Key {
  std::uint64_t word[2] = {0, 0};
  bool operator==(const Key&) const = default;
  int Get(int i) const { return static_cast<int>((word[i / CARS_PER_WORD] >> (4 * (i % CARS_PER_WORD))) & 15u); }
  void Set(int i, int v) {
    std::uint64_t& w = word[i / CARS_PER_WORD];
    const int shift = 4 * (i % CARS_PER_WORD);
    w = (w & ~(std::uint64_t{15} << shift)) | (static_cast<std::uint64_t>(v) << shift);
  }
  std::uint64_t Hash() const {
    std::uint64_t h = word[0] * 0x9E3779B97F4A7C15ull ^ (word[1] + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
    return h ^ (h >> 29);
  }
};

struct Node {
  Key key;
  std::uint32_t parent;
  std::uint16_t swipes;
  std::uint8_t car;
  bool forward;
};

// Open addressing over node indices; the keys live in the nodes, so a slot costs four bytes.
class StateTable {
 public:
  explicit StateTable(const std::vector<Node>& nodes) : nodes_(nodes) { slots_.assign(1024, EMPTY); }
  // The slot holding the key, or the empty slot where it belongs.
  std::uint32_t& Find(const Key& key) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = key.Hash() & mask;; i = (i + 1) & mask)
      if (slots_[i] == EMPTY || nodes_[slots_[i]].key == key) return slots_[i];
  }
  // Call after filling an empty slot: keeps the table at most half full.
  void Added() {
    if (++used_ * 2 <= slots_.size()) return;
    std::vector<std::uint32_t> old(slots_.size() * 2, EMPTY);
    old.swap(slots_);
    for (std::uint32_t index : old)
      if (index != EMPTY) Find(nodes_[index].key) = index;
  }
  static constexpr std::uint32_t EMPTY = 0xFFFFFFFFu;

 private:
  const std::vector<Node>& nodes_;
  std::vector<std::uint32_t> slots_;
  std::size_t used_ = 0;
};

struct Search {
  int width = 0, height = 0;
  std::vector<Piece> cars;
  std::vector<int> obstacles;  // per cell: 1 if an obstacle stands there
  // Per car and axis position: true when obstacles stand in its lane both ahead and behind, so the
  // car can never leave from there.
  std::vector<std::vector<bool>> trapped;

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
  void Fill(const Key& k, std::vector<int>& grid) const {
    grid = obstacles;
    for (int i = 0; i < static_cast<int>(cars.size()); ++i) {
      const int pos = k.Get(i);
      if (pos == GONE) continue;
      const Rect r = CellsAt(i, pos);
      for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) grid[static_cast<std::size_t>(y * width + x)] = 1;
    }
  }
  // Whether the cross-section of car i at axis cell `lead` is free in the grid.
  bool SliceFree(const std::vector<int>& grid, int i, int lead) const {
    const Rect r = cars[static_cast<std::size_t>(i)].Cells();
    if (cars[static_cast<std::size_t>(i)].dir % 2 == 0) {
      for (int x = r.x0; x <= r.x1; ++x)
        if (grid[static_cast<std::size_t>(lead * width + x)] != 0) return false;
    } else {
      for (int y = r.y0; y <= r.y1; ++y)
        if (grid[static_cast<std::size_t>(y * width + lead)] != 0) return false;
    }
    return true;
  }
  // The car's axis position after the swipe (GONE when it leaves), or -1 when it cannot move.
  int Slide(const std::vector<int>& grid, const Key& k, int i, bool forward) const {
    const Piece& c = cars[static_cast<std::size_t>(i)];
    const int move = forward ? c.dir : Opposite(c.dir);
    const int step = move == 0 || move == 1 ? 1 : -1;
    const int along = c.dir % 2 == 0 ? height : width;
    int pos = k.Get(i);
    for (int moved = 0;; ++moved) {
      // The slice of cells the car's front would enter next.
      const int lead = step > 0 ? pos + c.height : pos - 1;
      if (lead < 0 || lead >= along) return GONE;
      if (!SliceFree(grid, i, lead)) return moved > 0 ? pos : -1;
      pos += step;
    }
  }
  void FindTraps() {
    trapped.assign(cars.size(), {});
    for (int i = 0; i < static_cast<int>(cars.size()); ++i) {
      const Piece& c = cars[static_cast<std::size_t>(i)];
      const int along = c.dir % 2 == 0 ? height : width;
      std::vector<bool> blocked(static_cast<std::size_t>(along));
      for (int a = 0; a < along; ++a) blocked[static_cast<std::size_t>(a)] = !SliceFree(obstacles, i, a);
      auto& t = trapped[static_cast<std::size_t>(i)];
      t.assign(static_cast<std::size_t>(along), false);
      for (int pos = 0; pos + c.height <= along; ++pos) {
        const auto any = [&](int from, int to) {
          for (int a = from; a < to; ++a)
            if (blocked[static_cast<std::size_t>(a)]) return true;
          return false;
        };
        t[static_cast<std::size_t>(pos)] = any(0, pos) && any(pos + c.height, along);
      }
    }
  }
  bool Trapped(int i, int pos) const { return pos != GONE && trapped[static_cast<std::size_t>(i)][static_cast<std::size_t>(pos)]; }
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
  s.FindTraps();
  const int n = static_cast<int>(s.cars.size());
  Key start, goal;
  bool hopeless = false;
  for (int i = 0; i < n; ++i) {
    const Rect r = s.cars[static_cast<std::size_t>(i)].Cells();
    start.Set(i, s.cars[static_cast<std::size_t>(i)].dir % 2 == 0 ? r.y0 : r.x0);
    goal.Set(i, GONE);
    hopeless = hopeless || s.Trapped(i, start.Get(i));
  }
  SolveResult result;
  if (hopeless) {
    result.positionsVisited = 1;
    return result;
  }
  // Every car still parked needs at least one more swipe, so the number of parked cars is a
  // lower bound on the swipes left. Searching in order of swipes made plus that bound visits far
  // fewer lot states than a plain breadth-first search: a swipe that drives a car out keeps the
  // sum, any other swipe raises it by one, so a double-ended queue orders the search. A car that
  // stops between two obstacles of its lane can never leave, so such states are dropped.
  std::vector<Node> nodes{{start, 0, 0, 0, false}};
  StateTable table(nodes);
  table.Find(start) = 0;
  table.Added();
  std::deque<std::uint32_t> open{0};
  std::int64_t found = -1;
  std::vector<int> grid;
  while (!open.empty()) {
    const std::uint32_t at = open.front();
    open.pop_front();
    const Node node = nodes[at];
    if (table.Find(node.key) != at) continue;  // reached again with fewer swipes since
    if (node.key == goal) {
      found = at;
      break;
    }
    if (nodes.size() >= maxPositions) {
      result.gaveUp = true;
      break;
    }
    s.Fill(node.key, grid);
    for (int i = 0; i < n; ++i) {
      if (node.key.Get(i) == GONE) continue;
      for (bool forward : {true, false}) {
        const int to = s.Slide(grid, node.key, i, forward);
        if (to < 0 || s.Trapped(i, to)) continue;
        Key next = node.key;
        next.Set(i, to);
        const auto swipes = static_cast<std::uint16_t>(node.swipes + 1);
        std::uint32_t& slot = table.Find(next);
        const bool added = slot == StateTable::EMPTY;
        if (!added && nodes[slot].swipes <= swipes) continue;
        const auto index = static_cast<std::uint32_t>(nodes.size());
        nodes.push_back({next, at, swipes, static_cast<std::uint8_t>(i), forward});
        slot = index;
        if (added) table.Added();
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
    result.gaveUp = false;
    for (auto at = static_cast<std::uint32_t>(found); at != 0; at = nodes[at].parent)
      result.solution.push_back({nodes[at].car, nodes[at].forward});
    std::reverse(result.solution.begin(), result.solution.end());
    result.moves = static_cast<int>(result.solution.size());
  }
  return result;
}

}  // namespace ParkingJam::Puzzle
