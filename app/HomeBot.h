#pragma once
// Plays the screens between levels as a player would, through pointer input: on the home
// screen it watches the double-cash video when one is ready, else takes the result's cash
// without it (get cash, or skip when that is all there is), then plays the bonus level once
// (while it is offered and stamina lasts) and presses play; it closes the rating and play-apart
// views. One step per frame.
#include "platform/engine/Engine.h"

namespace App {

class HomeBot {
 public:
  // Called once per frame before the frame runs, while no level is playing.
  void Step(Platform::Engine& engine);
  int presses = 0;
  int bonusGames = 0;  // bonus levels started from the home screen
  bool playBonus = false;  // press the bonus button too (the autoplay session sets it)

 private:
  // Presses now and releases in the next step: a click at the object's centre.
  bool Tap(Platform::Engine& engine, Platform::GameObject* o);
  bool releasePending = false;
  Platform::Vector2 releaseAt;
  bool bonusPlayed = false;  // since the last regular level
  int wait = 0;  // frames to let the screens settle between taps
};

}  // namespace App
