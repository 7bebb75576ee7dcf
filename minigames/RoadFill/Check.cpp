/*
 * Connects RoadFill's boards to the shared level tools. Registration hands over the parser, the
 * judge, the solution writer and the generator; the judge and the solution writer each run the
 * solver on the grid themselves, one to grade the board, the other to report the road cell by
 * cell.
 */
#include "minigames/RoadFill/Check.h"

#include "core/levelcheck/Puzzle.h"
#include "minigames/RoadFill/puzzle/GenerateCommand.h"
#include "minigames/RoadFill/puzzle/Grid.h"
#include "minigames/RoadFill/puzzle/Solver.h"

namespace RoadFill {

namespace {

LevelCheck::Solution SolveGrid(const Puzzle::Grid& grid) {
  const Puzzle::SolveResult r = Puzzle::Solve(grid);
  // The second flag means the search gave up undecided. A road found by an unfinished search still
  // counts as solved.
  const LevelCheck::Search search{r.solvable, !r.complete && !r.solvable, r.moves,
                                  static_cast<std::uint64_t>(r.positionsVisited)};
  LevelCheck::Solution s = LevelCheck::Answer(search, r.solution, [](const Puzzle::Cell& c) {
    return std::pair{nlohmann::json{c.x, c.y}, "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")"};
  });
  s.facts["unique"] = r.unique;
  s.facts["complete"] = r.complete;
  return s;
}

// A board is graded by the positions the solver visits to find its road and rule out any other.
LevelCheck::Verdict Judge(Platform::Resources&, const Puzzle::Grid& grid) {
  LevelCheck::Verdict v;
  // Checked before solving, so a board without an end cell gets its own message instead of the
  // general one about no road.
  if (!grid.Inside(grid.end)) {
    v.problem = "the board has no end cell '2'";
    return v;
  }
  const Puzzle::SolveResult r = Puzzle::Solve(grid);
  if (!r.complete && !r.solvable)
    v.problem = "the search gave up before finding a road";
  else if (!r.solvable)
    v.problem = "no road covers every road cell and ends on the end cell";
  if (!v.problem.empty()) return v;
  v.moves = r.moves;
  v.measure = static_cast<double>(r.positionsVisited);
  v.details = {{"unique", r.unique}, {"cells", grid.RoadCount()}};
  // Reached only when a road was found but the search stopped early, so the measure covers just
  // the positions visited until then.
  if (!r.complete) v.details["searchComplete"] = false;
  return v;
}

}  // namespace

void RegisterLevelTools() {
  const LevelCheck::Puzzle<Puzzle::Grid> p{"RoadFill", {"solver positions", 0}, Puzzle::ParseGridText, Judge,
                                           SolveGrid,  Puzzle::MakeGenerator()};
  LevelCheck::Register(p);
}

}  // namespace RoadFill
