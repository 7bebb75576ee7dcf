#pragma once
// Stand-ins for the subsystems the game core calls, recording what they were asked.
#include <string>
#include <vector>

#include "core/level/Tutorial.h"
#include "core/services/Services.h"

namespace Fakes {

struct Tracking : Services::ITracking {
  std::vector<std::pair<std::string, std::string>> events;
  void SendEvent(const std::string& n, const std::string& v) override { events.push_back({n, v}); }
  int Count(const std::string& n) const {
    int c = 0;
    for (auto& e : events) c += e.first == n;
    return c;
  }
};

// A view that is also a tutorial view, so scripts can run, and a rating view.
struct View : Platform::Component, Base::ITutorialView, Services::IRateView {
  std::vector<std::string> calls;
  std::function<void()> closeCallback;
  void SetCloseCallback(std::function<void()> cb) override { closeCallback = std::move(cb); }
  void ShowHandTap(Platform::Vector2) override { calls.push_back("tap"); }
  void ShowHandTapAndRun(Platform::Vector2) override { calls.push_back("tapAndRun"); }
  void ShowHandRelease(Platform::Vector2) override { calls.push_back("release"); }
  void ShowHandSwipe(Platform::Vector2, Platform::Vector2) override { calls.push_back("swipe"); }
  void HideHand() override { calls.push_back("hide"); }
  void AttachDisplay(const std::string& n, const std::string&) override { calls.push_back("attach " + n); }
  void DetachDisplay(const std::string& n) override { calls.push_back("detach " + n); }
};

// Pushes make a view object at once and report it loaded.
struct Views : Services::IViewManager {
  std::vector<std::string> pushed;
  std::vector<int> popped;
  View* lastView = nullptr;
  void PushView(const std::string& path, Services::UILayer, std::function<void(Platform::Component*)> onLoaded) override {
    pushed.push_back(path);
    lastView = Platform::Engine::Current().CreateGameObject(path)->AddComponent<View>();
    if (onLoaded) onLoaded(lastView);
  }
  void PopView(Services::UILayer layer) override { popped.push_back(static_cast<int>(layer)); }
  void ShowBackground() override {}
  void HideBackground() override {}
  bool IsReady() const override { return true; }
};

}  // namespace Fakes
