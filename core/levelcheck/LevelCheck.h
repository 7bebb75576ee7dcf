#pragma once
// What `minicars levels` knows about each mini-game: its checker for the shipped levels, and
// optionally its solver and generator commands. A mini-game registers itself once (from its
// RegisterComponents), so the tool needs no list of games of its own. A puzzle registers through
// the kit in Puzzle.h, which builds these entries from its model's reader, judge and solver.
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace Platform {
class Resources;
}

namespace LevelCheck {

// The verdict on one level's data text.
struct Result {
  bool ok = true;
  int moves = -1;             // the minimum number of moves, or -1 where the game has none
  std::string error;          // what is wrong, naming the token or line, when !ok
  nlohmann::json details;     // further facts for the report (e.g. {"unique": true}); an object or null
  double measure = NAN;       // the game's grading measure (see Grading), NaN where it has none
};

// How a game grades its levels: the shipped set must rise in this measure, level after level in
// play order. A level may fall below the highest measure before it by at most `tolerance` (a
// fraction: 0.1 lets a level sit 10 % under an earlier one); `levels check` fails a set that
// falls further.
struct Grading {
  Grading(std::string measure_ = "", double tolerance_ = 0) : measure(std::move(measure_)), tolerance(tolerance_) {}
  std::string measure;  // what the figure counts, as the report names it ("minimum moves")
  double tolerance;
};

struct Game {
  using Check =
      std::function<Result(Platform::Resources& resources, const std::string& file, const std::string& text)>;
  using Solve = std::function<int(const std::string& file, const std::string& text, bool json, std::ostream& out,
                                  std::ostream& err)>;
  using Generate = std::function<int(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)>;
  // Level scenes whose levels this checker takes ("GetOut").
  std::vector<std::string> scenes;
  // Checks one level's data text, read from `file` ("Levels/GetOut/GetOut_01", which its messages
  // name as the game's do): it parses into the game's model, fits, and can be won.
  Check check;
  // `levels solve --game NAME FILE [--json]`: prints "solvable", "moves" and "solution";
  // returns 0 for a readable board (solvable or not), 2 for a malformed text, 3 when the search
  // gave up. May be empty.
  Solve solve;
  // `levels generate --game NAME ...`: prints a new level's data text. May be empty.
  Generate generate;
  // How the shipped levels are graded; an empty measure: no order is asked.
  Grading grading;
  // A bonus game is played from the home screen, not in the level sequence.
  bool bonus = false;
};

// The registered games by name ("GetOut").
std::map<std::string, Game>& Games();

// The game whose checker takes levels of this scene, or null.
const Game* GameForScene(const std::string& scene);
// The name of that game, or "".
std::string GameNameForScene(const std::string& scene);

// "" when a level's first thing to do comes within `limit` seconds in a scene; else "in scene
// SCENE the first WHAT after 3.4 s (at most 3.0 s)", or "... never ..." for a negative `seconds`
// (what: "car comes within 30 units").
std::string LateStart(const std::string& scene, const std::string& what, double seconds, double limit);

// One checked level of a set, in play order.
struct Graded {
  std::string name;
  double measure = NAN;  // NaN for a level that did not check
};

// "" when the levels rise in the measure within the tolerance, else a line a level that falls
// too far ("GetOut_17: minimum moves 12 falls below 16 of GetOut_15 (tolerance 0 %)").
std::string OrderProblems(const std::vector<Graded>& levels, const Grading& grading);

}  // namespace LevelCheck
