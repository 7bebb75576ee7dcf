#include "minigames/RoadBuild/Check.h"

#include <sstream>

#include "core/level/Tutorial.h"
#include "core/leveldata/LevelData.h"
#include "core/levelcheck/Puzzle.h"
#include "minigames/RoadBuild/puzzle/Board.h"
#include "minigames/RoadBuild/puzzle/GenerateCommand.h"
#include "minigames/RoadBuild/puzzle/Solver.h"
#include "platform/engine/Resources.h"

namespace RoadBuild {

namespace {

// Wait lines of a RoadBuild tutorial must name a road block of the board.
std::string CheckTutorial(Platform::Resources& resources, const Puzzle::Board& board) {
  if (board.tutorial == "none") return "";
  auto script = resources.LoadText("Tutorials/" + board.tutorial);
  if (!script) return "token 0 '" + board.tutorial + "': no tutorial script Tutorials/" + board.tutorial;
  std::istringstream in(script->text);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    auto words = Base::Tutorial::SplitWords(line);
    if (words.size() >= 2 && words[0] == "Wait" && words[1] == "Block") {
      int x = -1, y = -1, dir = -1;
      bool ok = words.size() >= 5 && Base::ParseInt(words[2], x) && Base::ParseInt(words[3], y) &&
                Base::ParseInt(words[4], dir) && dir >= 0 && dir <= 3;
      bool road = false;
      for (const Puzzle::Block& k : board.blocks)
        if (k.x == x && k.y == y) road = Puzzle::FindKind(k.name)->type == Puzzle::BlockType::ROAD;
      if (!ok || !road)
        return "Tutorials/" + board.tutorial + " line " + std::to_string(n) + ": '" + line +
               "' does not wait for a road block of this board";
    }
  }
  return "";
}

LevelCheck::Solution SolveBoard(const Puzzle::Board& board) {
  const Puzzle::SolveResult r = Puzzle::Solve(board);
  LevelCheck::Solution s;
  s.solvable = r.solvable;
  s.gaveUp = r.budgetExceeded;
  s.moves = r.moves;
  for (const Puzzle::Tap& t : r.solution) {
    s.steps.push_back({t.x, t.y});
    s.stepsText += "  tap block (" + std::to_string(t.x) + "," + std::to_string(t.y) + ")\n";
  }
  s.facts = {{"positionsVisited", r.positionsVisited}, {"budgetExceeded", r.budgetExceeded}};
  s.unsolvedText = r.budgetExceeded ? "gave up after " + std::to_string(r.positionsVisited) + " positions" : "not solvable";
  return s;
}

// A board is graded by the fewest taps that solve it.
LevelCheck::Verdict Judge(Platform::Resources& resources, const Puzzle::Board& b) {
  LevelCheck::Verdict v;
  v.problem = CheckTutorial(resources, b);
  if (!v.problem.empty()) return v;
  const Puzzle::SolveResult r = Puzzle::Solve(b);
  if (r.budgetExceeded) v.problem = "the solver gave up after " + std::to_string(r.positionsVisited) + " positions";
  else if (!r.solvable) v.problem = "no turns of the blocks bring every sink its colour";
  if (!v.problem.empty()) return v;
  v.moves = r.moves;
  v.measure = r.moves;
  int sources = 0, roads = 0;
  for (const Puzzle::Block& k : b.blocks) {
    auto type = Puzzle::FindKind(k.name)->type;
    sources += type == Puzzle::BlockType::SOURCE;
    roads += type == Puzzle::BlockType::ROAD;
  }
  v.details = {{"width", b.width}, {"height", b.height}, {"colors", sources}, {"roadBlocks", roads},
               {"cars", Puzzle::CarCount(b)}, {"positionsVisited", r.positionsVisited}};
  return v;
}
}  // namespace

void RegisterLevelTools() {
  LevelCheck::Puzzle<Puzzle::Board> p;
  p.game = "RoadBuild";
  p.grading = {"fewest taps", 0};
  p.load = [](std::string_view text, const std::string& file) { return Puzzle::LoadBoardText(text, file); };
  p.judge = Judge;
  p.solve = SolveBoard;
  p.generator = Puzzle::MakeGenerator();
  LevelCheck::Register(p);
  // The shipped set's tutorial scripts are written after the kit writes the levels.
  LevelCheck::Games()["RoadBuild"].generate = Puzzle::RunGenerateCommand;
}

}  // namespace RoadBuild
