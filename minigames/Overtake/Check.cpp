// `minicars levels check | generate` for Overtake: the six tokens read as the game reads them,
// the target can be reached, and a named tutorial exists and waits only for taps.
#include "core/level/Tutorial.h"
#include "core/levelcheck/Puzzle.h"
#include "minigames/Overtake/Overtake.h"
#include "minigames/Overtake/road/LevelSet.h"
#include "platform/engine/Resources.h"

namespace Overtake {

namespace {
std::string CheckTutorial(Platform::Resources& resources, const std::string& name) {
  return Base::CheckTutorialWaits(resources, name, [](const std::vector<std::string>& words, const std::string&) {
    return words.size() >= 2 && words[1] == "Tap" ? "" : "Overtake waits only for \"Wait Tap\"";
  });
}

LevelCheck::Verdict Judge(Platform::Resources& resources, const Road::LevelText& l) {
  LevelCheck::Verdict v;
  v.problem = Road::ReachProblem(l);
  if (v.problem.empty()) v.problem = CheckTutorial(resources, l.tutorial);
  v.measure = l.targetOvertake;
  v.details = {{"oncoming", l.LeftLaneHasCars()}};
  return v;
}
}  // namespace

void RegisterLevelTools() {
  const LevelCheck::Puzzle<Road::LevelText> p{"Overtake", {"target overtakes", 0}, Road::LoadLevelText, Judge,
                                              nullptr,    Road::MakeGenerator()};
  LevelCheck::Register(p);
}

}  // namespace Overtake
