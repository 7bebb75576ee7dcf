#pragma once
// The base of a one-button level (hold to act, let go to stop): the primary finger's state, a
// touch that began this frame, the tutorial's "Wait Tap" on it and the hand's point as two
// fractions of the screen.
#include <memory>
#include <string>
#include <vector>

#include "core/level/Level.h"
#include "core/level/Tutorial.h"

namespace Base {

// TWait is the game's "Wait Tap" command, a TutorialWaitTouchCommand<TLevel>.
template <class TLevel, class TItem, class TWait>
class OneButtonLevel : public LevelGeneric<TLevel, TItem> {
 public:
  bool isPressing = false;  // the primary finger is down
  bool justTouch = false;   // a touch began in this frame

  bool HasTouched() const { return justTouch; }
  // Only the primary finger (the mouse or the first touch) counts.
  void ProcessPointerDown(Platform::PointerEventData& e) override {
    if (e.pointerId > 0) return;
    isPressing = true;
    justTouch = true;
  }
  void ProcessPointerUp(Platform::PointerEventData& e) override {
    if (e.pointerId <= 0) isPressing = false;
  }
  void LateUpdateLevel(float dt) override {
    LevelGeneric<TLevel, TItem>::LateUpdateLevel(dt);
    justTouch = false;
  }
  std::unique_ptr<TutorialWaitCommand> CreateTutorialWaitCommand(const std::vector<std::string>& words,
                                                                int& pos) override {
    return ReadTutorialWaitCommand<TWait, 0>(words, pos, "Tap", this->tutorial.get(), static_cast<TLevel*>(this));
  }
  // Two fractions of the screen from the bottom left; the middle, low down, without them.
  Platform::Vector2 GetTutorialScreenPosition(const std::vector<std::string>& words, int& pos) override {
    return ReadTutorialScreenPoint(words, pos, {0.5f, 0.3f});
  }
};

}  // namespace Base
