/*
 * Searches car positions breadth first, so the first solved position found needs the fewest moves.
 * The keys vector is both the queue and the record of discovery order, and parents holds at the
 * same index where each position was reached from. The hash table turns away repeats. When the
 * goal appears, its parent links are followed back and neighbouring keys compared to recover the
 * moves.
 */
#include "minigames/GetOut/puzzle/Solver.h"

#include <algorithm>

#include "minigames/GetOut/puzzle/StateSpace.h"

namespace GetOut::Puzzle {

namespace {

// Rebuilds the move list from the breadth-first tree, walking parents back from the goal.
std::vector<Move> TracePath(const Board& board, const StateSpace& space, const std::vector<StateKey>& keys,
                            const std::vector<std::uint32_t>& parents, std::uint32_t goal) {
  std::vector<StateKey> chain;
  // Index 0 is the start and its own parent, so the walk must stop there; its key is added after
  // the loop.
  for (std::uint32_t at = goal; at != 0; at = parents[at]) {
    chain.push_back(keys[at]);
  }
  chain.push_back(keys[0]);
  std::reverse(chain.begin(), chain.end());
  std::vector<Move> moves;
  for (std::size_t i = 1; i < chain.size(); ++i) {
    for (int car = 0; car < space.CarCount(); ++car) {
      const int from = space.Position(chain[i - 1], car);
      const int to = space.Position(chain[i], car);
      // Neighbouring keys differ in one car only, so the first difference is the whole move.
      if (from != to) {
        const Car& c = board.cars[static_cast<std::size_t>(car)];
        moves.push_back(c.IsVertical() ? Move{car, c.x, from, c.x, to} : Move{car, from, c.y, to, c.y});
        break;
      }
    }
  }
  return moves;
}

}  // namespace

SolveResult Solve(const Board& board, std::uint64_t maxPositions) {
  const StateSpace space(board);
  SolveResult result;
  std::vector<StateKey> keys{space.InitialKey()};
  std::vector<std::uint32_t> parents{0};
  StateTable visited;
  bool inserted = false;
  visited.Insert(space.InitialKey(), 0, inserted);
  if (space.IsSolved(space.InitialKey())) {
    result.solvable = true;
    result.moves = 0;
    result.positionsVisited = 1;
    return result;
  }
  // Goals are tested when a position is first found, which ends the search one level earlier.
  std::int64_t goal = -1;
  // The visitor appends to keys while this loop runs, so it goes by index, and the key is passed
  // by value to survive reallocation.
  for (std::size_t head = 0; head < keys.size() && goal < 0 && !result.gaveUp; ++head) {
    space.ForEachMove(keys[head], [&](StateKey next, int, int) {
      const auto index = static_cast<std::uint32_t>(keys.size());
      if (keys.size() >= maxPositions) {
        // Only a position not seen yet would grow the search past its budget.
        if (visited.Find(next) < 0) {
          result.gaveUp = true;
          return false;
        }
        // With a budget of 5 and exactly 5 reachable positions, none solved, the search ends as
        // unsolvable, not as given up.
        return true;
      }
      visited.Insert(next, index, inserted);
      if (!inserted) {
        return true;
      }
      keys.push_back(next);
      parents.push_back(static_cast<std::uint32_t>(head));
      if (space.IsSolved(next)) {
        goal = index;
        return false;
      }
      return true;
    });
  }
  result.positionsVisited = keys.size();
  if (goal >= 0) {
    result.solvable = true;
    result.solution = TracePath(board, space, keys, parents, static_cast<std::uint32_t>(goal));
    result.moves = static_cast<int>(result.solution.size());
  }
  return result;
}

std::string DescribeUnsolved(const SolveResult& result) {
  if (result.gaveUp) {
    return "the solver gave up after " + std::to_string(result.positionsVisited) + " positions";
  }
  return "the board cannot be solved";
}

void ApplyMove(Board& board, const Move& move) {
  // A car index out of range throws std::out_of_range; the move's from fields are not compared
  // with the board.
  Car& car = board.cars.at(static_cast<std::size_t>(move.carIndex));
  car.x = move.toX;
  car.y = move.toY;
}

}  // namespace GetOut::Puzzle
