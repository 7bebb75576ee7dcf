#include "minigames/ParkingJam/Check.h"

#include "core/levelcheck/LevelCheck.h"
#include "minigames/ParkingJam/puzzle/Generator.h"
#include "minigames/ParkingJam/puzzle/LevelSet.h"
#include "minigames/ParkingJam/puzzle/Lot.h"
#include "minigames/ParkingJam/puzzle/Solver.h"

namespace ParkingJam {

namespace {
using Json = nlohmann::json;

LevelCheck::Result Check(Platform::Resources&, const std::string& file, const std::string& text) {
  try {
    const Puzzle::Lot lot = Puzzle::LoadLotText(text, file);
    const Puzzle::SolveResult r = Puzzle::Solve(lot);
    if (r.gaveUp)
      return {false, -1, "the search gave up after " + std::to_string(r.positionsVisited) + " positions", {}};
    if (!r.solvable) return {false, -1, "the lot cannot be emptied", {}};
    int obstacles = 0, freeAtStart = 0;
    const int rounds = Puzzle::Rounds(lot, &freeAtStart);
    for (const Puzzle::Piece& p : lot.pieces) obstacles += p.kind == Puzzle::Kind::Obstacle ? 1 : 0;
    return {true, r.moves, "",
            Json{{"size", std::to_string(lot.width) + "x" + std::to_string(lot.height)},
                 {"cars", lot.Cars().size()},
                 {"extraSwipes", r.moves - static_cast<int>(lot.Cars().size())},
                 {"obstacles", obstacles},
                 {"rounds", rounds},
                 {"freeAtStart", freeAtStart},
                 {"positionsVisited", r.positionsVisited}}};
  } catch (const std::exception& e) {
    return {false, -1, e.what(), {}};
  }
}

int Solve(const std::string& file, const std::string& text, bool json, std::ostream& out, std::ostream& err) {
  try {
    const Puzzle::Lot lot = Puzzle::LoadLotText(text, file);
    const Puzzle::SolveResult r = Puzzle::Solve(lot);
    if (json) {
      Json swipes = Json::array();
      for (const Puzzle::Swipe& s : r.solution)
        swipes.push_back({{"car", s.car}, {"direction", s.forward ? "forward" : "backward"}});
      out << Json{{"solvable", r.solvable}, {"moves", r.moves}, {"solution", swipes},
                  {"positionsVisited", r.positionsVisited}, {"gaveUp", r.gaveUp}}
                 .dump()
          << "\n";
    } else if (r.solvable) {
      out << "solvable in " << r.moves << " swipes\n";
      for (const Puzzle::Swipe& s : r.solution) out << "  car " << s.car << ' ' << (s.forward ? "forward" : "backward") << '\n';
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
  LevelCheck::Game game{{"ParkingJam"}, {}, Solve, Puzzle::RunGenerateCommand};
  game.checkLevel = Check;
  LevelCheck::Games()["ParkingJam"] = game;
}

}  // namespace ParkingJam
