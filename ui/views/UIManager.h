#pragma once
// The view stack: one stack of views per layer. Pushing creates a view from its template under
// the layer's node and plays its show animation; popping plays the hide animation and destroys
// it; a full-screen view hides what it covers. Only one push or pop runs at a time: requests
// that arrive meanwhile wait in a queue and run one per frame, in order.
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/views/UIView.h"

class UIManager : public Platform::Component, public Services::IViewManager {
 public:
  static constexpr int COUNT = 3;

  class ViewCommand {
   public:
    virtual ~ViewCommand() = default;
    virtual void Run(UIManager& manager) = 0;
  };
  class PushViewCommand : public ViewCommand {
   public:
    std::string path;
    int layer = 0;
    std::function<void(UIView*)> callback;
    void Run(UIManager& m) override { m.PushView_Internal(path, layer, callback); }
  };
  class PopViewCommand : public ViewCommand {
   public:
    int layer = 0;
    std::function<void()> callback;
    void Run(UIManager& m) override { m.PopView_Internal(layer, callback); }
  };
  class GetTopViewCommand : public ViewCommand {
   public:
    int layer = 0;
    std::function<void(UIView*)> callback;
    void Run(UIManager& m) override { m.GetTopView_Internal(layer, callback); }
  };

  Platform::Handle<Platform::Camera> uiCamera;
  std::vector<Platform::Handle<Platform::GameObject>> LayerTransforms;  // one node per layer
  // A full-screen backdrop shown by ShowBackground: the canvas is drawn over the 3D scene, so
  // hiding the level while it loads takes an opaque layer of the UI itself.
  Platform::Handle<Platform::GameObject> background;
  float backgroundFadeTime = 0.25f;  // seconds the loading card takes to fade out
  std::map<std::string, std::shared_ptr<const Platform::ObjectTemplate>> templateCache;
  std::array<std::vector<Platform::Handle<UIView>>, COUNT> viewStacks;
  std::deque<std::unique_ptr<ViewCommand>> queueCommands;
  bool isInTransition = false;

  static void Describe(Platform::Fields<UIManager>& f);
  // The registered instance of the running engine, or null.
  static UIManager* Instance();

  void OnCreated() override;
  // Moves the view stack to the kept objects, whose updates run last: attachments are placed
  // after every level object has moved.
  void Start() override;
  void OnDestroy() override;
  // Runs at most one queued command per frame.
  void Update(float dt) override;

  // Pushes the template at path on a layer; the callback gets the view once it is shown.
  void PushView(const std::string& path, int layer, std::function<void(UIView*)> callback);
  // Pops the top view of a layer; the callback runs after it is destroyed. An empty layer: nothing.
  void PopView(int layer, std::function<void()> callback);
  // Pops the top of the view's layer, whichever view that is.
  void PopView(UIView* view, std::function<void()> callback);
  // The top view of a layer (null when empty), answered after every earlier request.
  void GetTopView(int layer, std::function<void(UIView*)> callback);
  // The lowest view of the layer that is a T, or null.
  template <class T>
  T* GetActiveView(int layer) {
    if (!CheckLayer(layer, "GetActiveView")) return nullptr;
    for (auto& h : viewStacks[static_cast<size_t>(layer)])
      if (T* t = dynamic_cast<T*>(h.Get())) return t;
    return nullptr;
  }
  bool IsLayerEmpty(int layer);
  bool IsInTransition() const { return isInTransition; }
  bool IsReady() const override { return !isInTransition && queueCommands.empty(); }
  // Ends in the first frame in which the manager is ready (checked at once, then once per frame).
  Platform::Routine WaitForReady();
  // The loading card over the HUD and views: shown at once, faded out when the load is done.
  void ShowBackground() override;
  void HideBackground() override;
  // True while the loading card is up (fading included).
  bool IsBackgroundShown() const;

  void PushView_Internal(const std::string& path, int layer, std::function<void(UIView*)> callback);
  void PopView_Internal(int layer, std::function<void()> callback);
  void GetTopView_Internal(int layer, const std::function<void(UIView*)>& callback);
  // The template at path, loaded on first use and cached; an exception naming the path when none exists.
  std::shared_ptr<const Platform::ObjectTemplate> GetTemplate(const std::string& path);

  // The game core's view of the stack.
  void PushView(const std::string& path, Services::UILayer layer,
                std::function<void(Platform::Component*)> onLoaded) override;
  void PopView(Services::UILayer layer) override;
  bool HasView(const std::string& path) override;

  // Views of a layer, bottom first (views destroyed from outside are left out).
  std::vector<UIView*> Views(int layer);

 private:
  bool CheckLayer(int layer, const char* op);
  std::vector<Platform::Handle<UIView>>& Stack(int layer);
  Platform::Routine FadeBackground(int turn);
  void SetBackgroundAlpha(float alpha);
  int backgroundTurn = 0;  // each show or hide starts a new turn; a fade of an older one stops
  Platform::Routine PushRoutine(Platform::Handle<UIView> view, int layer, std::function<void(UIView*)> callback);
  Platform::Routine PopRoutine(int layer, std::function<void()> callback);
  // Hides (on push) or reveals (on pop) the views a full-screen view covers.
  Platform::Routine SetCoveredVisible(std::vector<Platform::Handle<UIView>> below, bool visible);
  static bool Animating(const Platform::Handle<UIView>& v);
};

// Registers "UIManager" (idempotent).
void RegisterViewComponents();
