// RoadChase played in the headless engine: levels from data texts and shipped levels, driven by
// the same pointer input a player uses.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/Play.h"
#include "minigames/RoadChase/RoadChase.h"
#include "minigames/RoadChase/model/LevelSet.h"
#include "tests/support/Levels.h"
#include "tests/support/TestSupport.h"

using namespace Platform;
using RoadChase::ChaseCar;

namespace {
struct Sounds : Services::ISound {
  std::vector<std::string> played;
  void PlaySound(const std::string& id) override { played.push_back(id); }
  void PlayGroup(const std::string& group) override { played.push_back(group); }
  void PlayMusic(const std::string&) override {}
  int PlayLoop(const std::string& id, float) override {
    played.push_back(id);
    return 1;
  }
  void StopLoop(int) override {}
  int Count(const std::string& id) const { return static_cast<int>(std::count(played.begin(), played.end(), id)); }
};

// A session on one RoadChase data text, driven frame by frame.
struct ChaseSession : TestSupport::LevelTextSession {
  Sounds sounds;
  explicit ChaseSession(const std::string& text, const std::string& scene = "RoadChase", uint64_t seed = 3)
      : LevelTextSession(scene, text, false, seed) {
    E().SetService<Services::ISound>(&sounds);
  }
  ~ChaseSession() { E().SetService<Services::ISound>(nullptr); }
  RoadChase::Level* Level() { return RunningLevel<RoadChase::Level>(); }
  RoadChase::Car* Car() { return Level() ? Level()->GetCar() : nullptr; }
  void Tap() {
    Vector2 p = E().ScreenSize() * 0.5f;
    E().GetInput().Press(p);
    session->Frame();
    E().GetInput().Release(p);
    session->Frame();
  }
  void Frames(int n) {
    for (int i = 0; i < n && session->Results().empty(); ++i) session->Frame();
  }
  template <class F>
  bool FramesUntil(int n, F done) {
    for (int i = 0; i < n; ++i) {
      if (done()) return true;
      if (!session->Results().empty()) return done();
      session->Frame();
    }
    return done();
  }
  std::vector<ChaseCar*> Chasers() {
    std::vector<ChaseCar*> out;
    for (auto& h : Level()->chaseCars)
      if (ChaseCar* c = h.Get()) out.push_back(c);
    return out;
  }
  bool Won() { return session->Results().size() == 1u && session->Results()[0].won; }
  bool Lost() { return session->Results().size() == 1u && !session->Results()[0].won; }
};
}  // namespace

TEST(RoadChase, Debug) {
  TestSupport::LevelTextSession s("RoadChaseDesert", "1 6 3.0", true, 1);
  auto* l = s.RunningLevel<RoadChase::Level>();
  ASSERT_NE(l, nullptr);
  for (int i = 0; i < 500 && s.session->Results().empty(); ++i) {
    s.session->Frame();
    l = s.RunningLevel<RoadChase::Level>();
    if (!l) break;
    if (i % 10) continue;
    auto* car = l->GetCar();
    Vector3 p = car->GetPosition();
    std::printf("f%d car z%.1f hits %d peel %d", i, p.z, l->curHitTargets, car->HasBananaPeel());
    if (car->HasBananaPeel()) std::printf(" px %.2f", car->curBananaPeel->GetGameObject()->GetPosition().x);
    for (auto* c : s.E().FindObjectsOfType<ChaseCar>()) {
      Vector3 q = c->GetPosition();
      std::printf(" [st%d %.1f %.1f %.1f a%.2f t%.2f]", static_cast<int>(c->state), q.x, q.y, p.z - q.z, c->angryAlpha, c->angryTimer);
    }
    for (auto* b : s.E().FindObjectsOfType<RoadChase::BananaPeel>()) {
      Vector3 q = b->GetGameObject()->GetPosition();
      if (b->state != RoadChase::BananaPeel::State::IDLE) std::printf(" {peel st%d %.1f %.1f}", static_cast<int>(b->state), q.x, p.z - q.z);
    }
    std::printf("\n");
  }
  if (!s.session->Results().empty()) std::printf("result %d\n", s.session->Results()[0].won);
}
