/*
 * Connects the road puzzle to the shared level tools. A board read from text has its tutorial
 * lines checked first and is then searched by the solver, and the result becomes either a graded
 * verdict with facts about the board or a list of taps to play. Both routes pass the solver's
 * result through Searched, so they report the same search. RegisterLevelTools hands these
 * functions over as one bundle.
 */
#include "minigames/RoadBuild/Check.h"

#include "core/level/Tutorial.h"
#include "core/levelcheck/Puzzle.h"
#include "core/leveldata/LevelData.h"
#include "minigames/RoadBuild/puzzle/Board.h"
#include "minigames/RoadBuild/puzzle/GenerateCommand.h"
#include "minigames/RoadBuild/puzzle/Solver.h"
#include "platform/engine/Resources.h"

namespace RoadBuild {

namespace {

// Wait lines of a RoadBuild tutorial must name a road block of the board.
std::string CheckTutorial(Platform::Resources& resources, const Puzzle::Board& board) {
  return Base::CheckTutorialWaits(
      resources, board.tutorial,
      [&board](const std::vector<std::string>& words, const std::string& line) -> std::string {
        // An empty string means no complaint, so waits for anything but a block pass here
        // unjudged.
        if (words.size() < 2 || words[1] != "Block") return "";
        int x = -1, y = -1, dir = -1;
        bool ok = words.size() >= 5 && Base::ParseInt(words[2], x) && Base::ParseInt(words[3], y) &&
                  Base::ParseInt(words[4], dir) && dir >= 0 && dir <= 3;
        bool road = false;
        // FindKind is dereferenced unchecked, so every block name on the board must be a known
        // kind.
        for (const Puzzle::Block& k : board.blocks)
          if (k.x == x && k.y == y) road = Puzzle::FindKind(k.name)->type == Puzzle::BlockType::ROAD;
        return ok && road ? "" : "'" + line + "' does not wait for a road block of this board";
      });
}

LevelCheck::Search Searched(const Puzzle::SolveResult& r) {
  return {r.solvable, r.budgetExceeded, r.moves, r.positionsVisited};
}

LevelCheck::Solution SolveBoard(const Puzzle::Board& board) {
  const Puzzle::SolveResult r = Puzzle::Solve(board);
  LevelCheck::Solution s = LevelCheck::Answer(Searched(r), r.solution, [](const Puzzle::Tap& t) {
    return std::pair{nlohmann::json{t.x, t.y}, "tap block (" + std::to_string(t.x) + "," + std::to_string(t.y) + ")"};
  });
  // Tells a search that ran out of budget from one that proved the board has no solution.
  s.facts["budgetExceeded"] = r.budgetExceeded;
  return s;
}

// A board is graded by the fewest taps that solve it.
LevelCheck::Verdict Judge(Platform::Resources& resources, const Puzzle::Board& b) {
  // The tutorial is checked first, so a bad wait line is reported without paying for a search.
  if (std::string problem = CheckTutorial(resources, b); !problem.empty()) return {problem};
  const Puzzle::SolveResult r = Puzzle::Solve(b);
  LevelCheck::Verdict v =
      LevelCheck::Solved(Searched(r), "no turns of the blocks bring every sink its colour", "solver");
  if (!v.problem.empty()) return v;
  int sources = 0, roads = 0;
  for (const Puzzle::Block& k : b.blocks) {
    auto type = Puzzle::FindKind(k.name)->type;
    // Each comparison adds 0 or 1, so "colors" is the number of source blocks.
    sources += type == Puzzle::BlockType::SOURCE;
    roads += type == Puzzle::BlockType::ROAD;
  }
  v.details = {{"width", b.width},    {"height", b.height},          {"colors", sources},
               {"roadBlocks", roads}, {"cars", Puzzle::CarCount(b)}, {"positionsVisited", r.positionsVisited}};
  return v;
}
}  // namespace

void RegisterLevelTools() {
  const LevelCheck::Puzzle<Puzzle::Board> p{"RoadBuild", {"fewest taps", 0}, Puzzle::LoadBoardText,
                                            Judge,       SolveBoard,         Puzzle::MakeGenerator()};
  LevelCheck::Register(p);
}

}  // namespace RoadBuild
