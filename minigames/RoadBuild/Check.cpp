#include "minigames/RoadBuild/Check.h"

#include <sstream>

#include "core/level/Tutorial.h"
#include "core/leveldata/LevelData.h"
#include "core/levelcheck/LevelCheck.h"
#include "minigames/RoadBuild/puzzle/Board.h"
#include "minigames/RoadBuild/puzzle/GenerateCommand.h"
#include "minigames/RoadBuild/puzzle/Solver.h"
#include "platform/engine/Resources.h"

namespace RoadBuild {

namespace {
using Json = nlohmann::json;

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

LevelCheck::Result Check(Platform::Resources& resources, const std::string& file, const std::string& text) {
  LevelCheck::Result c;
  try {
    Puzzle::Board b = Puzzle::LoadBoardText(text, file);
    if (auto t = CheckTutorial(resources, b); !t.empty()) return {false, -1, t, {}};
    auto r = Puzzle::Solve(b);
    if (r.budgetExceeded) return {false, -1, "the solver gave up after " + std::to_string(r.positionsVisited) + " positions", {}};
    if (!r.solvable) return {false, -1, "no turns of the blocks bring every sink its colour", {}};
    c.moves = r.moves;
    int sources = 0, roads = 0;
    for (const Puzzle::Block& k : b.blocks) {
      auto type = Puzzle::FindKind(k.name)->type;
      sources += type == Puzzle::BlockType::SOURCE;
      roads += type == Puzzle::BlockType::ROAD;
    }
    c.details = {{"width", b.width}, {"height", b.height}, {"colors", sources}, {"roadBlocks", roads},
                 {"cars", Puzzle::CarCount(b)}, {"positionsVisited", r.positionsVisited}};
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
      Json taps = Json::array();
      for (const Puzzle::Tap& t : r.solution) taps.push_back({t.x, t.y});
      out << Json{{"solvable", r.solvable}, {"moves", r.moves}, {"solution", taps},
                  {"positionsVisited", r.positionsVisited}, {"budgetExceeded", r.budgetExceeded}}
                 .dump()
          << "\n";
    } else if (r.solvable) {
      out << "solvable in " << r.moves << " taps\n";
      for (const Puzzle::Tap& t : r.solution) out << "  tap block (" << t.x << "," << t.y << ")\n";
    } else if (r.budgetExceeded) {
      out << "undecided: the solver gave up after " << r.positionsVisited << " positions\n";
    } else {
      out << "not solvable\n";
    }
  } catch (const std::exception& e) {
    err << "minicars levels solve: " << e.what() << "\n";
    return 2;
  }
  return 0;
}
}  // namespace

void RegisterLevelTools() {
  LevelCheck::Game game{{"RoadBuild"}, {}, Solve, Puzzle::RunGenerateCommand};
  game.checkLevel = Check;
  LevelCheck::Games()["RoadBuild"] = game;
}

}  // namespace RoadBuild
