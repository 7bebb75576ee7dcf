#include "app/LevelsTool.h"

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Options.h"
#include "core/application/LevelCollection.h"
#include "core/leveldata/LevelData.h"
#include "core/level/Tutorial.h"
#include "minigames/GetOut/puzzle/Board.h"
#include "minigames/GetOut/puzzle/GenerateCommand.h"
#include "minigames/GetOut/puzzle/Solver.h"
#include "platform/storage/Files.h"

namespace App {

namespace {
using Json = nlohmann::json;
namespace Puzzle = GetOut::Puzzle;

struct Checked {
  bool ok = true;
  int moves = -1;
  std::string error;
};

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

Checked CheckGetOut(Platform::Resources& resources, const std::string& text) {
  Checked c;
  try {
    Puzzle::Board b = Puzzle::ParseBoardText(text);
    auto problems = Puzzle::Validate(b);
    if (!problems.empty()) return {false, -1, Puzzle::DescribeProblems(problems)};
    if (auto t = CheckTutorial(resources, b); !t.empty()) return {false, -1, t};
    auto r = Puzzle::Solve(b);
    if (!r.solvable) return {false, -1, Puzzle::DescribeUnsolved(r)};
    c.moves = r.moves;
  } catch (const std::exception& e) {
    return {false, -1, e.what()};
  }
  return c;
}

int Check(Args& a, std::ostream& out, std::ostream& err) {
  bool json = a.Flag("--json");
  std::string contentDir = a.Value("--content-dir").value_or(DefaultContentDir());
  Platform::Resources resources(contentDir);
  std::shared_ptr<LevelCollection> collection;
  try {
    collection = LoadLevelCollection(resources, "LevelCollection");
  } catch (const std::exception& e) {
    err << "minicars levels check: " << e.what() << "\n";
    return 2;
  }
  if (!collection) {
    err << "minicars levels check: no level collection at " << resources.FilePath("LevelCollection.json") << "\n";
    return 2;
  }
  int broken = 0, checked = 0;
  auto report = [&](const std::string& name, const std::string& scene, const Checked& c) {
    if (!c.ok) ++broken;
    if (json) {
      Json j{{"level", name}, {"scene", scene}, {"ok", c.ok}};
      if (c.ok) j["moves"] = c.moves;
      else j["error"] = c.error;
      out << j.dump() << "\n";
    } else if (c.ok) {
      out << name << ": ok, " << c.moves << " moves\n";
    } else {
      out << name << ": BROKEN: " << c.error << "\n";
    }
  };
  for (auto& item : collection->items) {
    if (item.scene != "GetOut") continue;  // the only mini-game with a checker so far
    ++checked;
    report(item.name, item.scene,
           item.data ? CheckGetOut(resources, item.data.asset->text) : Checked{false, -1, "the level has no data text"});
  }
  // Every name of the shipped order must be a level of the collection.
  if (auto order = resources.LoadText("LevelList")) {
    std::vector<std::string> names;
    Base::Tokenize(order->text, names);
    for (auto& n : names)
      if (!collection->GetItem(n)) report(n, "", {false, -1, order->file + ": \"" + n + "\" is not in the level collection"});
  }
  if (!json) out << checked << " levels checked, " << broken << " broken\n";
  return broken ? 1 : 0;
}

int Solve(Args& a, std::ostream& out, std::ostream& err) {
  bool json = a.Flag("--json");
  auto game = a.Value("--game");
  auto rest = a.Rest();
  if (!game || *game != "GetOut" || rest.size() != 1) {
    err << "usage: minicars levels solve --game GetOut FILE [--json]\n";
    return 2;
  }
  auto text = Platform::ReadFile(rest[0]);
  if (!text) {
    err << "minicars levels solve: cannot read " << rest[0] << "\n";
    return 2;
  }
  try {
    Puzzle::Board b = Puzzle::ParseBoardText(*text);
    auto problems = Puzzle::Validate(b);
    if (!problems.empty()) throw std::runtime_error(Puzzle::DescribeProblems(problems));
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
    if (r.gaveUp) return 3;
  } catch (const std::exception& e) {
    err << "minicars levels solve: " << rest[0] << ": " << e.what() << "\n";
    return 2;
  }
  return 0;
}
}  // namespace

int RunLevels(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty() || args[0] == "--help") {
    out << "usage: minicars levels check [--json] | solve --game GetOut FILE [--json] | generate --game GetOut ...\n";
    return args.empty() ? 2 : 0;
  }
  Args a({args.begin() + 1, args.end()});
  if (args[0] == "check") return Check(a, out, err);
  if (args[0] == "solve") return Solve(a, out, err);
  if (args[0] == "generate") {
    auto game = a.Value("--game");
    if (!game || *game != "GetOut") {
      err << "usage: minicars levels generate --game GetOut [options]\n";
      return 2;
    }
    return Puzzle::RunGenerateCommand(a.Rest(), out, err);
  }
  err << "minicars levels: unknown command " << args[0] << "\n";
  return 2;
}

}  // namespace App
