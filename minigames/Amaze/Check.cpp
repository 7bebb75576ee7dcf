/*
 * Plugs the maze puzzle into the shared level tools. Registration hands over one bundle: a loader
 * that also validates, the grader, the solver adapter and the generator. Grading and solving each
 * run their own search and turn its result into the tools' search record through one helper.
 */
#include "minigames/Amaze/Check.h"

#include "core/levelcheck/Puzzle.h"
#include "minigames/Amaze/puzzle/LevelSet.h"
#include "minigames/Amaze/puzzle/Solver.h"

namespace Amaze {

namespace {

LevelCheck::Search Searched(const Puzzle::SolveResult& r) {
  return {r.solvable, r.gaveUp, r.moves, r.positionsVisited};
}

LevelCheck::Solution SolveMaze(const Puzzle::Maze& maze) {
  const Puzzle::SolveResult r = Puzzle::Solve(maze);
  return LevelCheck::Answer(Searched(r), r.solution, [](int d) {
    return std::pair{nlohmann::json(Puzzle::DirectionName(d)), std::string(Puzzle::DirectionName(d))};
  });
}

// A maze is graded by the fewest swipes that paint it.
LevelCheck::Verdict Judge(Platform::Resources&, const Puzzle::Maze& m) {
  const Puzzle::SolveResult r = Puzzle::Solve(m);
  LevelCheck::Verdict v = LevelCheck::Solved(Searched(r), "no sequence of swipes paints the whole floor");
  // A verdict that already carries a problem goes back as it is, without the details below.
  if (!v.problem.empty()) return v;
  v.details = {{"width", m.width},
               {"height", m.height},
               {"floorCells", m.FloorCount()},
               {"positionsVisited", r.positionsVisited}};
  return v;
}

}  // namespace

void RegisterLevelTools() {
  const LevelCheck::Puzzle<Puzzle::Maze> p{"Amaze",   {"fewest swipes", 0},   Puzzle::LoadMazeText, Judge,
                                           SolveMaze, Puzzle::MakeGenerator()};
  LevelCheck::Register(p);
}

}  // namespace Amaze
