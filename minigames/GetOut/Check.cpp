/*
 * Plugs the GetOut puzzle model into the level tools: one entry bundles the board loader, a judge,
 * a solver and a generator. The judge looks at the tutorial first and then searches for a
 * solution, while SolveBoard runs the same search and also writes out the moves. Both turn the
 * search result into the same shared record, so their counts agree.
 */
#include "minigames/GetOut/Check.h"

#include "core/level/Tutorial.h"
#include "core/levelcheck/Puzzle.h"
#include "core/leveldata/LevelData.h"
#include "minigames/GetOut/puzzle/Board.h"
#include "minigames/GetOut/puzzle/GenerateCommand.h"
#include "minigames/GetOut/puzzle/Solver.h"
#include "platform/engine/Resources.h"

namespace GetOut {

namespace {
// Wait lines of a GetOut tutorial must name a car of the board.
std::string CheckTutorial(Platform::Resources& resources, const Puzzle::Board& board) {
  const int cars = static_cast<int>(board.cars.size());
  return Base::CheckTutorialWaits(
      resources, board.tutorial, [cars](const std::vector<std::string>& words, const std::string&) -> std::string {
        int id = -1;
        // Lines of another shape pass without a complaint, so only a Car wait is judged. With 4
        // cars the ids 0 to 3 pass and 4 is reported.
        if (words.size() < 5 || words[1] != "Car") return "";
        if (Base::ParseInt(words[2], id) && id >= 0 && id < cars) return "";
        return "car " + words[2] + " is not a car of this board (it has " + std::to_string(cars) + ")";
      });
}

LevelCheck::Search Searched(const Puzzle::SolveResult& r) {
  return {r.solvable, r.gaveUp, r.moves, static_cast<std::uint64_t>(r.positionsVisited)};
}

LevelCheck::Solution SolveBoard(const Puzzle::Board& board) {
  const Puzzle::SolveResult r = Puzzle::Solve(board);
  return LevelCheck::Answer(Searched(r), r.solution, [](const Puzzle::Move& m) {
    return std::pair{nlohmann::json{{"car", m.carIndex}, {"from", {m.fromX, m.fromY}}, {"to", {m.toX, m.toY}}},
                     "car " + std::to_string(m.carIndex) + ": (" + std::to_string(m.fromX) + "," +
                         std::to_string(m.fromY) + ") -> (" + std::to_string(m.toX) + "," + std::to_string(m.toY) +
                         ")"};
  });
}

LevelCheck::Verdict Judge(Platform::Resources& resources, const Puzzle::Board& board) {
  // A tutorial problem returns here, so such a board is not searched at all.
  if (std::string problem = CheckTutorial(resources, board); !problem.empty()) return {problem};
  const Puzzle::SolveResult r = Puzzle::Solve(board);
  return LevelCheck::Solved(Searched(r), Puzzle::DescribeUnsolved(r), "solver");
}
}  // namespace

void RegisterLevelTools() {
  const LevelCheck::Puzzle<Puzzle::Board> p{"GetOut", {"minimum moves", 0}, Puzzle::LoadBoardText,
                                            Judge,    SolveBoard,           Puzzle::MakeGenerator()};
  LevelCheck::Register(p);
}

}  // namespace GetOut
