#pragma once
// Screen states on a stack: the top state is current, states below it are suspended. A state
// shows its screen object (guiMain) while entered or resumed and hides it otherwise.
#include <vector>

#include "platform/engine/Engine.h"
#include "sdk/foundation/Singletons.h"

namespace Corvane {

template <class T = void>
class IState;

// The base state (IState<> names it). Hooks in slot order: onSuspend, onResume, onEnter, onExit.
template <>
class IState<void> : public Platform::Component {
 public:
  Platform::Handle<Platform::GameObject> guiMain;  // the scene object that holds the state's screen

  virtual void onSuspend() { ShowScreen(false); }
  virtual void onResume() { ShowScreen(true); }
  virtual void onEnter() { ShowScreen(true); }
  virtual void onExit() { ShowScreen(false); }

  template <class F>
  static void Describe(F& f) {
    f("guiMain", &IState::guiMain);
  }

 private:
  void ShowScreen(bool value) {
    if (guiMain) guiMain->SetActive(value);
  }
};

// A state that publishes itself as T::Instance() from its creation until it is destroyed or
// the application quits.
template <class T>
class IState : public IState<void> {
 public:
  static T* Instance() { return Utilities::Detail::Slot<T>().Get(); }
  void OnCreated() override { Utilities::Detail::Slot<T>() = GetGameObject()->template GetComponent<T>(); }
  void OnDestroy() override {
    auto& slot = Utilities::Detail::Slot<T>();
    if (slot.Get() == this || !slot) slot.Reset();
  }
  void OnApplicationQuit() override { Utilities::Detail::Slot<T>().Reset(); }
};

class StateMachine : public Utilities::SingletonComponent<StateMachine> {
 public:
  std::vector<Platform::Handle<IState<>>> stateStack;  // top = back

  int Count() const { return static_cast<int>(stateStack.size()); }
  // The top state, or null when the stack is empty (or its object is gone).
  IState<>* CurrentState() const { return stateStack.empty() ? nullptr : stateStack.back().Get(); }

  // Suspends the current state (when asked) and enters the new one on top.
  void PushState(IState<>* state, bool suspendCurrState = true);
  // Exits the top state and resumes the one below if its object still exists.
  void PopState();
  // Suspends and exits every state (top first), then enters the new one. useLoading has no effect.
  void SwitchState(IState<>* state, bool useLoading = true);
  // Suspends and exits the top state, then enters the new one.
  void ReplaceState(IState<>* state);
  // Exits every state (top first, no suspend), then enters the new one.
  void RefreshWithState(IState<>* state);

 private:
  IState<>* PopTop();
  void Enter(IState<>* state);
};

}  // namespace Corvane
