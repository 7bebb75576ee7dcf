#pragma once
// Tweens: a value eased from where it is to a target over a duration, then a completion
// callback. A tween belongs to an object (its `Tweener`, added on first use), so it ends with
// the object and never writes to a destroyed one. Scaled-time tweens stand still while the game
// is paused; real-time ones (UI during a pause) go on.
//
//   Platform::Tween::MoveLocal(*camera, {0, 3, -6}, 0.5f);
//   Platform::Tween::RotateLocal(*table, Quaternion::Identity(), 0.5f, {.onComplete = [] {...}});
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/Engine.h"

namespace Platform::Tween {

enum class Ease { LINEAR, IN_QUAD, OUT_QUAD, IN_OUT_QUAD, IN_CUBIC, OUT_CUBIC, IN_OUT_CUBIC, IN_OUT_SINE, OUT_BACK };

// The eased share of the way at t (0..1, clamped); 0 at 0 and 1 at 1 for every ease.
float Evaluate(Ease ease, float t);

struct Options {
  Ease ease = Ease::OUT_QUAD;
  bool realTime = false;  // run on real time (through a pause) instead of game time
  float delay = 0;        // seconds before it starts; the start value is taken then
  std::function<void()> onComplete;
};

// The tweens of one object, stepped once a frame. Engine-free in use: Step can be driven by hand.
class Tweener : public Component {
 public:
  // `begin` is called when the tween starts (after its delay), `apply` every step with the eased
  // share 0..1; returns the tween's id (never 0).
  uint32_t Add(float duration, const Options& options, std::function<void()> begin, std::function<void(float)> apply);
  // Advances every tween by the game's and the real seconds.
  void Step(float dt, float unscaledDt);
  // Ends a tween: at its end value and with its callback when `complete`, else where it is.
  bool Kill(uint32_t id, bool complete = false);
  bool IsRunning(uint32_t id) const;
  size_t Count() const { return tweens.size(); }
  void Update(float dt) override;

 private:
  struct Running {
    uint32_t id;
    float duration, delay, elapsed = 0;
    bool started = false;
    Options options;
    std::function<void()> begin;
    std::function<void(float)> apply;
  };
  std::vector<Running> tweens;
  uint32_t nextId = 1;
};

// The object's tweener, added when it has none.
Tweener& TweenerOf(GameObject& o);

// Eases the local position, rotation (slerp) or scale to `to` over `duration` seconds.
uint32_t MoveLocal(GameObject& o, Vector3 to, float duration, Options options = {});
uint32_t RotateLocal(GameObject& o, Quaternion to, float duration, Options options = {});
uint32_t ScaleLocal(GameObject& o, Vector3 to, float duration, Options options = {});
// Eases a colour read by `get` to `to`, written through `set` (a renderer's, an image's).
uint32_t ColourTo(GameObject& owner, std::function<Color()> get, std::function<void(Color)> set, Color to,
                  float duration, Options options = {});
// Eases a plain value from `from` to `to`.
uint32_t Value(GameObject& owner, float from, float to, float duration, std::function<void(float)> set,
               Options options = {});

}  // namespace Platform::Tween
