#pragma once
// What `minicars levels` knows about each mini-game: its checker for the shipped levels, and
// optionally its solver and generator commands. A mini-game registers itself once (from its
// RegisterComponents), so the tool needs no list of games of its own.
#include <functional>
#include <map>
#include <ostream>
#include <string>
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
};

struct Game {
  using Check = std::function<Result(Platform::Resources& resources, const std::string& text)>;
  using Solve = std::function<int(const std::string& file, const std::string& text, bool json, std::ostream& out,
                                  std::ostream& err)>;
  using Generate = std::function<int(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)>;
  Game() = default;
  Game(std::vector<std::string> scenes_, Check check_, Solve solve_, Generate generate_)
      : scenes(std::move(scenes_)), check(std::move(check_)), solve(std::move(solve_)), generate(std::move(generate_)) {}

  // Level scenes whose levels this checker takes ("GetOut").
  std::vector<std::string> scenes;
  // Checks one level's data text: it parses into the game's model, fits, and can be won.
  std::function<Result(Platform::Resources& resources, const std::string& text)> check;
  // `levels solve --game NAME FILE [--json]`: prints "solvable", "moves" and "solution";
  // returns 0 for a readable board (solvable or not), 2 for a malformed text. May be empty.
  std::function<int(const std::string& file, const std::string& text, bool json, std::ostream& out,
                    std::ostream& err)>
      solve;
  // `levels generate --game NAME ...`: prints a new level's data text. May be empty.
  std::function<int(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)> generate;
  // The same with the data text's resource name ("Levels/GetOut/GetOut_01"), which its messages
  // name as the game's do; taken before `check` when set.
  std::function<Result(Platform::Resources& resources, const std::string& file, const std::string& text)> checkLevel;
};

// The registered games by name ("GetOut").
std::map<std::string, Game>& Games();

// The game whose checker takes levels of this scene, or null.
const Game* GameForScene(const std::string& scene);

}  // namespace LevelCheck
