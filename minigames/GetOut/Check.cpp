#include "minigames/GetOut/Check.h"

#include <sstream>

#include "core/level/Tutorial.h"
#include "core/leveldata/LevelData.h"
#include "core/levelcheck/Puzzle.h"
#include "minigames/GetOut/puzzle/Board.h"
#include "minigames/GetOut/puzzle/GenerateCommand.h"
#include "minigames/GetOut/puzzle/Solver.h"
#include "platform/engine/Resources.h"

namespace GetOut {

namespace {
// Wait lines of a GetOut tutorial must name a car of the board.
std::string CheckTutorial(Platform::Resources& resources, const Puzzle::Board& board) {
  if (board.tutorial == "none") return "";
  auto script = resources.LoadText("Tutorials/" + board.tutorial);
  if (!script) return "token 0 '" + board.tutorial + "': no tutorial script Tutorials/" + board.tutorial;
  std::istringstream in(script->text);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    auto words = Base::Tutorial::SplitWords(line);
    if (words.size() >= 5 && words[0] == "Wait" && words[1] == "Car") {
      int id = -1;
      if (!Base::ParseInt(words[2], id) || id < 0 || id >= static_cast<int>(board.cars.size()))
        return "Tutorials/" + board.tutorial + " line " + std::to_string(n) + ": car " + words[2] +
               " is not a car of this board (it has " + std::to_string(board.cars.size()) + ")";
    }
  }
  return "";
}

LevelCheck::Solution SolveBoard(const Puzzle::Board& board) {
  const Puzzle::SolveResult r = Puzzle::Solve(board);
  LevelCheck::Solution s;
  s.solvable = r.solvable;
  s.gaveUp = r.gaveUp;
  s.moves = r.moves;
  for (const Puzzle::Move& m : r.solution) {
    s.steps.push_back({{"car", m.carIndex}, {"from", {m.fromX, m.fromY}}, {"to", {m.toX, m.toY}}});
    s.stepsText += "  car " + std::to_string(m.carIndex) + ": (" + std::to_string(m.fromX) + "," +
                   std::to_string(m.fromY) + ") -> (" + std::to_string(m.toX) + "," + std::to_string(m.toY) + ")\n";
  }
  s.facts = {{"positionsVisited", r.positionsVisited}};
  s.unsolvedText = r.gaveUp ? "gave up after " + std::to_string(r.positionsVisited) + " positions" : "not solvable";
  return s;
}

LevelCheck::Verdict Judge(Platform::Resources& resources, const Puzzle::Board& board) {
  LevelCheck::Verdict v;
  v.problem = CheckTutorial(resources, board);
  if (!v.problem.empty()) return v;
  const Puzzle::SolveResult r = Puzzle::Solve(board);
  if (!r.solvable) v.problem = Puzzle::DescribeUnsolved(r);
  v.moves = r.moves;
  v.measure = r.moves;
  return v;
}
}  // namespace

void RegisterLevelTools() {
  LevelCheck::Puzzle<Puzzle::Board> p;
  p.game = "GetOut";
  p.grading = {"minimum moves", 0};
  p.load = [](std::string_view text, const std::string& file) { return Puzzle::LoadBoardText(text, file); };
  p.judge = Judge;
  p.solve = SolveBoard;
  p.generator = Puzzle::MakeGenerator();
  LevelCheck::Register(p);
}

}  // namespace GetOut
