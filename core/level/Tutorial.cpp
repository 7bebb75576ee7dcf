/*
 * Runs a tutorial script line by line against a level and a tutorial view. Load reads the script
 * and requests the view; Step then does nothing until that view has arrived, runs lines up to the
 * first one that sets a wait command, and afterwards polls that command on each call until it
 * reports true. Lines that are not built-in commands go to the level, which also creates the waits
 * and reads hand positions through the parsing helpers at the end. Unload undoes what the script
 * left behind: the view, its pauses and a pending wait.
 */
#include "core/level/Tutorial.h"

#include "core/level/Level.h"
#include "core/services/Services.h"

#include <sstream>

namespace Base {

namespace {
// Stripping "\r" as well lets scripts with Windows line ends match the command names; a line of
// blanks becomes "".
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n\v\f");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n\v\f");
  return s.substr(a, b - a + 1);
}
}  // namespace

Tutorial::Tutorial(Level* l) : level(l) {}

// The result has at least one word, even for an empty line, so RunLine may read words[0]
// unchecked.
std::vector<std::string> Tutorial::SplitWords(const std::string& line) {
  std::vector<std::string> words;
  size_t start = 0;
  while (true) {
    size_t sp = line.find(' ', start);
    words.push_back(line.substr(start, sp == std::string::npos ? std::string::npos : sp - start));
    if (sp == std::string::npos) break;
    start = sp + 1;
  }
  return words;
}

bool Tutorial::Load(const std::string& name) {
  auto text = Platform::Engine::Current().GetResources().LoadText("Tutorials/" + name);
  if (!text) return false;
  lines.clear();
  size_t start = 0;
  const std::string& t = text->text;
  // With "<=" an empty text still enters once and gives one blank line.
  while (start <= t.size()) {
    size_t nl = t.find('\n', start);
    std::string line = t.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    // A final newline does not make one more (empty) line.
    if (nl == std::string::npos && line.empty() && !lines.empty()) break;
    lines.push_back(Trim(line));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  totalLines = static_cast<int>(lines.size());
  curLine = 0;
  needStart = true;
  // A repeated Load disarms the callback of the earlier request first, so only the newest view is
  // taken.
  if (viewCallbackArmed) *viewCallbackArmed = false;
  // The lambda holds its own reference to the flag, so it can test it after this object is gone,
  // before it touches `this`.
  auto armed = std::make_shared<bool>(true);
  viewCallbackArmed = armed;
  if (auto* views = Services::Get<Services::IViewManager>())
    views->PushView("UI/Views/Tutorial", Services::UILayer::FOREGROUND, [this, armed](Platform::Component* v) {
      if (*armed) OnTutorialViewLoaded(v);
    });
  return true;
}

void Tutorial::OnTutorialViewLoaded(Platform::Component* view) {
  if (auto* v = dynamic_cast<ITutorialView*>(view)) {
    tutorialView = v;
    tutorialViewObject = view;
  }
}

// The raw pointer cannot tell when the view is destroyed; the handle can, so both are needed.
bool Tutorial::ViewAlive() const { return tutorialView && tutorialViewObject; }

void Tutorial::Step(float dt) {
  if (!ViewAlive()) return;  // the script waits for its view
  // The first wait is polled no earlier than the next Step.
  if (needStart) {
    needStart = false;
    ExecuteLines();
    return;
  }
  if (waitCommand && waitCommand->Step(dt)) {
    waitCommand->End();
    // Must be cleared before ExecuteLines, which returns after one line while a wait is set.
    waitCommand.reset();
    ExecuteLines();
  }
}

void Tutorial::ExecuteLines() {
  while (curLine < totalLines) {
    // curLine moves on before the line runs: with "PauseGame", "Wait Tap", "ResumeGame" the first
    // pass stops with curLine at 2, and the next resumes there.
    auto words = SplitWords(lines[static_cast<size_t>(curLine++)]);
    RunLine(words);
    if (waitCommand) return;
  }
}

void Tutorial::RunLine(const std::vector<std::string>& words) {
  const std::string& cmd = words[0];
  int pos = 1;
  if (cmd == "Wait") {
    // A null command does not block; the script goes on with the next line in the same pass.
    waitCommand = level->CreateTutorialWaitCommand(words, pos);
    if (waitCommand) waitCommand->Begin();
  } else if (cmd == "ShowHandTap") {
    tutorialView->ShowHandTap(level->GetTutorialScreenPosition(words, pos));
  } else if (cmd == "ShowHandTapAndHold") {
    tutorialView->ShowHandTapAndRun(level->GetTutorialScreenPosition(words, pos));
  } else if (cmd == "ShowHandRelease") {
    tutorialView->ShowHandRelease(level->GetTutorialScreenPosition(words, pos));
  } else if (cmd == "ShowHandSwipe") {
    // Two statements fix the order: both calls advance the same `pos`, and argument evaluation
    // order is unspecified.
    Platform::Vector2 a = level->GetTutorialScreenPosition(words, pos);
    Platform::Vector2 b = level->GetTutorialScreenPosition(words, pos);
    tutorialView->ShowHandSwipe(a, b);
  } else if (cmd == "HideHand") {
    tutorialView->HideHand();
  } else if (cmd == "PauseGame") {
    level->PauseGame();
    ++pauseCount;
  } else if (cmd == "ResumeGame") {
    level->ResumeGame();
    --pauseCount;
  } else if (cmd == "AttachDisplay") {
    if (words.size() >= 3) tutorialView->AttachDisplay(words[1], words[2]);
  } else if (cmd == "DetachDisplay") {
    if (words.size() >= 2) tutorialView->DetachDisplay(words[1]);
  } else {
    level->RunTutorialCommand(cmd, words, pos);
  }
}

void Tutorial::Unload() {
  if (viewCallbackArmed) *viewCallbackArmed = false;
  viewCallbackArmed.reset();
  // needStart covers a view that was requested but has not loaded yet; a second Unload finds both
  // cleared and pops nothing.
  if (auto* views = Services::Get<Services::IViewManager>())
    if (tutorialView || needStart) views->PopView(Services::UILayer::FOREGROUND);
  tutorialView = nullptr;
  tutorialViewObject.Reset();
  needStart = false;
  for (int i = 0; i < pauseCount; ++i) level->ResumeGame();
  pauseCount = 0;
  waitCommand.reset();
}

}  // namespace Base

namespace Base {

std::string CheckTutorialWaits(
    Platform::Resources& resources, const std::string& name,
    const std::function<std::string(const std::vector<std::string>& words, const std::string& line)>& wait) {
  if (name == "none") return "";
  auto script = resources.LoadText("Tutorials/" + name);
  if (!script) return "token 0 '" + name + "': no tutorial script Tutorials/" + name;
  std::istringstream in(script->text);
  std::string line;
  // Lines other than waits are counted too, so n is the line's place in the script text.
  for (int n = 1; std::getline(in, line); ++n) {
    const std::vector<std::string> words = Tutorial::SplitWords(line);
    if (words.empty() || words[0] != "Wait") continue;
    if (std::string fault = wait(words, line); !fault.empty())
      return "Tutorials/" + name + " line " + std::to_string(n) + ": " + fault;
  }
  return "";
}

// For "Wait Near 2 3" with pos 1, name "Near" and count 2, out becomes {2, 3} and pos 4.
bool ReadTutorialWait(const std::vector<std::string>& words, int& pos, const std::string& name, int* out, int count) {
  const int n = static_cast<int>(words.size());
  if (pos >= n || words[static_cast<size_t>(pos++)] != name) return false;
  for (int k = 0; k < count; ++k) {
    if (pos >= n || !ParseInt(words[static_cast<size_t>(pos)], out[k])) return false;
    ++pos;
  }
  return true;
}

Platform::Vector2 ReadTutorialPair(const std::vector<std::string>& words, int& pos, Platform::Vector2 fallback) {
  const int n = static_cast<int>(words.size());
  if (pos < n) ParseFloat(words[static_cast<size_t>(pos++)], fallback.x);
  if (pos < n) ParseFloat(words[static_cast<size_t>(pos++)], fallback.y);
  return fallback;
}

// The words "0.5 0.25" on a 1080 x 1920 screen give (540, 480).
Platform::Vector2 ReadTutorialScreenPoint(const std::vector<std::string>& words, int& pos, Platform::Vector2 fallback) {
  const Platform::Vector2 at = ReadTutorialPair(words, pos, fallback);
  const Platform::Vector2 screen = Platform::Engine::Current().ScreenSize();
  return {at.x * screen.x, at.y * screen.y};
}

Platform::Vector2 ReadTutorialGroundPoint(const std::vector<std::string>& words, int& pos,
                                          const Platform::Camera* camera, float cellSize) {
  const Platform::Vector2 at = ReadTutorialPair(words, pos, {0, 0});
  // The pair's y is a world z: "3 4" with cellSize 2 is the ground point (6, 0, 8).
  return GroundToScreen(camera, at.x * cellSize, at.y * cellSize);
}

Platform::Vector2 GroundToScreen(const Platform::Camera* camera, float x, float z) {
  if (!camera) return {};
  const Platform::Vector3 s = camera->WorldToScreenPoint({x, 0, z});
  return {s.x, s.y};
}

}  // namespace Base
