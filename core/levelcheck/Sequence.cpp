/*
 * Walks a level order once and gathers a message for each broken rule, so one call can report
 * several faults. A map from kind to rank carries the state: a kind not yet in it gets the
 * first-appearance rules, a known kind the order rule. Kinds that never came are reported after
 * the walk, and an empty result means no rule was broken.
 */
#include "core/levelcheck/Sequence.h"

#include <algorithm>
#include <map>

namespace LevelCheck {

std::vector<std::string> SequenceProblems(const std::vector<SequenceLevel>& order, const std::vector<std::string>& kinds,
                                          const std::string& file) {
  std::vector<std::string> problems;
  auto at = [&](std::size_t i) { return file + " line " + std::to_string(i + 1) + " '" + order[i].name + "': "; };
  std::map<std::string, int> lastRank;  // the rank of each kind's latest level so far
  std::size_t lastNewKind = 0;          // where the latest kind first appeared
  bool allSeen = false;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const SequenceLevel& l = order[i];
    auto seen = lastRank.find(l.kind);
    if (seen == lastRank.end()) {
      if (l.rank != 0)
        problems.push_back(at(i) + l.kind + " first appears with its level " + std::to_string(l.rank + 1) +
                           ", not its first");
      // Judged only when a new kind arrives: after one at index 0 the next may come at index 5,
      // while at index 6 the difference is 6 and the message counts the 5 levels between.
      if (!allSeen && i - lastNewKind > static_cast<std::size_t>(NEW_KIND_EVERY))
        problems.push_back(at(i) + "no new kind for " + std::to_string(i - lastNewKind - 1) +
                           " levels before it (a new kind at least every " + std::to_string(NEW_KIND_EVERY) +
                           " levels until every kind has appeared)");
      lastNewKind = i;
      lastRank[l.kind] = l.rank;
      allSeen = std::all_of(kinds.begin(), kinds.end(), [&](const std::string& k) { return lastRank.contains(k); });
    } else {
      if (l.rank <= seen->second)
        problems.push_back(at(i) + "comes after " + l.kind + "'s level " + std::to_string(seen->second + 1) +
                           " (a kind's levels come in their set's order, each once)");
      // Keeps the highest rank, so after ranks 0, 2, 1 a second 2 is still reported.
      seen->second = std::max(seen->second, l.rank);
    }
    // The second test keeps the look-back inside the order. Index 20 is compared with 19 and 18,
    // so a run begun in the opening levels counts.
    if (i >= static_cast<std::size_t>(OPENING_LEVELS) && i >= static_cast<std::size_t>(MAX_RUN)) {
      bool run = true;
      for (int k = 1; k <= MAX_RUN; ++k) run = run && order[i - static_cast<std::size_t>(k)].kind == l.kind;
      if (run)
        problems.push_back(at(i) + "more than " + std::to_string(MAX_RUN) + " " + l.kind +
                           " levels in a row (at most " + std::to_string(MAX_RUN) + " after the opening " +
                           std::to_string(OPENING_LEVELS) + " levels)");
    }
  }
  for (const std::string& kind : kinds)
    if (!lastRank.contains(kind)) problems.push_back(file + ": no " + kind + " level (every kind must appear)");
  return problems;
}

}  // namespace LevelCheck
