// `minicars levels check | generate` for Overtake: the six tokens read as the game reads them,
// the target can be reached, and a named tutorial exists and waits only for taps.
#include <sstream>

#include "core/level/Tutorial.h"
#include "core/levelcheck/Puzzle.h"
#include "minigames/Overtake/Overtake.h"
#include "minigames/Overtake/road/LevelSet.h"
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

LevelCheck::Verdict Judge(Platform::Resources& resources, const Road::LevelText& l) {
  LevelCheck::Verdict v;
  v.problem = Road::ReachProblem(l);
  if (v.problem.empty()) v.problem = CheckTutorial(resources, l.tutorial);
  v.measure = l.targetOvertake;
  v.details = {{"target", l.targetOvertake}, {"oncoming", l.LeftLaneHasCars()}};
  return v;
}
}  // namespace

void RegisterLevelTools() {
  LevelCheck::Puzzle<Road::LevelText> p;
  p.game = "Overtake";
  p.grading = {"target overtakes", 0};
  p.load = [](std::string_view text, const std::string& file) { return Road::LoadLevelText(text, file); };
  p.judge = Judge;
  p.generator = Road::MakeGenerator();
  LevelCheck::Register(p);
}

}  // namespace Overtake
