/*
 * Keeps one shared table of games, answers lookups by scene from it, and turns the outcomes of
 * checks and solver searches into report text and exit codes. A game is found through the scenes
 * it lists, so lookups succeed only after that game has been added to the table. The text helpers
 * answer an empty string when there is nothing to report.
 */
#include "core/levelcheck/LevelCheck.h"

#include "core/levelcheck/Puzzle.h"

#include <algorithm>
#include <sstream>

namespace LevelCheck {

std::map<std::string, Game>& Games() {
  static std::map<std::string, Game> games;
  return games;
}

const Game* GameForScene(const std::string& scene) {
  for (auto& [name, game] : Games())
    if (std::find(game.scenes.begin(), game.scenes.end(), scene) != game.scenes.end()) return &game;
  return nullptr;
}

std::string GameNameForScene(const std::string& scene) {
  for (auto& [name, game] : Games())
    if (std::find(game.scenes.begin(), game.scenes.end(), scene) != game.scenes.end()) return name;
  return "";
}

std::string OrderProblems(const std::vector<Graded>& levels, const Grading& grading) {
  std::ostringstream problems;
  const Graded* highest = nullptr;
  for (const Graded& level : levels) {
    // A NaN must not become the highest level: comparisons with it are false, so no later level
    // would replace it or be reported against it.
    if (std::isnan(level.measure)) continue;
    // A little slack for measures that are not whole numbers.
    if (highest && level.measure < highest->measure * (1 - grading.tolerance) - 1e-9)
      problems << level.name << ": " << grading.measure << " " << level.measure << " falls below " << highest->measure
               << " of " << highest->name << " (tolerance " << grading.tolerance * 100 << " %)\n";
    // A fallen level leaves the bar in place: measures 16, 12, 14 at tolerance 0 report both 12
    // and 14 against 16. At tolerance 0.1 a level of 18 may follow one of 20, but 17 may not.
    if (!highest || level.measure > highest->measure) highest = &level;
  }
  return problems.str();
}

Verdict Solved(const Search& search, const std::string& unsolved, const std::string& searcher) {
  Verdict v;
  // Giving up is tested first, because such a search proves nothing about whether the level is
  // unsolvable.
  if (search.gaveUp) v.problem = "the " + searcher + " gave up after " + std::to_string(search.positions) + " positions";
  else if (!search.solvable) v.problem = unsolved;
  else v.moves = search.moves, v.measure = search.moves;
  return v;
}

int PrintSolution(const Solution& s, bool json, std::ostream& out) {
  if (json) {
    nlohmann::json j{{"solvable", s.solvable}, {"moves", s.moves}, {"solution", s.steps}};
    j.update(s.facts);
    if (s.gaveUp) j["gaveUp"] = true;
    out << j.dump() << "\n";
  } else if (s.solvable) {
    out << "solvable in " << s.moves << " moves\n" << s.stepsText;
  } else {
    out << s.unsolvedText << "\n";
  }
  // A level proved unsolvable is still a complete answer and returns 0.
  return s.gaveUp ? 3 : 0;
}

std::string LateStart(const std::string& scene, const std::string& what, double seconds, double limit) {
  if (seconds >= 0 && seconds <= limit) return "";
  std::ostringstream o;
  o.setf(std::ios::fixed);
  o.precision(1);
  o << "in scene " << scene << " the first " << what << " ";
  if (seconds < 0) o << "never";
  else o << "after " << seconds << " s";
  o << " (at most " << limit << " s)";
  return o.str();
}

}  // namespace LevelCheck
