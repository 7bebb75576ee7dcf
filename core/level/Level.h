#pragma once
// The level framework: the base classes every mini-game's level and items derive from, the
// hooks through which the session controller drives a level, spawning from object templates,
// touch dispatch and the level-data tokens.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/leveldata/LevelData.h"
#include "core/level/Framing.h"
#include "core/level/Tutorial.h"
#include "platform/engine/Engine.h"

namespace Services {
class IEngineSound;
}

namespace Base {

// What a level sees of the session controller that runs it.
class LevelHost {
 public:
  virtual ~LevelHost() = default;
  virtual void PauseGame() = 0;
  virtual void ResumeGame() = 0;
  virtual void SetWin() = 0;
  virtual void SetLose() = 0;
  virtual bool IsRunning() const = 0;
  virtual float GetDeltaTime() const = 0;
  virtual void SetProgress(float value) = 0;
  virtual void ShowProgressText() = 0;
  virtual void SetProgressText(int value, int maxValue) = 0;
  virtual void AddCash(Platform::Vector2 screenPos) = 0;
  virtual void SetLevelVariable(const std::string& name, int value) = 0;
  virtual int GetLevelIntVariable(const std::string& name, int defaultValue) const = 0;
  // A HUD element that follows a world object, built from the template; null without a HUD.
  virtual Platform::GameObject* AddHUDAttachmentObject(const Platform::ObjectTemplate& t) = 0;
};

class Level : public Platform::Component {
 public:
  // Not owned, and null until Init; PauseGame, ResumeGame, SetWin and SetLose check for that.
  LevelHost* game = nullptr;
  std::string hintId;
  Platform::TextRef data;  // the level's data text; the level collection's entry replaces it
  std::string endTextIdStart, endTextIdEnd;

  virtual bool IsShopLevel() { return false; }
  // Levels that keep a score (the rhythm levels) report it with their result; false otherwise.
  virtual bool GetScoreFacts(int& /*score*/, std::string& /*rank*/, double& /*accuracy*/) const { return false; }
  // The camera that shows the board and the box it frames, for a level that frames its board to
  // the screen; false for a level without a framed board.
  virtual bool GetFramedContent(Platform::Camera*& /*camera*/, Bounds& /*bounds*/) const { return false; }
  virtual void Init(LevelHost* host) { game = host; }
  virtual void BeginLevel(bool /*isRefresh*/) {}
  virtual void EndLevel(bool /*isRefresh*/) {}
  virtual void UpdateLevel(float /*dt*/) {}
  virtual void FixedUpdateLevel(float /*dt*/) {}
  virtual void LateUpdateLevel(float /*dt*/) {}
  virtual std::unique_ptr<TutorialWaitCommand> CreateTutorialWaitCommand(const std::vector<std::string>& words, int& pos);
  virtual Platform::Vector2 GetTutorialScreenPosition(const std::vector<std::string>& words, int& pos);
  virtual void RunTutorialCommand(const std::string& commandName, const std::vector<std::string>& words, int& pos);
  virtual void Cleanup() {}
  virtual void HomeCleanup() {}
  // Entry points of the level scene's touch surface.
  virtual void OnPointerDown(Platform::BaseEventData&) {}
  virtual void OnPointerUp(Platform::BaseEventData&) {}
  virtual void OnDrag(Platform::BaseEventData&) {}

  void PauseGame();
  void ResumeGame();
  void SetWin();
  void SetLose();

  template <class C>
  static void DescribeLevel(Platform::Fields<C>& f) {
    f("hintId", &Level::hintId)("data", &Level::data)("endTextIdStart", &Level::endTextIdStart)(
        "endTextIdEnd", &Level::endTextIdEnd);
  }
};

class LevelItem : public Platform::Component {};

// A looping sound a level keeps while it runs (its ambience): Play at BeginLevel, Stop at
// EndLevel; stopping what does not play is harmless.
class SoundLoop {
 public:
  // Starts `soundId` at `volume` (0..1) when the game has sound.
  void Play(const std::string& soundId, float volume);
  void Stop();

 private:
  int handle = 0;
};

// The engine loop an object carries: its first component that offers Services::IEngineSound,
// or null (also for a null object).
Services::IEngineSound* EngineSoundOf(const Platform::GameObject* o);

// A car look a level may spawn: a group name and the prefab path of its model.
struct CarGroupEntry {
  std::string groupName;
  std::string path;
  static void Describe(Platform::Fields<CarGroupEntry>& f) {
    f("groupName", &CarGroupEntry::groupName)("path", &CarGroupEntry::path);
  }
};

// Generic level base: TLevel is the concrete level, TItem its item base.
template <class TLevel, class TItem>
class LevelGeneric : public Level {
 public:
  // Set it before loading templates: the cache key leaves this prefix out, so paths already looked
  // up keep their old result after a change.
  std::string templatePath;
  std::map<std::string, std::shared_ptr<const Platform::ObjectTemplate>> templateCache;
  std::map<std::string, std::vector<std::string>> templateGroups;
  // Handles, not pointers, so an item whose object was destroyed elsewhere reads as null and the
  // loops pass over it.
  std::vector<Platform::Handle<TItem>> levelItems;
  bool autoAddLevelItems = true;
  bool processTouch = false;
  std::unique_ptr<Tutorial> tutorial;
  // Static, so shared by all levels of the same TLevel and TItem. An override of LoadData(tokens,
  // count) must not call LoadData(text), which would clear the list it is reading.
  static inline std::vector<std::string> tokens;  // scratch for one LoadData call

  template <class C>
  static void DescribeLevel(Platform::Fields<C>& f) {
    // This function hides the base one, so without this call hintId, data and the end text ids
    // would not be described.
    Level::DescribeLevel(f);
    f("autoAddLevelItems", &LevelGeneric::autoAddLevelItems);
  }

  void OnCreated() override {
    templateCache.clear();
    templateGroups.clear();
    levelItems.clear();
    tutorial.reset();
  }
  void OnDestroy() override { OnTeardown(); }
  // Drops the handles only; it neither ends the items nor destroys their objects.
  virtual void OnTeardown() { levelItems.clear(); }

  // The folder of the level's templates; they are parsed now (the level's load frame), so the
  // first spawn of each mid-level only builds it.
  void SetTemplatePath(const std::string& path) {
    templatePath = path;
    Platform::Engine::Current().GetResources().PrepareTemplates(path);
  }
  void RegisterTemplateGroup(const std::string& groupName, const std::string& path) {
    templateGroups[groupName].push_back(path);
  }
  // Cached template at templatePath + "/" + path; null (also cached) when none exists.
  std::shared_ptr<const Platform::ObjectTemplate> GetTemplate(const std::string& path) {
    if (auto it = templateCache.find(path); it != templateCache.end()) return it->second;
    auto t = Platform::Engine::Current().GetResources().LoadTemplate(templatePath + "/" + path);
    templateCache[path] = t;
    return t;
  }
  Platform::GameObject* SpawnObject(const std::string& path, Platform::GameObject* parent) {
    return SpawnObject(*Require(path), parent);
  }
  Platform::GameObject* SpawnObject(const Platform::ObjectTemplate& t, Platform::GameObject* parent) {
    return Platform::Engine::Current().Instantiate(t, parent);
  }
  Platform::GameObject* SpawnObject(const std::string& path, Platform::Vector3 position, Platform::Quaternion rotation,
                                    Platform::GameObject* parent) {
    return SpawnObject(*Require(path), position, rotation, parent);
  }
  Platform::GameObject* SpawnObject(const Platform::ObjectTemplate& t, Platform::Vector3 position,
                                    Platform::Quaternion rotation, Platform::GameObject* parent) {
    return Platform::Engine::Current().Instantiate(t, position, rotation, parent);
  }
  TItem* SpawnItem(const std::string& path, Platform::GameObject* parent) { return Adopt(SpawnObject(path, parent)); }
  TItem* SpawnItem(const Platform::ObjectTemplate& t, Platform::GameObject* parent) { return Adopt(SpawnObject(t, parent)); }
  TItem* SpawnItem(const std::string& path, Platform::Vector3 position, Platform::Quaternion rotation,
                   Platform::GameObject* parent) {
    return Adopt(SpawnObject(path, position, rotation, parent));
  }
  // One path of the group, drawn uniformly; null when the group was never registered.
  TItem* SpawnRandomGroupItem(const std::string& groupName, Platform::GameObject* parent) {
    auto it = templateGroups.find(groupName);
    if (it == templateGroups.end() || it->second.empty()) return nullptr;
    int count = static_cast<int>(it->second.size());
    int index = Platform::Engine::Current().GetRandom().Range(0, count);
    return SpawnItem(it->second[static_cast<size_t>(index)], parent);
  }
  void AddItem(TItem* item) {
    item->SetLevel(static_cast<TLevel*>(this));
    item->BeginLevel();
    levelItems.push_back(item);
  }
  // Whether the item is in levelItems already.
  bool IsListed(const TItem* item) const {
    for (const auto& h : levelItems)
      if (h.Get() == item) return true;
    return false;
  }
  void LoadTutorial(const std::string& tutorialName) {
    UnloadTutorial();
    tutorial = std::make_unique<Tutorial>(this);
    if (!tutorial->Load(tutorialName)) tutorial.reset();
  }
  void UnloadTutorial() {
    if (!tutorial) return;
    tutorial->Unload();
    tutorial.reset();
  }
  // Tokenises the data text and hands the tokens to LoadData(tokens, count).
  void LoadData(const Platform::TextAsset& text) {
    tokens.clear();
    Tokenize(text.text, tokens);
    try {
      LoadData(tokens, static_cast<int>(tokens.size()));
    } catch (...) {
      tokens.clear();
      throw;
    }
    tokens.clear();
  }
  virtual void LoadData(const std::vector<std::string>& /*tokens*/, int /*numTokens*/) {}

  void OnPointerDown(Platform::BaseEventData& e) override {
    if (processTouch && dynamic_cast<Platform::PointerEventData*>(&e)) ProcessPointerDown(static_cast<Platform::PointerEventData&>(e));
  }
  void OnPointerUp(Platform::BaseEventData& e) override {
    if (processTouch && dynamic_cast<Platform::PointerEventData*>(&e)) ProcessPointerUp(static_cast<Platform::PointerEventData&>(e));
  }
  void OnDrag(Platform::BaseEventData& e) override {
    if (processTouch && dynamic_cast<Platform::PointerEventData*>(&e)) ProcessDrag(static_cast<Platform::PointerEventData&>(e));
  }
  virtual void ProcessPointerDown(Platform::PointerEventData&) {}
  virtual void ProcessPointerUp(Platform::PointerEventData&) {}
  virtual void ProcessDrag(Platform::PointerEventData&) {}

  void BeginLevel(bool /*isRefresh*/) override {
    // The scene's items are adopted once: one the level spawned before this begin is listed
    // already, and adding it again would begin it twice and run its hooks twice a step.
    if (autoAddLevelItems)
      for (TItem* item : Platform::Engine::Current().FindObjectsOfType<TItem>())
        if (!IsListed(item)) AddItem(item);
    if (data.asset) LoadData(*data.asset);
    processTouch = true;
  }
  void EndLevel(bool /*isRefresh*/) override {
    processTouch = false;
    for (auto& h : levelItems)
      if (TItem* item = h.Get()) item->EndLevel();
    UnloadTutorial();
  }
  void UpdateLevel(float dt) override {
    size_t n = levelItems.size(), w = 0;
    for (size_t i = 0; i < n; ++i) {
      Platform::Handle<TItem> h = levelItems[i];
      TItem* item = h.Get();
      if (!item) continue;  // its scene object is gone
      if (item->IsDeleted()) {
        item->SetLevel(nullptr);
        item->EndLevel();
        Platform::Engine::Current().Destroy(item->GetGameObject());
        continue;
      }
      item->UpdateLevel(dt);
      levelItems[w++] = h;
    }
    // Items added during the pass lie beyond n and are kept.
    if (w < n) levelItems.erase(levelItems.begin() + static_cast<long>(w), levelItems.begin() + static_cast<long>(n));
    if (tutorial) tutorial->Step(dt);
  }
  void FixedUpdateLevel(float dt) override {
    for (size_t i = 0; i < levelItems.size(); ++i)
      if (TItem* item = levelItems[i].Get(); item && !item->IsDeleted()) item->FixedUpdateLevel(dt);
  }
  void LateUpdateLevel(float dt) override {
    for (size_t i = 0; i < levelItems.size(); ++i)
      if (TItem* item = levelItems[i].Get(); item && !item->IsDeleted()) item->LateUpdateLevel(dt);
  }
  void Cleanup() override {
    for (auto& h : levelItems)
      if (TItem* item = h.Get(); item && item->IsDeleted()) Platform::Engine::Current().Destroy(item->GetGameObject());
  }
  void HomeCleanup() override { UnloadTutorial(); }

 private:
  // Turns a missing template into an error. GetTemplate caches the miss, so asking again for the
  // same path throws again without another load.
  std::shared_ptr<const Platform::ObjectTemplate> Require(const std::string& path) {
    auto t = GetTemplate(path);
    if (!t) throw Platform::ContentError("no template \"" + templatePath + "/" + path + "\"");
    return t;
  }
  TItem* Adopt(Platform::GameObject* o) {
    TItem* item = o->GetComponent<TItem>();
    if (!item) throw Platform::ContentError("template \"" + o->name + "\" has no item component of this level");
    AddItem(item);
    return item;
  }
};

// Base for concrete items, tied to one level type. The level is held by handle, so a result raised
// after the level is gone is dropped.
template <class TLevel, class TItem>
class LevelItemGeneric : public LevelItem, public Platform::IPointerDownHandler, public Platform::IPointerUpHandler,
                         public Platform::IDragHandler {
 public:
  void SetLevel(TLevel* l) { level = l; }
  TLevel* GetLevel() const { return level.Get(); }
  virtual void OnTeardown() {}
  void OnDestroy() override { OnTeardown(); }
  // An override must call this version, or touch stays off and an earlier Delete stays in force.
  virtual void BeginLevel() {
    isDeleted = false;
    processTouch = true;
  }
  virtual void EndLevel() { processTouch = false; }
  virtual void UpdateLevel(float) {}
  virtual void FixedUpdateLevel(float) {}
  virtual void LateUpdateLevel(float) {}
  // Only raises the flag, so an item may call it from its own update: the object stays until the
  // level's next UpdateLevel or Cleanup. Meanwhile the fixed and late updates skip it.
  void Delete() { isDeleted = true; }
  bool IsDeleted() const { return isDeleted; }

  void OnPointerDown(Platform::BaseEventData& e) override {
    if (processTouch && dynamic_cast<Platform::PointerEventData*>(&e)) ProcessPointerDown(static_cast<Platform::PointerEventData&>(e));
  }
  void OnPointerUp(Platform::BaseEventData& e) override {
    if (processTouch && dynamic_cast<Platform::PointerEventData*>(&e)) ProcessPointerUp(static_cast<Platform::PointerEventData&>(e));
  }
  void OnDrag(Platform::BaseEventData& e) override {
    if (processTouch && dynamic_cast<Platform::PointerEventData*>(&e)) ProcessDrag(static_cast<Platform::PointerEventData&>(e));
  }
  virtual void ProcessPointerDown(Platform::PointerEventData&) {}
  virtual void ProcessPointerUp(Platform::PointerEventData&) {}
  virtual void ProcessDrag(Platform::PointerEventData&) {}

 protected:
  // Goes through the level and not straight to the host, so the level's haptics and Cleanup come
  // first.
  void SetWin() {
    if (TLevel* l = level.Get()) l->SetWin();
  }
  void SetLose() {
    if (TLevel* l = level.Get()) l->SetLose();
  }
  Platform::Handle<TLevel> level;
  bool isDeleted = false;
  bool processTouch = false;
};

// The level scene's touch surface: touches that hit nothing else go to the scene's level.
class LevelTouchSurface : public Platform::TouchSurface,
                          public Platform::IPointerDownHandler,
                          public Platform::IPointerUpHandler,
                          public Platform::IDragHandler {
 public:
  // Forwards without a gate of its own; in a LevelGeneric, processTouch decides whether the touch
  // counts.
  void OnPointerDown(Platform::BaseEventData& e) override;
  void OnPointerUp(Platform::BaseEventData& e) override;
  void OnDrag(Platform::BaseEventData& e) override;

 private:
  Level* FindLevel() const;
};

// Registers the framework's component types by name.
void RegisterLevelComponents();

}  // namespace Base
