/*
 * Connects the ParkingJam puzzle code to the shared level tools. Check and Solve both parse the
 * lot text, validate it and then run the solver; Check turns the outcome into a result with
 * statistics, while Solve prints the swipes as JSON or plain text. Both catch standard exceptions,
 * so a text that fails to parse with one ends as a reported error.
 */
#include "minigames/ParkingJam/Check.h"

#include "core/levelcheck/LevelCheck.h"
#include "minigames/ParkingJam/puzzle/Generator.h"
#include "minigames/ParkingJam/puzzle/LevelSet.h"
#include "minigames/ParkingJam/puzzle/Lot.h"
#include "minigames/ParkingJam/puzzle/Solver.h"

namespace ParkingJam {

namespace {
using Json = nlohmann::json;

LevelCheck::Result Check(Platform::Resources&, const std::string& text) {
  try {
    const Puzzle::Lot lot = Puzzle::ParseLotText(text);
    if (std::string problems = Puzzle::Validate(lot); !problems.empty()) return {false, -1, problems, {}};
    const Puzzle::SolveResult r = Puzzle::Solve(lot);
    // complete tells the two failures apart: a finished search shows that no solution exists, a
    // search that gave up leaves the question open.
    if (!r.solvable) return {false, -1, r.complete ? "the lot cannot be emptied" : "the search gave up", {}};
    int obstacles = 0, freeAtStart = 0;
    // Rounds also fills freeAtStart through the pointer, so it has to run before the result below
    // is built.
    const int rounds = Puzzle::Rounds(lot, &freeAtStart);
    for (const Puzzle::Piece& p : lot.pieces) obstacles += p.kind == Puzzle::Kind::Obstacle ? 1 : 0;
    return {true, r.moves, "",
            Json{{"size", std::to_string(lot.width) + "x" + std::to_string(lot.height)},
                 {"cars", lot.Cars().size()},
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
    const Puzzle::Lot lot = Puzzle::ParseLotText(text);
    if (std::string problems = Puzzle::Validate(lot); !problems.empty()) throw std::runtime_error(problems);
    const Puzzle::SolveResult r = Puzzle::Solve(lot);
    if (json) {
      // Created as an array so that a solution without swipes prints as [] and not as null.
      Json swipes = Json::array();
      for (const Puzzle::Swipe& s : r.solution)
        swipes.push_back({{"car", s.car}, {"direction", s.forward ? "forward" : "backward"}});
      out << Json{{"solvable", r.solvable}, {"moves", r.moves}, {"solution", swipes},
                  {"positionsVisited", r.positionsVisited}}
                 .dump()
          << "\n";
    } else if (r.solvable) {
      out << "solvable in " << r.moves << " swipes\n";
      for (const Puzzle::Swipe& s : r.solution) out << "  car " << s.car << ' ' << (s.forward ? "forward" : "backward") << '\n';
    } else {
      out << "not solvable\n";
    }
  } catch (const std::exception& e) {
    err << "minicars levels solve: " << file << ": " << e.what() << "\n";
    return 2;
  }
  // An unsolvable lot also ends here with 0; the code 2 is returned when an exception was caught,
  // such as the one thrown for failed validation.
  return 0;
}
}  // namespace

void RegisterLevelTools() {
  LevelCheck::Games()["ParkingJam"] = {{"ParkingJam"}, Check, Solve, Puzzle::RunGenerateCommand};
}

}  // namespace ParkingJam
