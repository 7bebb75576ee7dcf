#include "minigames/Amaze/Check.h"

#include "core/levelcheck/LevelCheck.h"
#include "minigames/Amaze/puzzle/LevelSet.h"
#include "minigames/Amaze/puzzle/Solver.h"

namespace Amaze {

namespace {
using Json = nlohmann::json;

LevelCheck::Result Check(Platform::Resources&, const std::string& file, const std::string& text) {
  try {
    const Puzzle::Maze m = Puzzle::LoadMazeText(text, file);
    const Puzzle::SolveResult r = Puzzle::Solve(m);
    if (r.gaveUp)
      return {false, -1, "the search gave up after " + std::to_string(r.positionsVisited) + " positions", {}};
    if (!r.solvable) return {false, -1, "no sequence of swipes paints the whole floor", {}};
    return {true, r.moves, "",
            Json{{"width", m.width}, {"height", m.height}, {"floorCells", m.FloorCount()},
                 {"positionsVisited", r.positionsVisited}}};
  } catch (const std::exception& e) {
    return {false, -1, e.what(), {}};
  }
}

int Solve(const std::string& file, const std::string& text, bool json, std::ostream& out, std::ostream& err) {
  try {
    const Puzzle::Maze m = Puzzle::LoadMazeText(text, file);
    const Puzzle::SolveResult r = Puzzle::Solve(m);
    Json swipes = Json::array();
    for (int d : r.solution) swipes.push_back(Puzzle::DirectionName(d));
    if (json) {
      out << Json{{"solvable", r.solvable}, {"moves", r.moves}, {"solution", swipes},
                  {"positionsVisited", r.positionsVisited}, {"gaveUp", r.gaveUp}}
                 .dump()
          << "\n";
    } else if (r.solvable) {
      out << "solvable in " << r.moves << " swipes:";
      for (auto& s : swipes) out << ' ' << s.get<std::string>();
      out << "\n";
    } else {
      out << (r.gaveUp ? "unknown: the search gave up after " + std::to_string(r.positionsVisited) + " positions\n"
                       : std::string("not solvable\n"));
    }
  } catch (const std::exception& e) {
    err << "minicars levels solve: " << e.what() << "\n";
    return 2;
  }
  return 0;
}
}  // namespace

void RegisterLevelTools() {
  LevelCheck::Game game{{"Amaze"}, {}, Solve, Puzzle::RunGenerateCommand};
  game.checkLevel = Check;
  LevelCheck::Games()["Amaze"] = game;
}

}  // namespace Amaze
