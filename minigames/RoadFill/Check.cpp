#include "minigames/RoadFill/Check.h"

#include "core/levelcheck/Puzzle.h"
#include "minigames/RoadFill/puzzle/GenerateCommand.h"
#include "minigames/RoadFill/puzzle/Grid.h"
#include "minigames/RoadFill/puzzle/Solver.h"

namespace RoadFill {

namespace {

LevelCheck::Solution SolveGrid(const Puzzle::Grid& grid) {
  const Puzzle::SolveResult r = Puzzle::Solve(grid);
  LevelCheck::Solution s;
  s.solvable = r.solvable;
  s.gaveUp = !r.complete && !r.solvable;
  s.moves = r.moves;
  for (const Puzzle::Cell& c : r.solution) {
    s.steps.push_back({c.x, c.y});
    s.stepsText += "  (" + std::to_string(c.x) + "," + std::to_string(c.y) + ")\n";
  }
  s.facts = {{"unique", r.unique}, {"complete", r.complete}, {"positionsVisited", r.positionsVisited}};
  s.unsolvedText = s.gaveUp ? "gave up after " + std::to_string(r.positionsVisited) + " positions" : "not solvable";
  return s;
}

// A board is graded by the positions the solver visits to find its road and rule out any other.
LevelCheck::Verdict Judge(Platform::Resources&, const Puzzle::Grid& grid) {
  LevelCheck::Verdict v;
  if (!grid.Inside(grid.end)) {
    v.problem = "the board has no end cell '2'";
    return v;
  }
  const Puzzle::SolveResult r = Puzzle::Solve(grid);
  if (!r.complete && !r.solvable) v.problem = "the search gave up before finding a road";
  else if (!r.solvable) v.problem = "no road covers every road cell and ends on the end cell";
  if (!v.problem.empty()) return v;
  v.moves = r.moves;
  v.measure = static_cast<double>(r.positionsVisited);
  v.details = {{"unique", r.unique}, {"cells", grid.RoadCount()}};
  if (!r.complete) v.details["searchComplete"] = false;
  return v;
}

}  // namespace

void RegisterLevelTools() {
  LevelCheck::Puzzle<Puzzle::Grid> p;
  p.game = "RoadFill";
  p.grading = {"solver positions", 0};
  p.load = [](std::string_view text, const std::string& file) { return Puzzle::ParseGridText(text, file); };
  p.judge = Judge;
  p.solve = SolveGrid;
  p.generator = Puzzle::MakeGenerator();
  LevelCheck::Register(p);
  // The shipped set is checked as a whole before the kit writes it.
  LevelCheck::Games()["RoadFill"].generate = Puzzle::RunGenerateCommand;
}

}  // namespace RoadFill
