#include "minigames/GetOut/Check.h"

#include <sstream>

#include "core/level/Tutorial.h"
#include "core/leveldata/LevelData.h"
#include "core/levelcheck/LevelCheck.h"
#include "minigames/GetOut/puzzle/Board.h"
#include "minigames/GetOut/puzzle/GenerateCommand.h"
#include "minigames/GetOut/puzzle/Solver.h"
#include "platform/engine/Resources.h"

namespace GetOut {

namespace {
using Json = nlohmann::json;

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

LevelCheck::Result Check(Platform::Resources& resources, const std::string& file, const std::string& text) {
  LevelCheck::Result c;
  try {
    Puzzle::Board b = Puzzle::LoadBoardText(text, file);
    if (auto t = CheckTutorial(resources, b); !t.empty()) return {false, -1, t, {}};
    auto r = Puzzle::Solve(b);
    if (!r.solvable) return {false, -1, Puzzle::DescribeUnsolved(r), {}};
    c.moves = r.moves;
  } catch (const std::exception& e) {
    return {false, -1, e.what(), {}};
  }
  return c;
}

int Solve(const std::string& file, const std::string& text, bool json, std::ostream& out, std::ostream& err) {
  try {
    Puzzle::Board b = Puzzle::LoadBoardText(text, file);
    auto r = Puzzle::Solve(b);
    if (json) {
      Json moves = Json::array();
      for (auto& m : r.solution)
        moves.push_back({{"car", m.carIndex}, {"from", {m.fromX, m.fromY}}, {"to", {m.toX, m.toY}}});
      Json j{{"solvable", r.solvable}, {"moves", r.moves}, {"solution", moves}, {"positionsVisited", r.positionsVisited}};
      if (r.gaveUp) j["gaveUp"] = true;
      out << j.dump() << "\n";
    } else if (r.solvable) {
      out << "solvable in " << r.moves << " moves\n";
      for (auto& m : r.solution)
        out << "  car " << m.carIndex << ": (" << m.fromX << "," << m.fromY << ") -> (" << m.toX << "," << m.toY << ")\n";
    } else if (r.gaveUp) {
      out << "gave up after " << r.positionsVisited << " positions\n";
    } else {
      out << "not solvable\n";
    }
    if (r.gaveUp) return 3;  // neither solvable nor proved unsolvable
  } catch (const std::exception& e) {
    err << "minicars levels solve: " << e.what() << "\n";
    return 2;
  }
  return 0;
}
}  // namespace

void RegisterLevelTools() {
  LevelCheck::Game game{{"GetOut"}, {}, Solve, Puzzle::RunGenerateCommand};
  game.checkLevel = Check;
  LevelCheck::Games()["GetOut"] = game;
}

}  // namespace GetOut
