/*
 * Drives coroutines from the frame loop. Each wait is a predicate stored in the promise, and Tick
 * tests that of the innermost awaited routine before resuming it. Awaiting another routine links
 * the two promises as parent and child, so control goes down that chain and comes back up when the
 * inner one ends.
 */
#include "platform/engine/Routine.h"

#include "platform/engine/Engine.h"

namespace Platform {

Wait NextFrame() {
  int frame = Engine::Current().GetTime().frameCount;
  return {[frame] { return Engine::Current().GetTime().frameCount > frame; }, false};
}

Wait Seconds(float scaledSeconds) {
  double until = Engine::Current().GetTime().time + scaledSeconds;
  return {[until] { return Engine::Current().GetTime().time >= until; }, false};
}

Wait RealSeconds(float realSeconds) {
  double until = Engine::Current().GetTime().unscaledTime + realSeconds;
  return {[until] { return Engine::Current().GetTime().unscaledTime >= until; }, false};
}

Wait Until(std::function<bool()> condition) { return {std::move(condition), true}; }

Wait While(std::function<bool()> condition) {
  return {[c = std::move(condition)] { return !c(); }, true};
}

bool Routine::promise_type::RoutineAwaiter::await_ready() {
  // The inner routine's first step runs here; if that already finishes it, the outer one goes on
  // without suspending.
  inner.Begin();
  return inner.Done();
}

void Routine::promise_type::RoutineAwaiter::await_suspend(Handle me) {
  self->child = inner.h;
  inner.h.promise().parent = me;
}

void Routine::promise_type::RoutineAwaiter::await_resume() {
  self->child = {};
  // Passes an inner failure on into the awaiting routine, which may catch it at its co_await.
  if (inner.h && inner.h.promise().error) std::rethrow_exception(inner.h.promise().error);
}

void Routine::Begin() {
  if (h && !h.done()) h.resume();
}

bool Routine::Tick() {
  if (!h) return true;
  if (h.done()) {
    if (h.promise().error) std::rethrow_exception(std::exchange(h.promise().error, nullptr));
    return true;
  }
  Handle cur = h;
  while (cur.promise().child) cur = cur.promise().child;
  auto& p = cur.promise();
  if (p.wait && !p.wait()) return false;
  // Cleared before resuming, because the resumed code may store its next wait here.
  p.wait = nullptr;
  cur.resume();
  // A finished inner routine hands control back to the one awaiting it in the same pass.
  while (cur.done() && cur.promise().parent) {
    // The parent link is taken out first, so a parent is resumed once per finished child.
    Handle parent = std::exchange(cur.promise().parent, {});
    parent.resume();
    cur = parent;
  }
  if (h.done() && h.promise().error) std::rethrow_exception(std::exchange(h.promise().error, nullptr));
  return h.done();
}

}  // namespace Platform
