#pragma once
// The rules the shipped level sequence (the "LevelList" a new player plays) keeps: it brings in
// every kind of level early, each with its easiest level, and then mixes them. `levels check`
// refuses an order that breaks one, naming the rule and the place; scripts/make_level_list.py
// writes an order that keeps them.
#include <string>
#include <vector>

namespace LevelCheck {

// A new kind of level appears at least this often (in levels) until every kind has appeared.
inline constexpr int NEW_KIND_EVERY = 5;
// After this many opening levels no kind plays more than MAX_RUN levels in a row.
inline constexpr int OPENING_LEVELS = 20;
inline constexpr int MAX_RUN = 2;

// One level of the sequence: its name, its kind (the game, "GetOut") and its place in its kind's
// set from 0 (the set's play order, in which the set rises in difficulty).
struct SequenceLevel {
  std::string name;
  std::string kind;
  int rank = 0;
};

// One line a broken rule, naming the file, the line (from 1) and the level: "LevelList line 7
// 'Amaze_03': Amaze first appears with its level 3, not its first". Every kind of `kinds` must
// appear; within a kind the levels come in set order, each once.
std::vector<std::string> SequenceProblems(const std::vector<SequenceLevel>& order, const std::vector<std::string>& kinds,
                                          const std::string& file);

}  // namespace LevelCheck
