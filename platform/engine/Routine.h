#pragma once
// Routines: work that spans frames, written as C++20 coroutines. A routine is started by a
// component (Component::StartRoutine); its first step runs inside that call, later steps run
// once per frame after the updates, and it ends with its owner.
//
//   Routine Fade() { co_await NextFrame(); co_await Seconds(0.5f); co_await Until([&]{ return done; }); }
//   co_await OtherRoutine();   // runs the other routine to its end first
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace Platform {

// One suspension: the routine resumes in the first routine pass in which ready() holds.
struct Wait {
  std::function<bool()> ready;
  bool checkAtOnce = false;  // Until(): resume without suspending when already true
};

Wait NextFrame();
Wait Seconds(float scaledSeconds);
Wait RealSeconds(float realSeconds);
Wait Until(std::function<bool()> condition);
Wait While(std::function<bool()> condition);

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    std::function<bool()> wait;
    Handle child;   // routine this one awaits
    Handle parent;  // routine that awaits this one
    std::exception_ptr error;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    struct WaitAwaiter {
      promise_type* self;
      Wait w;
      bool await_ready() const { return w.checkAtOnce && w.ready(); }
      void await_suspend(Handle) { self->wait = std::move(w.ready); }
      void await_resume() const {}
    };
    WaitAwaiter await_transform(Wait w) { return {this, std::move(w)}; }

    struct RoutineAwaiter {
      promise_type* self;
      Routine& inner;
      bool await_ready();
      void await_suspend(Handle me);
      void await_resume();
    };
    RoutineAwaiter await_transform(Routine&& r) { return {this, r}; }
    RoutineAwaiter await_transform(Routine& r) { return {this, r}; }
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : h(std::exchange(o.h, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h) h.destroy();
      h = std::exchange(o.h, {});
    }
    return *this;
  }
  ~Routine() {
    if (h) h.destroy();
  }
  bool Valid() const { return static_cast<bool>(h); }
  bool Done() const { return !h || h.done(); }
  // Runs the first step (the routine's code up to its first wait).
  void Begin();
  // Resumes the innermost awaited step when its wait is over; returns true once finished.
  // An exception thrown inside the routine is rethrown here.
  bool Tick();

 private:
  explicit Routine(Handle handle) : h(handle) {}
  Handle h;
};

}  // namespace Platform
