/*
 * Runs eased value changes attached to objects, driven by callbacks. The helpers at the bottom
 * build a pair of callbacks and hand them to the object's Tweener, which queues them under an id.
 * Each Step adds time to the queued entries, waits out the delay, calls begin once to capture the
 * start value, then calls apply with the eased share until the duration is used up. Callbacks can
 * change the list while it is being stepped, so entries are found again by id rather than held by
 * iterator.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Platform::Tween {

float Evaluate(Ease ease, float t) {
  // NaN and either infinity count as the end, so a bad input finishes the motion.
  t = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 1.0f;
  switch (ease) {
    case Ease::LINEAR: return t;
    case Ease::IN_QUAD: return t * t;
    case Ease::OUT_QUAD: return t * (2 - t);
    // The two halves meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
    case Ease::IN_OUT_QUAD: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::IN_CUBIC: return t * t * t;
    case Ease::OUT_CUBIC: {
      const float u = 1 - t;
      return 1 - u * u * u;
    }
    case Ease::IN_OUT_CUBIC: return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
    case Ease::IN_OUT_SINE: return 0.5f - 0.5f * std::cos(t * 3.14159265f);
    case Ease::OUT_BACK: {
      // Overshoots before settling: at t = 0.5, u is -0.5 and the result is about 1.088, so
      // setters can receive values past the target.
      const float c = 1.70158f, u = t - 1;
      return 1 + (c + 1) * u * u * u + c * u * u;
    }
  }
  return t;
}

uint32_t Tweener::Add(float duration, const Options& options, std::function<void()> begin,
                      std::function<void(float)> apply) {
  const uint32_t id = nextId++;
  // On wraparound 0 is skipped, keeping it free to mean "no tween".
  if (nextId == 0) nextId = 1;
  // Negative or non-finite times become 0; a zero duration finishes on the first step after the
  // delay.
  tweens.push_back({id, std::isfinite(duration) ? std::max(duration, 0.0f) : 0.0f,
                    std::isfinite(options.delay) ? std::max(options.delay, 0.0f) : 0.0f, 0, false, options,
                    std::move(begin), std::move(apply)});
  return id;
}

void Tweener::Step(float dt, float unscaledDt) {
  // Callbacks may add or kill tweens, so each pass works on the ids present at its start.
  std::vector<uint32_t> ids;
  ids.reserve(tweens.size());
  for (const Running& r : tweens) ids.push_back(r.id);
  // Tweens added by a callback wait for the next Step, and ones killed earlier in this pass are no
  // longer found.
  for (uint32_t id : ids) {
    auto it = std::find_if(tweens.begin(), tweens.end(), [id](const Running& r) { return r.id == id; });
    if (it == tweens.end()) continue;
    it->elapsed += it->options.realTime ? unscaledDt : dt;
    if (it->elapsed < it->delay) continue;
    if (!it->started) {
      it->started = true;
      if (it->begin) it->begin();
      // begin may have changed the vector, which invalidates the iterator.
      it = std::find_if(tweens.begin(), tweens.end(), [id](const Running& r) { return r.id == id; });
      if (it == tweens.end()) continue;
    }
    // Time beyond the delay counts at once: delay 0.5, duration 1 and elapsed 0.6 give t = 0.1.
    const float t = it->duration > 0 ? (it->elapsed - it->delay) / it->duration : 1.0f;
    if (it->apply) it->apply(Evaluate(it->options.ease, t));
    if (t < 1) continue;
    it = std::find_if(tweens.begin(), tweens.end(), [id](const Running& r) { return r.id == id; });
    if (it == tweens.end()) continue;
    // Taken out and erased before the call, so onComplete already sees this tween as not running
    // and may start another.
    std::function<void()> done = std::move(it->options.onComplete);
    tweens.erase(it);
    if (done) done();
  }
}

bool Tweener::Kill(uint32_t id, bool complete) {
  auto it = std::find_if(tweens.begin(), tweens.end(), [id](const Running& r) { return r.id == id; });
  if (it == tweens.end()) return false;
  // Removed before its callbacks run, so they can add or kill tweens freely.
  Running r = std::move(*it);
  tweens.erase(it);
  if (complete) {
    // A tween killed during its delay has no start value yet, so begin must come before apply.
    if (!r.started && r.begin) r.begin();
    if (r.apply) r.apply(1);
    if (r.options.onComplete) r.options.onComplete();
  }
  return true;
}

// Also true while a tween is still waiting out its delay.
bool Tweener::IsRunning(uint32_t id) const {
  return std::any_of(tweens.begin(), tweens.end(), [id](const Running& r) { return r.id == id; });
}

void Tweener::Update(float dt) { Step(dt, Engine::Current().GetTime().unscaledDeltaTime); }

Tweener& TweenerOf(GameObject& o) {
  if (Tweener* t = o.GetComponent<Tweener>()) return *t;
  return *o.AddComponent<Tweener>();
}

namespace {
// A tween between a start read when it begins and a fixed end.
template <class T, class Get, class Set, class Mix>
uint32_t Between(GameObject& o, T to, float duration, Options options, Get get, Set set, Mix mix) {
  // Shared because begin writes the start value and apply, a separate closure, reads it.
  auto from = std::make_shared<T>();
  Handle<GameObject> h = &o;
  return TweenerOf(o).Add(
      duration, options, [from, h, get] { if (GameObject* g = h.Get()) *from = get(*g); },
      [from, h, to, set, mix](float k) { if (GameObject* g = h.Get()) set(*g, mix(*from, to, k)); });
}
}  // namespace

uint32_t MoveLocal(GameObject& o, Vector3 to, float duration, Options options) {
  return Between(
      o, to, duration, std::move(options), [](GameObject& g) { return g.localPosition; },
      [](GameObject& g, Vector3 v) { g.localPosition = v; }, [](Vector3 a, Vector3 b, float k) { return Vector3::Lerp(a, b, k); });
}

uint32_t RotateLocal(GameObject& o, Quaternion to, float duration, Options options) {
  return Between(
      o, to, duration, std::move(options), [](GameObject& g) { return g.localRotation; },
      [](GameObject& g, Quaternion q) { g.localRotation = q; },
      [](Quaternion a, Quaternion b, float k) { return Quaternion::Slerp(a, b, k); });
}

uint32_t ScaleLocal(GameObject& o, Vector3 to, float duration, Options options) {
  return Between(
      o, to, duration, std::move(options), [](GameObject& g) { return g.localScale; },
      [](GameObject& g, Vector3 v) { g.localScale = v; }, [](Vector3 a, Vector3 b, float k) { return Vector3::Lerp(a, b, k); });
}

uint32_t ColourTo(GameObject& owner, std::function<Color()> get, std::function<void(Color)> set, Color to,
                  float duration, Options options) {
  // The owner only hosts the tween; get and set reach whatever the caller bound. Alpha is blended
  // like the other channels.
  auto from = std::make_shared<Color>();
  return TweenerOf(owner).Add(
      duration, options, [from, get] { *from = get(); },
      [from, set, to](float k) {
        set({Lerp(from->r, to.r, k), Lerp(from->g, to.g, k), Lerp(from->b, to.b, k), Lerp(from->a, to.a, k)});
      });
}

uint32_t Value(GameObject& owner, float from, float to, float duration, std::function<void(float)> set,
               Options options) {
  // The start is fixed by the caller, so there is no begin, and Step and Kill skip the empty
  // function.
  return TweenerOf(owner).Add(duration, options, nullptr, [from, to, set](float k) { set(Lerp(from, to, k)); });
}

}  // namespace Platform::Tween
