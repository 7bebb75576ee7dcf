#pragma once
// The kit's checker plumbing: a game hands over how to load, judge and solve one level of its
// engine-free model, and `levels check`, `levels solve` and `levels generate` follow from it, with
// one JSON line and one report shape for every game. Load is the model's one reader (the same
// function the game's level class calls), so the tools accept exactly what the game loads.
//
//   LevelCheck::Puzzle<Board> p;
//   p.game = "GetOut";
//   p.grading = {"minimum moves", 0};
//   p.load = LoadBoardText;                 // reads and validates; throws LevelData::ParseError
//   p.judge = [](Platform::Resources& r, const Board& b) { ... };  // tutorial, winnable, measure
//   p.solve = ...;                          // optional: `levels solve`
//   p.generator = ...;                      // optional: `levels generate`
//   LevelCheck::Register(p);
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "core/levelcheck/LevelCheck.h"
#include "core/levelcheck/LevelSet.h"

namespace LevelCheck {

// A solver's answer on one level.
struct Solution {
  bool solvable = false;
  bool gaveUp = false;  // the search ran out of budget: neither solved nor proved unsolvable
  int moves = -1;
  nlohmann::json steps = nlohmann::json::array();   // the moves, for "solution" in the JSON answer
  std::string stepsText;                            // the same, one indented line a move
  nlohmann::json facts = nlohmann::json::object();  // more of the answer ({"positionsVisited": 812})
  std::string unsolvedText;  // the text answer when not solvable ("not solvable", "gave up after 9 positions")
};

// What a solver's search came to, in the terms every game's report uses.
struct Search {
  bool solvable = false;
  bool gaveUp = false;  // ran out of budget before it solved the level or proved it unsolvable
  int moves = -1;       // the length of the shortest solution, when solvable
  std::uint64_t positions = 0;  // positions visited
};

// `levels solve`'s answer on a search: `describe(step)` gives one step of the solution as
// {json, text} (the text without indent or line end); facts hold {"positionsVisited": N}.
template <class Steps, class Describe>
Solution Answer(const Search& search, const Steps& steps, Describe describe) {
  Solution s;
  s.solvable = search.solvable;
  s.gaveUp = search.gaveUp;
  s.moves = search.moves;
  for (const auto& step : steps) {
    auto [json, text] = describe(step);
    s.steps.push_back(std::move(json));
    s.stepsText += "  " + text + "\n";
  }
  s.facts = {{"positionsVisited", search.positions}};
  s.unsolvedText = search.gaveUp ? "gave up after " + std::to_string(search.positions) + " positions" : "not solvable";
  return s;
}

// A judge's verdict on a level that loads.
struct Verdict {
  std::string problem;                                // "" when the level can be played and won; else why not
  int moves = -1;                                     // the minimum number of moves, -1 where the game has none
  double measure = NAN;                               // the grading measure
  nlohmann::json details = nlohmann::json::object();  // further facts for the report
};

// The verdict on a level that must be solved: when the search gave up, "the SEARCHER gave up
// after N positions"; when it is unsolvable, `unsolved`; else its moves and measure are the
// solution's length.
Verdict Solved(const Search& search, const std::string& unsolved, const std::string& searcher = "search");

template <class Model>
struct Puzzle {
  std::string game;  // the game's name, its level scene and its level folder ("GetOut")
  Grading grading;   // the measure the shipped set rises in; empty: none
  // The model's reader: the level text as the game plays it; throws LevelData::ParseError
  // (or another std::exception) naming the file and the place.
  std::function<Model(std::string_view text, const std::string& file)> load;
  // What `levels check` asks beyond reading: resources the level names, that it can be won,
  // its measure.
  std::function<Verdict(Platform::Resources& resources, const Model& model)> judge;
  // `levels solve`; empty for a game whose levels are only playtested.
  std::function<Solution(const Model& model)> solve;
  // `levels generate`; a generator without `make` registers no command.
  Generator generator;
  // The game's further level scenes ("OvertakeCoast"), whose levels this checker takes too; a
  // generated level names its own in `MadeLevel::scene`.
  std::vector<std::string> scenes = {};
};

// Prints a solver's answer as `levels solve` does; returns 0, or 3 when the search gave up.
int PrintSolution(const Solution& solution, bool json, std::ostream& out);

// Registers the puzzle's `levels check`, `levels solve` and `levels generate`.
template <class Model>
void Register(const Puzzle<Model>& p) {
  Game game;
  game.scenes = {p.game};
  game.scenes.insert(game.scenes.end(), p.scenes.begin(), p.scenes.end());
  game.grading = p.grading;
  game.check = [p](Platform::Resources& resources, const std::string& file, const std::string& text) {
    try {
      const Verdict v = p.judge(resources, p.load(text, file));
      if (!v.problem.empty()) return Result{false, -1, v.problem, {}};
      Result r;
      r.moves = v.moves;
      r.measure = v.measure;
      if (!v.details.empty()) r.details = v.details;
      return r;
    } catch (const std::exception& e) {
      return Result{false, -1, e.what(), {}};
    }
  };
  if (p.solve)
    game.solve = [p](const std::string& file, const std::string& text, bool json, std::ostream& out,
                     std::ostream& err) {
      try {
        return PrintSolution(p.solve(p.load(text, file)), json, out);
      } catch (const std::exception& e) {
        err << "minicars levels solve: " << e.what() << "\n";
        return 2;
      }
    };
  if (p.generator.make)
    game.generate = [name = p.game, generator = p.generator](const std::vector<std::string>& args, std::ostream& out,
                                                             std::ostream& err) {
      return RunGenerate(name, generator, args, out, err);
    };
  Games()[p.game] = game;
}

}  // namespace LevelCheck
