/*
 * Reduces the engine's state to three separate hashes, so that a difference points to the scene
 * poses, the running level or the game's totals. Hash walks the loaded scenes and their object
 * trees, feeding each child's hash into its parent's, and can list the top two levels by path on
 * the way. HashState returns just the hashes; CheckState also fills in the readable figures and
 * folds the listed hashes to 32 bits.
 */
#include "core/replay/StateHash.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "core/application/GameApplication.h"
#include "core/game/Game.h"

namespace Replay {

// XORs the two halves together: 0x0000000100000001 folds to 0, so 1 is returned.
uint32_t FoldHash(uint64_t hash) {
  auto folded = static_cast<uint32_t>(hash ^ (hash >> 32));
  return folded ? folded : 1;  // 0 marks an object gone
}

// This is 32-bit FNV-1a. Bytes are read as unsigned, since a signed char would give non-ASCII
// names another key on some platforms.
uint32_t PathKey(const std::string& path) {
  uint32_t h = 2166136261u;
  for (unsigned char ch : path) h = (h ^ ch) * 16777619u;
  return h;
}

namespace {

// 64-bit FNV-1a over the bytes fed to it: simple, and the same everywhere.
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  // Goes by the bit pattern, so 0.0 and -0.0 count as different.
  void Float(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Bytes(&bits, 4);
  }
  void Int(int64_t v) { Bytes(&v, 8); }
  // The length goes in first, so "ab" then "c" does not feed the same bytes as "a" then "bc".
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

// The subtree's hash; objects down to the second level are also listed by path (for naming
// what differs). Siblings of one name are told apart by "#N", the N-th of that name.
uint64_t HashObject(const Platform::GameObject& o, const std::string& path, int depth, uint32_t& count,
                    std::vector<NamedHash>* named) {
  Hasher h;
  ++count;
  h.Text(o.name);
  h.Int(o.IsActiveSelf());
  // An inactive subtree does not move; its children need no visit.
  if (o.IsActiveSelf()) {
    h.Vec(o.localPosition);
    h.Float(o.localRotation.x);
    h.Float(o.localRotation.y);
    h.Float(o.localRotation.z);
    h.Float(o.localRotation.w);
    h.Vec(o.localScale);
    h.Int(static_cast<int64_t>(o.GetChildren().size()));
    // A root at depth 0 lists its children; at depth 1 this is false, so grandchildren get no path
    // and no list entry, yet still count in the hash.
    bool listChildren = named && depth < 1;
    std::map<std::string, int> seen;
    for (auto& child : o.GetChildren())
      if (!child->IsDestroyed()) {
        std::string childPath;
        if (listChildren) {
          int n = seen[child->name]++;
          // The first of a name has no suffix: three "Car" children become Car, Car#1 and Car#2.
          childPath = path + "/" + child->name + (n ? "#" + std::to_string(n) : "");
        }
        uint64_t c = HashObject(*child, childPath, depth + 1, count, listChildren ? named : nullptr);
        h.Bytes(&c, 8);
      }
  }
  // The children have been added by now, so the list holds them before their parent until Hash
  // sorts it.
  if (named && named->size() < MAX_NAMED) named->push_back({path, h.h, depth});
  return h.h;
}

StateHash Hash(Platform::Engine& engine, uint32_t* objects, std::vector<NamedHash>* named) {
  StateHash s;
  Hasher poses;
  uint32_t count = 0;
  std::vector<Platform::Scene*> scenes = engine.Scenes().GetLoadedScenes();
  if (Platform::Scene* p = engine.Scenes().PersistentScene()) scenes.push_back(p);
  for (Platform::Scene* scene : scenes) {
    poses.Text(scene->name);
    std::map<std::string, int> seen;
    for (auto& root : scene->GetRootGameObjects())
      if (!root->IsDestroyed()) {
        std::string path;
        if (named) {
          int n = seen[root->name]++;
          path = scene->name + "/" + root->name + (n ? "#" + std::to_string(n) : "");
        }
        uint64_t r = HashObject(*root, path, 0, count, named);
        poses.Bytes(&r, 8);
      }
  }
  // Roots first, so a long list still names every root.
  if (named)
    std::stable_sort(named->begin(), named->end(), [](const NamedHash& a, const NamedHash& b) { return a.depth < b.depth; });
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
  // The raw bytes of the clock go in, so even a last-bit drift in game time shows up as a
  // difference.
  app.Bytes(&engine.GetTime().time, sizeof(engine.GetTime().time));
  s.app = app.h;
  if (objects) *objects = count;
  return s;
}

}  // namespace

StateHash HashState(Platform::Engine& engine) { return Hash(engine, nullptr, nullptr); }

Check CheckState(Platform::Engine& engine, std::vector<NamedHash>* named) {
  Check c;
  std::vector<NamedHash> local;
  std::vector<NamedHash>& list = named ? *named : local;
  // Anything the caller left in the list is dropped, so the entries all belong to this check.
  list.clear();
  c.hash = Hash(engine, &c.objects, &list);
  for (auto& n : list) c.objectHashes.push_back({PathKey(n.path), FoldHash(n.hash)});
  GameApplication* a = GameApplication::Find();
  if (a) c.cash = a->GetCashAmount();
  if (Game* g = Game::Instance(); g && g->GetLevel() && !g->GetLevel()->IsDestroyed())
    c.level = (a ? a->GetLevelName() + " " : std::string()) + "(" + g->GetLevel()->TypeName() + ")";
  return c;
}

}  // namespace Replay
