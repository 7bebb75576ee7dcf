#include "minigames/RoadFill/Check.h"

#include "core/levelcheck/LevelCheck.h"
#include "minigames/RoadFill/puzzle/GenerateCommand.h"
#include "minigames/RoadFill/puzzle/Grid.h"
#include "minigames/RoadFill/puzzle/Solver.h"

namespace RoadFill {

namespace {
using Json = nlohmann::json;

Json Cells(const std::vector<Puzzle::Cell>& road) {
  Json cells = Json::array();
  for (const Puzzle::Cell& c : road) cells.push_back({c.x, c.y});
  return cells;
}

LevelCheck::Result Check(Platform::Resources&, const std::string& file, const std::string& text) {
  LevelCheck::Result c;
  try {
    Puzzle::Grid g = Puzzle::ParseGridText(text, file);
    if (!g.Inside(g.end)) return {false, -1, "the board has no end cell '2'", {}};
    auto r = Puzzle::Solve(g);
    if (!r.complete && !r.solvable) return {false, -1, "the search gave up before finding a road", {}};
    if (!r.solvable) return {false, -1, "no road covers every road cell and ends on the end cell", {}};
    c.moves = r.moves;
    c.details = {{"unique", r.unique}, {"cells", g.RoadCount()}, {"positionsVisited", r.positionsVisited}};
    if (!r.complete) c.details["searchComplete"] = false;
  } catch (const std::exception& e) {
    return {false, -1, e.what(), {}};
  }
  return c;
}

int Solve(const std::string& file, const std::string& text, bool json, std::ostream& out, std::ostream& err) {
  Puzzle::Grid g;
  try {
    g = Puzzle::ParseGridText(text, file);
  } catch (const std::exception& e) {
    err << "minicars levels solve: " << e.what() << "\n";
    return 2;
  }
  auto r = Puzzle::Solve(g);
  if (json) {
    out << Json{{"solvable", r.solvable}, {"moves", r.moves},         {"solution", Cells(r.solution)},
                {"unique", r.unique},     {"complete", r.complete},   {"positionsVisited", r.positionsVisited}}
               .dump()
        << "\n";
  } else if (r.solvable) {
    out << "solvable in " << r.moves << " moves" << (r.unique ? " (the only road)" : "") << "\n  road:";
    for (const Puzzle::Cell& c : r.solution) out << " (" << c.x << "," << c.y << ")";
    out << "\n";
  } else {
    out << (r.complete ? "not solvable\n" : "not solved: the search gave up\n");
  }
  return 0;
}
}  // namespace

void RegisterLevelTools() {
  LevelCheck::Game game{{"RoadFill"}, {}, Solve, Puzzle::RunGenerateCommand};
  game.checkLevel = Check;
  LevelCheck::Games()["RoadFill"] = game;
}

}  // namespace RoadFill
