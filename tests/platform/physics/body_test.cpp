// Bodies among triggers, sleeping, fast motion, triangle meshes and bounces.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/engine/Engine.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {

struct Heard : Component {
  int enters = 0, triggerEnters = 0;
  void OnCollisionEnter(const Collision&) override { ++enters; }
  void OnTriggerEnter(Collider&) override { ++triggerEnters; }
};

struct Scene {
  TestSupport::TestEngine t;
  GameObject* Box(const std::string& name, Vector3 pos, Vector3 size, bool body) {
    GameObject* o = t->CreateGameObject(name);
    o->localPosition = pos;
    o->AddComponent<BoxCollider>()->size = size;
    if (body) o->AddComponent<Rigidbody>();
    return o;
  }
  // A flat square of cells of the given size, as triangles, centred on the origin at y = 0.
  GameObject* Grid(const std::string& name, int cells, float cell, std::function<float(float, float)> height = {}) {
    std::vector<Vector3> p;
    std::vector<uint32_t> idx;
    float half = float(cells) * cell / 2;
    for (int z = 0; z <= cells; ++z)
      for (int x = 0; x <= cells; ++x) {
        float px = float(x) * cell - half, pz = float(z) * cell - half;
        p.push_back({px, height ? height(px, pz) : 0.0f, pz});
      }
    for (int z = 0; z < cells; ++z)
      for (int x = 0; x < cells; ++x) {
        uint32_t a = uint32_t(z * (cells + 1) + x), b = a + 1, c = a + uint32_t(cells + 1), d = c + 1;
        idx.insert(idx.end(), {a, c, b, b, c, d});
      }
    GameObject* g = t->CreateGameObject(name);
    g->AddComponent<MeshCollider>()->SetMesh(p, idx);
    return g;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) t->Step(t->FixedDeltaTime());
  }
};

// A trigger carried by a body detects, but the body rests on its own solid shape.
TEST(Triggers, ATriggerOnABodyIsNoPartOfItsShape) {
  struct Case {
    bool onOwnObject;
    Vector3 offset, size;
  };
  for (Case c : {Case{false, {0, -0.3f, 0}, {1, 1, 1}}, Case{true, {}, {2, 2, 2}}}) {
    Scene s;
    s.Box("ground", {0, -0.5f, 0}, {20, 1, 20}, false);
    GameObject* box = s.Box("box", {0, 2, 0}, {1, 1, 1}, true);
    GameObject* holder = c.onOwnObject ? box : s.t->CreateGameObject("detector", box);
    if (!c.onOwnObject) holder->localPosition = c.offset;
    auto* trigger = holder->AddComponent<BoxCollider>();
    trigger->size = c.size;
    trigger->isTrigger = true;
    auto* heard = box->AddComponent<Heard>();
    s.Steps(150);
    EXPECT_NEAR(box->GetPosition().y, 0.5f, 0.02f) << (c.onOwnObject ? "own object" : "child");
    EXPECT_GE(heard->triggerEnters, 1);  // the detector still notices the ground
  }
}

// A box asleep on the ground falls once its support goes, whatever took it away.
// A body given a velocity as it is made (before its first step) sets off with it.
TEST(Velocity, AVelocitySetBeforeTheFirstStepIsKept) {
  Scene s;
  GameObject* o = s.t->CreateGameObject("ball");
  o->AddComponent<SphereCollider>()->radius = 0.5f;
  auto* rb = o->AddComponent<Rigidbody>();
  rb->useGravity = false;
  rb->SetVelocity({0, 0, 5});
  EXPECT_FLOAT_EQ(rb->GetVelocity().z, 5);
  s.Steps(10);
  EXPECT_NEAR(rb->GetVelocity().z, 5, 1e-3);
  EXPECT_NEAR(o->GetPosition().z, 5 * 10 * s.t->FixedDeltaTime(), 1e-3);
}

TEST(Sleep, EveryChangeToTheSupportWakesWhatRestedOnIt) {
  using Change = std::function<void(Scene&, GameObject* ground, GameObject* box)>;
  struct Case {
    const char* name;
    Change change;
  };
  const Case cases[] = {
      {"destroyed", [](Scene& s, GameObject* g, GameObject*) { s.t->Destroy(g); }},
      {"collider disabled",
       [](Scene&, GameObject* g, GameObject*) {
         for (auto& c : g->GetComponents())
           if (auto* col = dynamic_cast<Collider*>(c.get())) col->SetEnabled(false);
       }},
      {"deactivated", [](Scene&, GameObject* g, GameObject*) { g->SetActive(false); }},
      {"moved away", [](Scene&, GameObject* g, GameObject*) { g->localPosition = {100, 0, 0}; }},
      {"layers ignored", [](Scene&, GameObject*, GameObject*) { IgnoreLayerCollision(8, 9); }},
      {"ground moved to an ignored layer",
       [](Scene&, GameObject* g, GameObject*) {
         IgnoreLayerCollision(8, 10);
         g->layer = 10;
       }},
      {"box moved to an ignored layer",
       [](Scene&, GameObject*, GameObject* b) {
         IgnoreLayerCollision(10, 9);
         b->layer = 10;
       }},
  };
  for (bool mesh : {false, true})
    for (const Case& c : cases) {
      Scene s;
      GameObject* ground = mesh ? s.Grid("ground", 10, 2) : s.Box("ground", {0, -0.5f, 0}, {20, 1, 20}, false);
      ground->layer = 9;
      GameObject* box = s.Box("box", {0, 0.5f, 0}, {1, 1, 1}, true);
      box->layer = 8;
      s.Steps(200);
      ASSERT_TRUE(box->GetComponent<Rigidbody>()->IsSleeping()) << c.name;
      c.change(s, ground, box);
      s.Steps(50);
      EXPECT_LT(box->GetPosition().y, -1) << c.name << (mesh ? " (mesh)" : " (box)");
    }
}

// A swept step leaves contacts that Bullet keeps until the next step; taking bodies out in
// between (here at every moment of the approach, the struck one first, as a scene is torn down)
// must leave none that names a body already gone.
TEST(Continuous, TakingBodiesOutRightAfterASweptStepLeavesNoContactNamingThem) {
  for (int k = 1; k <= 8; ++k) {
    Scene s;
    GameObject* target = s.Box("target", {0, -0.05f, 0}, {8, 0.1f, 8}, false);
    GameObject* shot = s.t->CreateGameObject("shot");
    shot->localPosition = {0.3f, 3, 0.2f};
    shot->AddComponent<SphereCollider>()->radius = 0.25f;
    auto* rb = shot->AddComponent<Rigidbody>();
    GameObject* bystander = s.Box("bystander", {5, 0.5f, 5}, {1, 1, 1}, true);
    s.Steps(1);
    rb->SetVelocity({0, -30, 0});
    s.Steps(k);
    s.t->Destroy(target);
    s.t->Destroy(shot);
    s.Steps(3);
    EXPECT_TRUE(bystander->GetComponent<Rigidbody>()) << k;
  }
}

// Fast small bodies meet thin walls and meshes; with the sweep turned off they pass through.
TEST(Continuous, FastBodiesDoNotPassThroughThinWallsOrMeshes) {
  struct Case {
    const char* name;
    bool sphere;
    bool meshTarget;
    float speed, dt;
  };
  const Case cases[] = {
      {"sphere into a mesh", true, true, 30, 0.02f},
      {"sphere into a thin box", true, false, 30, 0.02f},
      {"sphere into a mesh at a short step", true, true, 85, 0.01f},
      {"car body into a mesh", false, true, 30, 0.02f},
  };
  for (const Case& c : cases)
    for (bool sweep : {true, false}) {
      Scene s;
      s.t->SetFixedDeltaTime(c.dt);
      if (c.meshTarget) s.Grid("target", 4, 2);
      else s.Box("target", {0, -0.05f, 0}, {8, 0.1f, 8}, false);
      GameObject* o = s.t->CreateGameObject("shot");
      o->localPosition = {0.3f, 3, 0.2f};
      if (c.sphere) o->AddComponent<SphereCollider>()->radius = 0.25f;
      else o->AddComponent<BoxCollider>()->size = {1.6f, 0.5f, 3.6f};
      auto* rb = o->AddComponent<Rigidbody>();
      rb->mass = c.sphere ? 1 : 1000;
      rb->continuousCollision = sweep;
      s.Steps(1);
      rb->SetVelocity({0, -c.speed, 0});
      for (int i = 0; i < 20; ++i) s.t->Step(c.dt);
      if (sweep) EXPECT_GT(o->GetPosition().y, -0.05f) << c.name;
      else EXPECT_LT(o->GetPosition().y, -1) << c.name << ": the scene must be one a step skips";
    }
}

TEST(Queries, SphereAndBoxCastsAndRaysThatPassABodyOrTriggers) {
  Scene s;
  s.Box("wall", {0, 0, 10}, {10, 10, 1}, false);
  GameObject* car = s.Box("car", {0, 0, 0}, {2, 1, 4}, true);
  car->GetComponent<Rigidbody>()->useGravity = false;
  GameObject* gate = s.Box("gate", {0, 0, 5}, {10, 10, 0.2f}, false);
  gate->GetComponent<BoxCollider>()->isTrigger = true;
  s.Steps(1);
  RaycastHit hit;
  // From inside the car, forwards: the car itself is passed only when it is the ignored body.
  ASSERT_TRUE(Raycast({{0, 0, -3}, {0, 0, 1}}, hit));
  EXPECT_EQ(hit.GetGameObject(), car);
  ASSERT_TRUE(Raycast({{0, 0, -3}, {0, 0, 1}}, hit, 100, 0xffffffffu, false, car->GetComponent<Rigidbody>()));
  EXPECT_EQ(hit.GetGameObject()->name, "wall");
  // Triggers answer only when asked.
  ASSERT_TRUE(Raycast({{0, 0, 3}, {0, 0, 1}}, hit, 100, 0xffffffffu, true));
  EXPECT_EQ(hit.GetGameObject(), gate);
  PhysicsHit raw;
  ASSERT_TRUE(s.t->Physics().Raycast({{0, 0, 3}, {0, 0, 1}}, 100, 0xffffffffu, raw));
  EXPECT_EQ(static_cast<Collider*>(raw.userData)->GetGameObject()->name, "wall");
  // A sphere of radius 1 from z 3 touches the wall (face at z 9.5) when its centre is at 8.5.
  ASSERT_TRUE(SphereCast({{3, 2, 3}, {0, 0, 1}}, 1, hit, 100));
  EXPECT_EQ(hit.GetGameObject()->name, "wall");
  EXPECT_NEAR(hit.distance, 5.5f, 0.02f);
  EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
  EXPECT_FALSE(SphereCast({{3, 2, 3}, {0, 0, 1}}, 1, hit, 5));
  // A box half 0.5 deep, turned 90° about y, is 1.5 deep along z: it stops 1.5 before the face.
  ASSERT_TRUE(BoxCast({-3, 2, 3}, {1.5f, 0.5f, 0.5f}, {0, 0, 1}, hit, Quaternion::Euler(0, 90, 0), 100));
  EXPECT_NEAR(hit.distance, 9.5f - 1.5f - 3, 0.02f);
  EXPECT_EQ(hit.GetGameObject()->name, "wall");
}

// A frictionless car-sized box sliding over a flat mesh of 2 m cells keeps its speed and course.
TEST(MeshEdges, ABodySlidesOverTheSeamsOfAFlatMeshAndOntoARamp) {
  for (bool ramp : {false, true}) {
    Scene s;
    auto height = [ramp](float, float z) { return ramp && z > 10 ? std::min(z - 10, 12.0f) * 0.27f : 0.0f; };
    GameObject* g = s.Grid("ground", 60, 2, height);
    g->GetComponent<MeshCollider>()->material.friction = 0;
    GameObject* box = s.Box("car", {0.37f, 0.25f, -50}, {1.6f, 0.5f, 3.6f}, true);
    box->GetComponent<BoxCollider>()->material.friction = 0;
    auto* rb = box->GetComponent<Rigidbody>();
    rb->mass = 1000;
    s.Steps(20);
    rb->SetVelocity({0, 0, 25});
    float slowest = 100, spin = 0, yaw = 0, highest = -10;
    for (int i = 0; i < 150 && box->GetPosition().z < (ramp ? 18.0f : 50.0f); ++i) {
      s.Steps(1);
      slowest = std::min(slowest, rb->GetVelocity().Magnitude());
      spin = std::max(spin, rb->GetAngularVelocity().Magnitude());
      yaw = std::max(yaw, std::fabs(rb->GetAngularVelocity().y));
      if (!ramp) highest = std::max(highest, box->GetPosition().y);
    }
    // On the ramp the climb costs speed: v² = 25² − 2 g h, h ≤ 2.2.
    EXPECT_GT(slowest, ramp ? 23.0f : 24.5f) << (ramp ? "ramp" : "flat");
    EXPECT_LT(yaw, 0.5f) << (ramp ? "ramp" : "flat");  // it keeps its heading
    if (!ramp) {
      EXPECT_LT(spin, 0.5f);
      EXPECT_LT(highest, 0.3f);  // no hops
    }
  }
}

// Two contact pairs of the same colliders in one step give one event, and the others survive.
TEST(Contacts, ARepeatedPairInOneStepGivesOneEventAndSparesTheOthers) {
  Scene s;
  GameObject* ground = s.Box("ground", {0, -0.5f, 0}, {20, 1, 20}, false);
  GameObject* a = s.Box("a", {-3, 0.5f, 0}, {1, 1, 1}, true);
  auto* heardGround = ground->AddComponent<Heard>();
  s.Steps(5);
  ASSERT_EQ(heardGround->enters, 1);
  GameObject* d = s.Box("d", {3, 0.5f, 0}, {1, 1, 1}, true);
  auto* heardD = d->AddComponent<Heard>();
  s.t->SyncColliders();
  s.t->Physics().Step(s.t->FixedDeltaTime());
  const auto& now = s.t->Physics().Contacts();
  ASSERT_EQ(now.size(), 2u);
  auto flipped = [](ContactPair p) {
    std::swap(p.bodyA, p.bodyB);
    std::swap(p.userDataA, p.userDataB);
    return p;
  };
  // a's pair staying, d's new pair, then d's pair again the other way round.
  s.t->GetPhysicsScene().DeliverContacts({flipped(now[0]), now[1], flipped(now[1])});
  EXPECT_EQ(heardD->enters, 1);
  EXPECT_EQ(heardGround->enters, 2);
  (void)a;
}

// A ball of bounciness 1 dropped on the ground keeps its height and goes straight up and down.
TEST(Bounce, AnElasticBallKeepsItsHeightAndLandsOnTheSurface) {
  for (bool mesh : {false, true}) {
    Scene s;
    GameObject* g = mesh ? s.Grid("ground", 10, 2) : s.Box("ground", {0, -0.5f, 0}, {20, 1, 20}, false);
    g->GetComponent<Collider>()->material.bounciness = 1;
    GameObject* ball = s.t->CreateGameObject("ball");
    ball->localPosition = {0.3f, 3, 0.7f};
    auto* sc = ball->AddComponent<SphereCollider>();
    sc->material.bounciness = 1;
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->angularDrag = 0;
    float top = 0, low = 10, sideways = 0;
    bool falling = true;
    for (int i = 0; i < 400; ++i) {
      s.Steps(1);
      float y = ball->GetPosition().y, vy = rb->GetVelocity().y;
      low = std::min(low, y);
      sideways = std::max(sideways, Vector3{rb->GetVelocity().x, 0, rb->GetVelocity().z}.Magnitude());
      if (!falling && vy < 0) top = std::max(top, y);
      falling = vy < 0;
    }
    const char* on = mesh ? "mesh" : "box";
    // It may land up to a step's fall inside the ground (about 11 cm here), and bounces back from
    // there: the height it comes back to is within that, on a box and on triangles alike.
    EXPECT_LT(top, 3.1f) << on;
    EXPECT_GT(top, 2.8f) << on;
    EXPECT_LT(sideways, 0.01f) << on;  // straight up and down, even over triangles
    EXPECT_GT(low, 0.5f - 0.15f) << on;
  }
}

}  // namespace
