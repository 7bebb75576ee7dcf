/*
 * Drives the hooks of stacked states as they are pushed, popped or swapped. PopTop removes an
 * entry before its hooks run, and a state whose object is gone comes back null and gets none.
 */
#include "sdk/foundation/StateMachine.h"

namespace Corvane {

IState<>* StateMachine::PopTop() {
  IState<>* top = stateStack.back().Get();
  stateStack.pop_back();
  return top;
}

void StateMachine::Enter(IState<>* state) {
  // The state goes on the stack first, so its onEnter already sees it as current. A null state
  // still takes an entry.
  stateStack.emplace_back(state);
  if (state) state->onEnter();
}

void StateMachine::PushState(IState<>* state, bool suspendCurrState) {
  if (!stateStack.empty() && suspendCurrState)
    if (IState<>* top = CurrentState()) top->onSuspend();
  Enter(state);
}

void StateMachine::PopState() {
  if (stateStack.empty()) return;
  if (IState<>* top = PopTop()) top->onExit();
  if (IState<>* below = CurrentState()) below->onResume();
}

void StateMachine::SwitchState(IState<>* state, bool) {
  while (!stateStack.empty()) {
    if (IState<>* top = PopTop()) {
      // RefreshWithState leaves this hook out.
      top->onSuspend();
      top->onExit();
    }
  }
  Enter(state);
}

void StateMachine::ReplaceState(IState<>* state) {
  if (!stateStack.empty()) {
    if (IState<>* top = PopTop()) {
      top->onSuspend();
      top->onExit();
    }
  }
  Enter(state);
}

void StateMachine::RefreshWithState(IState<>* state) {
  while (!stateStack.empty())
    if (IState<>* top = PopTop()) top->onExit();
  Enter(state);
}

}  // namespace Corvane
