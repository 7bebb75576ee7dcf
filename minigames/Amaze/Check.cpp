#include "minigames/Amaze/Check.h"

#include "core/levelcheck/Puzzle.h"
#include "minigames/Amaze/puzzle/LevelSet.h"
#include "minigames/Amaze/puzzle/Solver.h"

namespace Amaze {

namespace {

LevelCheck::Solution SolveMaze(const Puzzle::Maze& maze) {
  const Puzzle::SolveResult r = Puzzle::Solve(maze);
  LevelCheck::Solution s;
  s.solvable = r.solvable;
  s.gaveUp = r.gaveUp;
  s.moves = r.moves;
  for (int d : r.solution) {
    s.steps.push_back(Puzzle::DirectionName(d));
    s.stepsText += std::string("  ") + Puzzle::DirectionName(d) + "\n";
  }
  s.facts = {{"positionsVisited", r.positionsVisited}};
  s.unsolvedText = r.gaveUp ? "gave up after " + std::to_string(r.positionsVisited) + " positions" : "not solvable";
  return s;
}

// A maze is graded by the fewest swipes that paint it.
LevelCheck::Verdict Judge(Platform::Resources&, const Puzzle::Maze& m) {
  LevelCheck::Verdict v;
  const Puzzle::SolveResult r = Puzzle::Solve(m);
  if (r.gaveUp) v.problem = "the search gave up after " + std::to_string(r.positionsVisited) + " positions";
  else if (!r.solvable) v.problem = "no sequence of swipes paints the whole floor";
  if (!v.problem.empty()) return v;
  v.moves = r.moves;
  v.measure = r.moves;
  v.details = {{"width", m.width}, {"height", m.height}, {"floorCells", m.FloorCount()},
               {"positionsVisited", r.positionsVisited}};
  return v;
}

}  // namespace

void RegisterLevelTools() {
  LevelCheck::Puzzle<Puzzle::Maze> p;
  p.game = "Amaze";
  p.grading = {"fewest swipes", 0};
  p.load = [](std::string_view text, const std::string& file) { return Puzzle::LoadMazeText(text, file); };
  p.judge = Judge;
  p.solve = SolveMaze;
  p.generator = Puzzle::MakeGenerator();
  LevelCheck::Register(p);
}

}  // namespace Amaze
