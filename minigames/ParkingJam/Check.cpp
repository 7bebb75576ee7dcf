#include "minigames/ParkingJam/Check.h"

#include "core/levelcheck/Puzzle.h"
#include "minigames/ParkingJam/puzzle/Generator.h"
#include "minigames/ParkingJam/puzzle/LevelSet.h"
#include "minigames/ParkingJam/puzzle/Lot.h"
#include "minigames/ParkingJam/puzzle/Solver.h"

namespace ParkingJam {

namespace {
using Json = nlohmann::json;

LevelCheck::Verdict Judge(Platform::Resources&, const Puzzle::Lot& lot) {
  LevelCheck::Verdict v;
  const Puzzle::SolveResult r = Puzzle::Solve(lot);
  if (r.gaveUp) {
    v.problem = "the search gave up after " + std::to_string(r.positionsVisited) + " positions";
    return v;
  }
  if (!r.solvable) {
    v.problem = "the lot cannot be emptied";
    return v;
  }
  const int cars = static_cast<int>(lot.Cars().size());
  int obstacles = 0, freeAtStart = 0;
  const int rounds = Puzzle::Rounds(lot, &freeAtStart);
  for (const Puzzle::Piece& p : lot.pieces) obstacles += p.kind == Puzzle::Kind::Obstacle ? 1 : 0;
  v.moves = r.moves;
  v.measure = r.moves;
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
  LevelCheck::Solution s;
  s.solvable = r.solvable;
  s.gaveUp = r.gaveUp;
  s.moves = r.moves;
  for (const Puzzle::Swipe& swipe : r.solution) {
    const char* way = swipe.forward ? "forward" : "backward";
    s.steps.push_back({{"car", swipe.car}, {"direction", way}});
    s.stepsText += "  car " + std::to_string(swipe.car) + ' ' + way + '\n';
  }
  s.facts = {{"positionsVisited", r.positionsVisited}, {"gaveUp", r.gaveUp}};
  s.unsolvedText = r.gaveUp ? "gave up after " + std::to_string(r.positionsVisited) + " positions" : "not solvable";
  return s;
}
}  // namespace

void RegisterLevelTools() {
  LevelCheck::Puzzle<Puzzle::Lot> p;
  p.game = "ParkingJam";
  p.grading = {"minimum swipes", 0};
  p.load = [](std::string_view text, const std::string& file) { return Puzzle::LoadLotText(text, file); };
  p.judge = Judge;
  p.solve = SolveLot;
  p.generator = Puzzle::MakeGenerator();
  LevelCheck::Register(p);
}

}  // namespace ParkingJam
