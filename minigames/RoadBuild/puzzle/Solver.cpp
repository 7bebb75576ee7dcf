#include "minigames/RoadBuild/puzzle/Solver.h"

#include "minigames/RoadBuild/puzzle/Search.h"

namespace RoadBuild::Puzzle {

namespace {

struct Deepening {
  const Board& board;
  int numCars;
  std::uint64_t budget;
  std::uint64_t visited = 0;
  bool exceeded = false;
  std::vector<int> turns;
  std::vector<int> order;  // blocks in the order they were decided with a turn

  // True when a solution costing exactly `bound` taps lies below this point of the search
  // (cheaper ones were ruled out by the earlier bounds).
  bool Search(SearchMachine& m, int cost, int bound) {
    int need = m.Advance();
    if (need == SearchMachine::DONE) return m.found == numCars && cost == bound;
    const Block& k = board.blocks[static_cast<std::size_t>(need)];
    const int period = FindKind(k.name)->period;
    for (int t = 0; t < period && cost + t <= bound; ++t) {
      if (++visited > budget) {
        exceeded = true;
        return false;
      }
      SearchMachine branch = m;
      branch.Decide(need, (k.dir + t) % 4);
      turns[static_cast<std::size_t>(need)] = t;
      if (Search(branch, cost + t, bound)) {
        order.push_back(need);
        return true;
      }
      if (exceeded) return false;
    }
    turns[static_cast<std::size_t>(need)] = 0;
    return false;
  }
};

}  // namespace

SolveResult Solve(const Board& board, std::uint64_t positionBudget) {
  SolveResult result;
  Deepening d{board, CarCount(board), positionBudget, 0, false, {}, {}};
  d.turns.assign(board.blocks.size(), 0);
  int maxCost = 0;
  for (const Block& k : board.blocks)
    if (FindKind(k.name)->type == BlockType::ROAD) maxCost += FindKind(k.name)->period - 1;
  for (int bound = 0; bound <= maxCost; ++bound) {
    SearchMachine m(board, false, false);
    d.order.clear();
    std::fill(d.turns.begin(), d.turns.end(), 0);
    if (d.Search(m, 0, bound)) {
      result.solvable = true;
      result.moves = bound;
      result.turns = d.turns;
      // order was filled from the deepest decision up: reverse it to the order the road met them.
      for (auto it = d.order.rbegin(); it != d.order.rend(); ++it) {
        const Block& k = board.blocks[static_cast<std::size_t>(*it)];
        for (int t = 0; t < d.turns[static_cast<std::size_t>(*it)]; ++t) result.solution.push_back({k.x, k.y});
      }
      break;
    }
    if (d.exceeded) {
      result.budgetExceeded = true;
      break;
    }
  }
  result.positionsVisited = d.visited;
  return result;
}

Board ApplyTaps(const Board& board, const std::vector<Tap>& taps) {
  Board b = board;
  for (const Tap& t : taps)
    for (Block& k : b.blocks)
      if (k.x == t.x && k.y == t.y) k.dir = (k.dir + 1) % 4;
  return b;
}

}  // namespace RoadBuild::Puzzle
