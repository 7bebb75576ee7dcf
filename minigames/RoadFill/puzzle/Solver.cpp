/*
 * Counts the roads that run from start to end over every road cell once, using a depth-first
 * search that drops hopeless positions early. The constructor numbers the road cells and links
 * neighbours, Run rejects impossible boards and starts the search, and Visit extends road_ one
 * cell at a time, asking Feasible at each position and undoing its step on the way back. Reaching
 * the solution limit or the position budget ends the search through Done. Nothing is reset
 * afterwards, so a Search serves one Run.
 */
#include "minigames/RoadFill/puzzle/Solver.h"

#include <algorithm>
#include <array>

namespace RoadFill::Puzzle {

namespace {

class Search {
 public:
  Search(const Grid& grid, const SolveOptions& options) : grid_(grid), options_(options) {
    index_.assign(grid.cells.size(), -1);
    for (int y = 0; y < grid.height; ++y) {
      for (int x = 0; x < grid.width; ++x) {
        if (grid.IsRoad({x, y})) {
          index_[grid.Index({x, y})] = static_cast<int>(cells_.size());
          cells_.push_back({x, y});
        }
      }
    }
    // Needs index_ to be complete: a neighbour later in the scan would otherwise still read -1.
    neighbours_.resize(cells_.size());
    for (std::size_t i = 0; i < cells_.size(); ++i) {
      for (int d = 0; d < 4; ++d) {
        const Cell n{cells_[i].x + DX[d], cells_[i].y + DY[d]};
        if (grid.IsRoad(n)) {
          neighbours_[i].push_back(IndexOf(n));
        }
      }
    }
    visited_.assign(cells_.size(), 0);
    queue_.resize(cells_.size());
  }

  SolveResult Run() {
    // The IsRoad tests come first because IndexOf needs a cell on the board; they also catch an
    // end of (-1, -1).
    if (!grid_.IsRoad(grid_.start) || !grid_.IsRoad(grid_.end) || grid_.start == grid_.end || !ParityAllows()) {
      return result_;
    }
    start_ = IndexOf(grid_.start);
    end_ = IndexOf(grid_.end);
    road_.push_back(start_);
    visited_[static_cast<std::size_t>(start_)] = 1;
    Visit(start_);
    result_.complete = !outOfBudget_;
    result_.solvable = result_.solutions > 0;
    // Stopping at maxSolutions leaves complete true, so unique tells something only if
    // maxSolutions is at least 2.
    result_.unique = result_.complete && result_.solutions == 1;
    if (result_.solvable) {
      result_.moves = static_cast<int>(result_.solution.size()) - 1;
    }
    return result_;
  }

 private:
  int IndexOf(Cell c) const { return index_[grid_.Index(c)]; }
  bool Free(int i) const { return !visited_[static_cast<std::size_t>(i)]; }

  // A road alternates the two checkerboard colours, so their counts decide which ends are possible.
  bool ParityAllows() const {
    int counts[2] = {0, 0};
    for (const Cell& c : cells_) {
      ++counts[(c.x + c.y) & 1];
    }
    const int startColour = (grid_.start.x + grid_.start.y) & 1;
    const int endColour = (grid_.end.x + grid_.end.y) & 1;
    if (cells_.size() % 2 == 0) {
      return startColour != endColour && counts[0] == counts[1];
    }
    // A full 3x3 board has 5 cells of colour 0 and 4 of colour 1: start and end on colour 0 pass
    // with 5 == 4 + 1, while on colour 1 they fail with 4 against 6.
    return startColour == endColour && counts[startColour] == counts[1 - startColour] + 1;
  }

  // The head is already visited but still counts as a way in; passing -1, which matches no cell,
  // counts free neighbours only.
  int OnwardDegree(int cell, int head) const {
    int degree = 0;
    for (int n : neighbours_[static_cast<std::size_t>(cell)]) {
      if (Free(n) || n == head) {
        ++degree;
      }
    }
    return degree;
  }

  // Whether the road ending at `head` can still be completed, by necessary conditions only.
  bool Feasible(int head) {
    const int remaining = static_cast<int>(cells_.size() - road_.size());
    if (remaining == 0) {
      return head == end_;
    }
    if (head == end_) {
      return false;
    }
    for (std::size_t i = 0; i < cells_.size(); ++i) {
      if (!visited_[i]) {
        const int v = static_cast<int>(i);
        // A cell in the middle of the road needs a way in and a way out; the end needs a way in.
        if (OnwardDegree(v, head) < (v == end_ ? 1 : 2)) {
          return false;
        }
      }
    }
    // Every unvisited cell must still be reachable from the head.
    std::vector<char> seen(cells_.size(), 0);
    std::size_t read = 0, write = 0;
    queue_[write++] = head;
    seen[static_cast<std::size_t>(head)] = 1;
    int reached = 0;
    while (read < write) {
      const int c = queue_[read++];
      // The flood also passes through the end cell, which no road can do, so a dead position may
      // get through, but one that can be completed is not rejected.
      for (int n : neighbours_[static_cast<std::size_t>(c)]) {
        if (Free(n) && !seen[static_cast<std::size_t>(n)]) {
          seen[static_cast<std::size_t>(n)] = 1;
          queue_[write++] = n;
          ++reached;
        }
      }
    }
    return reached == remaining;
  }

  void Visit(int head) {
    if (Done()) {
      return;
    }
    // Dead positions count too. SetProblems compares boards by this number, so a change to the
    // pruning can upset the order of a level set.
    ++result_.positionsVisited;
    if (result_.positionsVisited > options_.maxPositions) {
      outOfBudget_ = true;
      return;
    }
    if (!Feasible(head)) {
      return;
    }
    // Feasible has already made sure that a full road stops at end_.
    if (road_.size() == cells_.size()) {
      if (++result_.solutions == 1) {
        for (int i : road_) {
          result_.solution.push_back(cells_[static_cast<std::size_t>(i)]);
        }
      }
      return;
    }
    // Cells with the fewest ways on first: the first road is found sooner.
    std::array<std::pair<int, int>, 4> next{};
    int count = 0;
    for (int n : neighbours_[static_cast<std::size_t>(head)]) {
      if (Free(n)) {
        // Pairs sort by degree and then by cell index, so ties come out in a fixed order.
        next[static_cast<std::size_t>(count++)] = {OnwardDegree(n, -1), n};
      }
    }
    std::sort(next.begin(), next.begin() + count);
    for (int k = 0; k < count && !Done(); ++k) {
      const int n = next[static_cast<std::size_t>(k)].second;
      visited_[static_cast<std::size_t>(n)] = 1;
      road_.push_back(n);
      Visit(n);
      road_.pop_back();
      visited_[static_cast<std::size_t>(n)] = 0;
    }
  }

  bool Done() const { return outOfBudget_ || result_.solutions >= options_.maxSolutions; }

  // Refers to the caller's grid, which must outlive the Search.
  const Grid& grid_;
  SolveOptions options_;
  std::vector<int> index_;  // grid cell -> road cell index, -1 for empty cells
  std::vector<Cell> cells_;
  std::vector<std::vector<int>> neighbours_;
  std::vector<char> visited_;
  std::vector<int> queue_;
  std::vector<int> road_;
  int start_ = -1, end_ = -1;
  bool outOfBudget_ = false;
  SolveResult result_;
};

}  // namespace

SolveResult Solve(const Grid& grid, const SolveOptions& options) { return Search(grid, options).Run(); }

}  // namespace RoadFill::Puzzle
