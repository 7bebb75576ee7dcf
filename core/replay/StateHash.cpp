#include "core/replay/StateHash.h"

#include <cstring>

#include "core/application/GameApplication.h"
#include "core/game/Game.h"

namespace Replay {

namespace {

// 64-bit FNV-1a over the bytes fed to it: simple, and the same everywhere.
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  void Float(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Bytes(&bits, 4);
  }
  void Int(int64_t v) { Bytes(&v, 8); }
  void Text(const std::string& s) {
    Int(static_cast<int64_t>(s.size()));
    Bytes(s.data(), s.size());
  }
  void Vec(Platform::Vector3 v) {
    Float(v.x);
    Float(v.y);
    Float(v.z);
  }
};

void HashObject(const Platform::GameObject& o, Hasher& h, uint32_t& count) {
  if (o.IsDestroyed()) return;
  ++count;
  h.Text(o.name);
  h.Int(o.IsActiveSelf());
  // An inactive subtree does not move; its children need no visit.
  if (!o.IsActiveSelf()) return;
  h.Vec(o.localPosition);
  h.Float(o.localRotation.x);
  h.Float(o.localRotation.y);
  h.Float(o.localRotation.z);
  h.Float(o.localRotation.w);
  h.Vec(o.localScale);
  h.Int(static_cast<int64_t>(o.GetChildren().size()));
  for (auto& child : o.GetChildren()) HashObject(*child, h, count);
}

StateHash Hash(Platform::Engine& engine, uint32_t* objects) {
  StateHash s;
  Hasher poses;
  uint32_t count = 0;
  std::vector<Platform::Scene*> scenes = engine.Scenes().GetLoadedScenes();
  if (Platform::Scene* p = engine.Scenes().PersistentScene()) scenes.push_back(p);
  for (Platform::Scene* scene : scenes) {
    poses.Text(scene->name);
    for (auto& root : scene->GetRootGameObjects()) HashObject(*root, poses, count);
  }
  s.poses = poses.h;

  Hasher level;
  Game* game = Game::Instance();
  if (game) {
    level.Int(static_cast<int64_t>(game->state));
    if (Base::Level* l = game->GetLevel(); l && !l->IsDestroyed()) {
      level.Text(l->TypeName());
      level.Text(Platform::DumpFields(*l).dump());
    }
  }
  s.level = level.h;

  Hasher app;
  if (GameApplication* a = GameApplication::Find()) {
    app.Int(a->GetCashAmount());
    app.Int(a->GetLevelNumber());
    app.Text(a->GetLevelName());
  }
  if (game) app.Int(game->endGameShown);
  app.Float(engine.GetTime().timeScale);
  app.Bytes(&engine.GetTime().time, sizeof(engine.GetTime().time));
  s.app = app.h;
  if (objects) *objects = count;
  return s;
}

}  // namespace

StateHash HashState(Platform::Engine& engine) { return Hash(engine, nullptr); }

Check CheckState(Platform::Engine& engine) {
  Check c;
  c.hash = Hash(engine, &c.objects);
  GameApplication* a = GameApplication::Find();
  if (a) c.cash = a->GetCashAmount();
  if (Game* g = Game::Instance(); g && g->GetLevel() && !g->GetLevel()->IsDestroyed())
    c.level = (a ? a->GetLevelName() + " " : std::string()) + "(" + g->GetLevel()->TypeName() + ")";
  return c;
}

}  // namespace Replay
