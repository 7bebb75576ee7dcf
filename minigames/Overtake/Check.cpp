// `minicars levels check` for Overtake: the six tokens parse, the lanes' gaps are in order and
// in range, the target can be reached, and a named tutorial exists and waits only for taps.
#include <sstream>

#include "core/level/Tutorial.h"
#include "core/levelcheck/LevelCheck.h"
#include "minigames/Overtake/Overtake.h"
#include "platform/engine/Resources.h"

namespace Overtake {

namespace {
std::string CheckTutorial(Platform::Resources& resources, const std::string& name) {
  if (name == "none") return "";
  auto script = resources.LoadText("Tutorials/" + name);
  if (!script) return "token 0 '" + name + "': no tutorial script Tutorials/" + name;
  std::istringstream in(script->text);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    auto words = Base::Tutorial::SplitWords(line);
    if (words.size() >= 1 && words[0] == "Wait" && (words.size() < 2 || words[1] != "Tap"))
      return "Tutorials/" + name + " line " + std::to_string(n) + ": Overtake waits only for \"Wait Tap\"";
  }
  return "";
}

LevelCheck::Result Check(Platform::Resources& resources, const std::string& text) {
  try {
    Road::LevelText l = Road::ParseLevelText(text);
    auto problems = Road::Validate(l);
    if (!problems.empty()) {
      std::string all;
      for (auto& p : problems) all += (all.empty() ? "" : "; ") + p;
      return {false, -1, all, {}};
    }
    if (auto t = CheckTutorial(resources, l.tutorial); !t.empty()) return {false, -1, t, {}};
    LevelCheck::Result r;
    r.details = {{"target", l.targetOvertake}, {"oncoming", l.LeftLaneHasCars()}};
    return r;
  } catch (const std::exception& e) {
    return {false, -1, e.what(), {}};
  }
}
}  // namespace

void RegisterLevelTools() { LevelCheck::Games()["Overtake"] = {{"Overtake"}, Check, {}, {}}; }

}  // namespace Overtake
