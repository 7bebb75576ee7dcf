/*
 * Ties the ParkingJam solver to the shared level tools. Judge and SolveLot each take a loaded lot,
 * run Puzzle::Solve on it and pass the outcome through Searched; Judge adds measures of the lot,
 * SolveLot the list of swipes. RegisterLevelTools hands both over together with the text loader
 * and the generator.
 */
#include "minigames/ParkingJam/Check.h"

#include "core/levelcheck/Puzzle.h"
#include "minigames/ParkingJam/puzzle/Generator.h"
#include "minigames/ParkingJam/puzzle/LevelSet.h"
#include "minigames/ParkingJam/puzzle/Lot.h"
#include "minigames/ParkingJam/puzzle/Solver.h"

namespace ParkingJam {

namespace {
using Json = nlohmann::json;

LevelCheck::Search Searched(const Puzzle::SolveResult& r) {
  return {r.solvable, r.gaveUp, r.moves, r.positionsVisited};
}

LevelCheck::Verdict Judge(Platform::Resources&, const Puzzle::Lot& lot) {
  const Puzzle::SolveResult r = Puzzle::Solve(lot);
  LevelCheck::Verdict v = LevelCheck::Solved(Searched(r), "the lot cannot be emptied");
  // A lot with a problem goes back without details, so the figures below describe lots that
  // passed.
  if (!v.problem.empty()) return v;
  const int cars = static_cast<int>(lot.Cars().size());
  int obstacles = 0, freeAtStart = 0;
  const int rounds = Puzzle::Rounds(lot, &freeAtStart);
  for (const Puzzle::Piece& p : lot.pieces) obstacles += p.kind == Puzzle::Kind::Obstacle ? 1 : 0;
  // Extra swipes are those beyond one per car: 12 cars emptied in 14 swipes give 2.
  v.details = Json{{"size", std::to_string(lot.width) + "x" + std::to_string(lot.height)},
                   {"cars", cars},
                   {"extraSwipes", r.moves - cars},
                   {"obstacles", obstacles},
                   {"rounds", rounds},
                   {"freeAtStart", freeAtStart},
                   {"positionsVisited", r.positionsVisited}};
  return v;
}

LevelCheck::Solution SolveLot(const Puzzle::Lot& lot) {
  const Puzzle::SolveResult r = Puzzle::Solve(lot);
  // Turns a swipe into a JSON entry and a readable line, such as car 3 forward.
  LevelCheck::Solution s = LevelCheck::Answer(Searched(r), r.solution, [](const Puzzle::Swipe& swipe) {
    const char* way = swipe.forward ? "forward" : "backward";
    return std::pair{Json{{"car", swipe.car}, {"direction", way}}, "car " + std::to_string(swipe.car) + ' ' + way};
  });
  s.facts["gaveUp"] = r.gaveUp;
  return s;
}
}  // namespace

void RegisterLevelTools() {
  const LevelCheck::Puzzle<Puzzle::Lot> p{"ParkingJam", {"minimum swipes", 0},  Puzzle::LoadLotText, Judge,
                                          SolveLot,     Puzzle::MakeGenerator()};
  LevelCheck::Register(p);
}

}  // namespace ParkingJam
