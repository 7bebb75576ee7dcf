#pragma once
// Tutorial scripts: a text resource of commands that move a pointing hand over the play field,
// pause the game and wait for the player's move. The level runs its tutorial after its items.
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"

namespace Base {

class Level;
class Tutorial;

// The tutorial view as the script drives it.
class ITutorialView {
 public:
  virtual ~ITutorialView() = default;
  virtual void ShowHandTap(Platform::Vector2 screenPos) = 0;
  virtual void ShowHandTapAndRun(Platform::Vector2 screenPos) = 0;
  virtual void ShowHandRelease(Platform::Vector2 screenPos) = 0;
  virtual void ShowHandSwipe(Platform::Vector2 from, Platform::Vector2 to) = 0;
  virtual void HideHand() = 0;
  virtual void AttachDisplay(const std::string& name, const std::string& path) = 0;
  virtual void DetachDisplay(const std::string& name) = 0;
};

class TutorialWaitCommand {
 public:
  explicit TutorialWaitCommand(Tutorial* t) : tutorial(t) {}
  virtual ~TutorialWaitCommand() = default;
  virtual void Begin() {}
  virtual void End() {}
  // True once the awaited condition holds.
  virtual bool Step(float dt) = 0;
  Tutorial* tutorial;
};

class Tutorial {
 public:
  explicit Tutorial(Level* level);
  // Loads "Tutorials/" + name and asks for the tutorial view; false when there is no such script.
  bool Load(const std::string& name);
  void OnTutorialViewLoaded(Platform::Component* view);
  void Step(float dt);
  // Pops the view and lifts every pause the script still holds.
  void Unload();
  // Splits a line at single spaces (two spaces make an empty word).
  static std::vector<std::string> SplitWords(const std::string& line);

  Level* level;
  std::vector<std::string> lines;
  int totalLines = 0;
  int curLine = 0;
  std::unique_ptr<TutorialWaitCommand> waitCommand;
  ITutorialView* tutorialView = nullptr;
  Platform::Handle<Platform::Component> tutorialViewObject;
  bool needStart = false;
  int pauseCount = 0;
  // Shared with the pending view callback: unloading disarms it, so a view that finishes
  // loading after the tutorial is gone never writes into it.
  std::shared_ptr<bool> viewCallbackArmed;
  bool IsFinished() const { return curLine >= totalLines && !waitCommand; }

 private:
  void ExecuteLines();
  void RunLine(const std::vector<std::string>& words);
  bool ViewAlive() const;
};

// Script words a level reads for its own commands; each advances `pos` past the words it read.
// True when the word at `pos` is `name` and `count` integers follow it (into `out`). The name is
// passed even when it differs; an integer that does not read stops there, unread.
bool ReadTutorialWait(const std::vector<std::string>& words, int& pos, const std::string& name, int* out, int count);
// The two numbers at `pos` (x, y); a missing one keeps its fallback, an unreadable one is passed.
Platform::Vector2 ReadTutorialPair(const std::vector<std::string>& words, int& pos, Platform::Vector2 fallback);
// The hand's point of a one-button level: two fractions of the screen (x y from the bottom left,
// missing ones from `fallback`) read at `pos`, in pixels.
Platform::Vector2 ReadTutorialScreenPoint(const std::vector<std::string>& words, int& pos, Platform::Vector2 fallback);
// Where the ground point (x, 0, z) shows on the screen, in pixels; (0, 0) without a camera.
Platform::Vector2 GroundToScreen(const Platform::Camera* camera, float x, float z);
// The hand's point of a board level: two numbers (x z, in cells of `cellSize` world units,
// missing ones 0) read at `pos`, on the screen through `camera`.
Platform::Vector2 ReadTutorialGroundPoint(const std::vector<std::string>& words, int& pos,
                                          const Platform::Camera* camera, float cellSize = 1);

// A level's wait "NAME i1 .. iN" as TCommand(tutorial, level, i1, .., iN), or null when the
// words are not that (ReadTutorialWait's rules).
template <class TCommand, int N, class TLevel>
std::unique_ptr<TutorialWaitCommand> ReadTutorialWaitCommand(const std::vector<std::string>& words, int& pos,
                                                             const std::string& name, Tutorial* tutorial,
                                                             TLevel* level) {
  std::array<int, N> v{};
  if (!ReadTutorialWait(words, pos, name, v.data(), N)) return nullptr;
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return std::make_unique<TCommand>(tutorial, level, v[I]...);
  }(std::make_index_sequence<N>());
}

// A one-button level's "Wait Tap": holds until a frame in which the level saw a touch begin
// (`TLevel::HasTouched()`).
template <class TLevel>
class TutorialWaitTouchCommand : public TutorialWaitCommand {
 public:
  TutorialWaitTouchCommand(Tutorial* t, TLevel* l) : TutorialWaitCommand(t), level(l) {}
  bool Step(float) override { return level && level->HasTouched(); }
  TLevel* level;
};

// The check `levels check` makes of a level's tutorial: "none" names none; else the script must
// be a resource, and `wait(words, line)` is asked of each line that begins with "Wait" (its words
// as the tutorial splits them) and answers "" or what is wrong. The first fault, or "":
// "token 0 'NAME': no tutorial script Tutorials/NAME" or "Tutorials/NAME line N: FAULT".
std::string CheckTutorialWaits(
    Platform::Resources& resources, const std::string& name,
    const std::function<std::string(const std::vector<std::string>& words, const std::string& line)>& wait);

}  // namespace Base
