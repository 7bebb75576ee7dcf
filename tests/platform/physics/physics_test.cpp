/*
 * Runs the physics scene through the engine's public components and checks positions, velocities,
 * contact hooks and ray hits. A test builds a fresh engine in a World, adds objects with colliders
 * and bodies, advances time in fixed steps and compares the outcome with hand-calculated motion.
 * Many tests take one step before they push a body, so that it exists in the scene by then. Hooks
 * are observed through recording components attached to the objects, while rays can be cast
 * without a step. Tolerances leave room for the solver's small errors but not for a wrong rule.
 */
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {

// Records every contact and trigger hook with the other object's name.
struct Recorder : Component {
  // Kept in order of arrival: some tests read the last entry as the latest event, another counts
  // repeated enters.
  std::vector<std::string> seen;
  Vector3 enterImpulse;
  // Keeps its earlier value when an enter arrives without contact points.
  Vector3 enterNormal;
  void OnCollisionEnter(const Collision& c) override {
    seen.push_back("enter " + c.gameObject->name);
    enterImpulse = c.impulse;
    if (!c.contacts.empty()) enterNormal = c.contacts[0].normal;
  }
  void OnCollisionStay(const Collision& c) override { Note("stay " + c.gameObject->name); }
  void OnCollisionExit(const Collision& c) override { seen.push_back("exit " + c.gameObject->name); }
  void OnTriggerEnter(Collider& c) override { seen.push_back("tenter " + c.GetGameObject()->name); }
  void OnTriggerStay(Collider& c) override { Note("tstay " + c.GetGameObject()->name); }
  void OnTriggerExit(Collider& c) override { seen.push_back("texit " + c.GetGameObject()->name); }
  // Stays repeat every step: one entry per run of them.
  void Note(const std::string& s) {
    // Compares with the last entry alone, so stays that alternate between two objects are still
    // logged one by one.
    if (seen.empty() || seen.back() != s) seen.push_back(s);
  }
  // Matches the whole entry, so "exit box" is not found in "texit box".
  bool Saw(const std::string& s) const { return std::find(seen.begin(), seen.end(), s) != seen.end(); }
};

// Owns the engine, so the raw object pointers handed out by its helpers must not be used after it
// is gone.
struct World {
  TestSupport::TestEngine t;
  // The position is the centre and the size holds full edge lengths. Without a body the box is a
  // static collider and the mass is ignored.
  GameObject* Box(const std::string& name, Vector3 pos, Vector3 size, bool body, float mass = 1) {
    GameObject* o = t->CreateGameObject(name);
    o->localPosition = pos;
    o->AddComponent<BoxCollider>()->size = size;
    if (body) o->AddComponent<Rigidbody>()->mass = mass;
    return o;
  }
  // The top lies at -0.5 + 1/2 = 0, so a unit box at rest has its centre at y = 0.5. The floor
  // reaches 10 units from the origin along x and z.
  GameObject* Ground() { return Box("ground", {0, -0.5f, 0}, {20, 1, 20}, false); }
  // Fixed steps without frames: one 1/50 s frame runs exactly one step.
  void Steps(int n) {
    // Asks for the step length on each pass, so the frame time matches the engine's current
    // setting.
    for (int i = 0; i < n; ++i) t->Step(t->FixedDeltaTime());
  }
};

TEST(Physics, ABodyFallsUnderGravityAndRestsOnABoxAndOnAMesh) {
  // Both kinds of ground must pass the same expectations; the flag in the failure message tells
  // which one did not.
  for (bool mesh : {false, true}) {
    World w;
    if (mesh) {
      GameObject* g = w.t->CreateGameObject("ground");
      // The plane measures 10 x 10 before this scale.
      g->localScale = {4, 1, 4};
      g->AddComponent<MeshCollider>()->mesh = "plane";  // 40 x 40 at y = 0
    } else {
      w.Ground();
    }
    GameObject* box = w.Box("box", {0, 3, 0}, {1, 1, 1}, true);
    auto* rb = box->GetComponent<Rigidbody>();
    w.Steps(10);
    // The limit is 3 - 0.196. Updating speed before position falls 9.81 × 0.02² × (1 + … + 10) =
    // 0.216 and passes; moving first would fall 0.177 and fail.
    EXPECT_LT(box->GetPosition().y, 3 - 0.5f * 9.81f * 0.04f) << mesh;  // fell at least s = g t²/2 (t = 0.2 s)
    // Gravity alone gives -9.81 × 0.2 = -1.96 by now.
    EXPECT_LT(rb->GetVelocity().y, -1.5f) << mesh;
    // The 2.5 units down to the floor take about 0.71 s, so most of these 3 s are for settling.
    w.Steps(150);
    EXPECT_NEAR(box->GetPosition().y, 0.5f, 0.03f) << mesh;
    EXPECT_NEAR(rb->GetVelocity().Magnitude(), 0, 0.05f) << mesh;
  }
}

TEST(Physics, ForceModesChangeVelocityAsExpected) {
  // A mass of 2 separates the modes that divide by mass from those that don't: the four rows
  // expect 1, 2, 5 and 10.
  struct Case {
    ForceMode mode;
    float mass;
    Vector3 input;
    float expectedVx;  // after one 0.02 s step
  } cases[] = {
      {ForceMode::FORCE, 2, {100, 0, 0}, 100 / 2.0f * 0.02f},
      {ForceMode::ACCELERATION, 2, {100, 0, 0}, 100 * 0.02f},
      {ForceMode::IMPULSE, 2, {10, 0, 0}, 10 / 2.0f},
      {ForceMode::VELOCITY_CHANGE, 2, {10, 0, 0}, 10},
  };
  for (auto& c : cases) {
    World w;
    GameObject* o = w.Box("box", {0, 5, 0}, {1, 1, 1}, true, c.mass);
    auto* rb = o->GetComponent<Rigidbody>();
    rb->useGravity = false;
    w.Steps(1);  // the body exists
    rb->ApplySettings();
    rb->AddForce(c.input, c.mode);
    w.Steps(1);
    EXPECT_NEAR(rb->GetVelocity().x, c.expectedVx, 1e-3f) << int(c.mode);
    // Forces last one step; impulses are not repeated.
    w.Steps(1);
    // A force still acting would read 2 instead of 1 in the first row, and a repeated impulse 10
    // instead of 5 in the third.
    EXPECT_NEAR(rb->GetVelocity().x, c.expectedVx, 1e-3f) << int(c.mode);
  }
}

TEST(Physics, TorqueAtAPointSpinsAndCentreOfMassMoves) {
  World w;
  GameObject* o = w.Box("box", {0, 5, 0}, {1, 1, 1}, true);
  auto* rb = o->GetComponent<Rigidbody>();
  rb->useGravity = false;
  rb->SetCenterOfMass({0, -0.25f, 0});
  w.Steps(1);
  rb->ApplySettings();
  // The offset is local to the object: 5 - 0.25 = 4.75.
  EXPECT_NEAR(rb->GetWorldCenterOfMass().y, 4.75f, 1e-4f);
  // The arm is 5.75 - 4.75 = 1 upwards. Crossed with a unit impulse along z it gives a turning
  // impulse of 1 about x.
  rb->AddForceAtPosition({0, 0, 1}, {0, 5.75f, 0}, ForceMode::IMPULSE);  // above the centre: spins about x
  w.Steps(1);
  EXPECT_GT(std::fabs(rb->GetAngularVelocity().x), 0.1f);
  // An off-centre impulse still adds its full 1 / mass to the speed, whatever spin it causes.
  EXPECT_NEAR(rb->GetVelocity().z, 1, 1e-3f);
  // The object's origin stays where it was put relative to the body.
  EXPECT_NEAR(rb->GetPosition().y, o->GetPosition().y, 1e-4f);
}

TEST(Physics, AKinematicMovePushesADynamicBox) {
  World w;
  w.Ground();
  GameObject* pusher = w.Box("pusher", {-3, 0.5f, 0}, {1, 1, 1}, true);
  auto* k = pusher->GetComponent<Rigidbody>();
  k->isKinematic = true;
  GameObject* box = w.Box("box", {0, 0.5f, 0}, {1, 1, 1}, true);
  // Creates the bodies and lets the box settle before the push starts.
  w.Steps(5);
  for (int i = 0; i < 100; ++i) {
    // The target is an absolute position worked out from the current one, so the moves add up
    // because a step follows each of them.
    k->MovePosition(pusher->GetPosition() + Vector3{0.05f, 0, 0});
    w.Steps(1);
  }
  // 100 moves of 0.05 cover 5 units, from -3 to 2.
  EXPECT_NEAR(pusher->GetPosition().x, 2, 1e-3f);
  // The front face ends at 2.5, so a box pushed without overlap has its centre at 3 or beyond; the
  // limit forgives 0.2 of overlap.
  EXPECT_GT(box->GetPosition().x, 2.8f);  // ahead of the pusher's front face
  // A kinematic body reports the speed its move implies, here 2.5 units/s, though no velocity was
  // set.
  EXPECT_NEAR(k->GetVelocity().x, 0.05f / 0.02f, 0.01f);
}

TEST(Physics, DragSlowsABodyAndGravityCanBeSwitchedOff) {
  World w;
  GameObject* o = w.Box("box", {0, 5, 0}, {1, 1, 1}, true);
  auto* rb = o->GetComponent<Rigidbody>();
  w.Steps(1);
  rb->SetUseGravity(false);
  // Also clears the fall speed of about 0.2 from the first step. With gravity off it would persist
  // and sink the box 0.2 in the next second, past the tolerance below.
  rb->SetVelocity({10, 0, 0});
  w.Steps(50);
  EXPECT_NEAR(rb->GetVelocity().x, 10, 1e-3f);  // no drag: keeps going
  EXPECT_NEAR(o->GetPosition().y, 5, 0.05f);    // no gravity: no fall
  rb->SetDrag(2);
  w.Steps(50);
  // The target is 1.353. A plain factor of 1 - 2 × 0.02 = 0.96 per step would end at 1.299, just
  // outside the tolerance.
  EXPECT_NEAR(rb->GetVelocity().x, 10 * std::exp(-2.0f), 0.05f);  // v' = -drag v for a second
}

TEST(Physics, FrozenAxesStayPut) {
  World w;
  GameObject* o = w.Box("box", {0, 5, 0}, {1, 1, 1}, true);
  auto* rb = o->GetComponent<Rigidbody>();
  // Position along x and z stays free, so the test can tell a frozen axis from a body that doesn't
  // move at all.
  rb->freezePositionY = true;
  rb->freezeRotationX = rb->freezeRotationY = rb->freezeRotationZ = true;
  w.Steps(1);
  rb->ApplySettings();
  // The point is off centre by 0.5 in both y and z, so without the frozen rotations this impulse
  // would spin the box about y and z.
  rb->AddForceAtPosition({3, 0, 0}, {0, 5.5f, 0.5f}, ForceMode::IMPULSE);
  w.Steps(20);
  EXPECT_NEAR(o->GetPosition().y, 5, 1e-4f);  // no falling
  // 3 units/s for 0.4 s would give 1.2.
  EXPECT_GT(o->GetPosition().x, 0.5f);        // free along x
  EXPECT_NEAR(rb->GetAngularVelocity().Magnitude(), 0, 1e-5f);
  // A w of 1 or -1 means no rotation, since a quaternion and its negative describe the same one.
  EXPECT_NEAR(std::fabs(o->GetRotation().w), 1, 1e-5f);
}

TEST(Physics, CollisionEnterStayExitReachBothObjectsWithImpulse) {
  World w;
  GameObject* ground = w.Ground();
  auto* groundRec = ground->AddComponent<Recorder>();
  GameObject* box = w.Box("box", {0, 1.5f, 0}, {1, 1, 1}, true);
  auto* boxRec = box->AddComponent<Recorder>();
  // The fall of 1 unit takes about 0.45 s, or 23 steps; the rest of the 60 produce the stays.
  w.Steps(60);
  EXPECT_TRUE(boxRec->Saw("enter ground"));
  EXPECT_TRUE(groundRec->Saw("enter box"));
  EXPECT_TRUE(boxRec->Saw("stay ground"));
  // The box landed: the impulse pushed the ground down (away from the box), the normal points up at the box.
  EXPECT_LT(boxRec->enterImpulse.y, 0);
  EXPECT_GT(boxRec->enterNormal.y, 0.9f);
  // The two sides get opposite signs: each hook receives the impulse as seen from its own object.
  EXPECT_GT(groundRec->enterImpulse.y, 0);
  // In the next 0.2 s this lifts the box by about 1.4. It is still rising then, so the exit must
  // be the last entry on both sides.
  box->GetComponent<Rigidbody>()->SetVelocity({0, 8, 0});
  w.Steps(10);
  EXPECT_EQ(boxRec->seen.back(), "exit ground");
  EXPECT_EQ(groundRec->seen.back(), "exit box");
}

TEST(Physics, TriggersReportEnterAndExitAlsoOnDestroyAndDisable) {
  World w;
  // Spans -2 to 2 on each axis. It has no Rigidbody, so the test also shows that a static trigger
  // hears of bodies.
  GameObject* zone = w.Box("zone", {0, 0, 0}, {4, 4, 4}, false);
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  auto* zoneRec = zone->AddComponent<Recorder>();
  // Despite the name it makes a unit box, with gravity off so that it stays at the height of the
  // zone.
  auto Ball = [&](const std::string& name, float x) {
    GameObject* b = w.Box(name, {x, 0, 0}, {1, 1, 1}, true);
    b->GetComponent<Rigidbody>()->useGravity = false;
    return b;
  };
  GameObject* mover = Ball("mover", -5);
  GameObject* doomed = Ball("doomed", 0);
  // The offsets of -1.2 and 1.2 keep both boxes inside the zone and leave 0.2 free on either side
  // of the mover's path along z = 0.
  doomed->localPosition.z = -1.2f;
  GameObject* hidden = Ball("hidden", 0);
  hidden->localPosition.z = 1.2f;
  w.Steps(2);
  // A body that starts inside the trigger also counts as entering.
  EXPECT_TRUE(zoneRec->Saw("tenter doomed"));
  EXPECT_TRUE(zoneRec->Saw("tenter hidden"));
  EXPECT_FALSE(zoneRec->Saw("tenter mover"));
  // Added while the object is already in play; it must receive the hooks from here on.
  auto* moverRec = mover->AddComponent<Recorder>();
  mover->GetComponent<Rigidbody>()->SetVelocity({10, 0, 0});
  // 60 steps at 10 units/s cover 12 units, from -5 to 7, well clear of the zone.
  w.Steps(60);  // passes through: in at x = -2.5, out at 2.5
  EXPECT_TRUE(zoneRec->Saw("tenter mover"));
  EXPECT_TRUE(zoneRec->Saw("texit mover"));
  EXPECT_TRUE(moverRec->Saw("tenter zone"));
  EXPECT_TRUE(moverRec->Saw("texit zone"));
  w.t->Destroy(doomed);
  hidden->SetActive(false);
  w.Steps(1);
  // The hook reads the name through the other collider, so a destroyed object must still be
  // readable when its exit is delivered.
  EXPECT_TRUE(zoneRec->Saw("texit doomed"));
  EXPECT_TRUE(zoneRec->Saw("texit hidden"));
  // Shown again: it enters again.
  hidden->SetActive(true);
  w.Steps(2);
  // Enters are logged without merging repeats, so the second one shows in the count.
  EXPECT_EQ(std::count(zoneRec->seen.begin(), zoneRec->seen.end(), "tenter hidden"), 2);
}

// A hook that destroys both objects of the contact, as a level removing crashed cars does.
struct Wrecker : Component {
  int hits = 0;
  void OnCollisionEnter(const Collision& c) override {
    ++hits;
    GetGameObject()->GetEngine().Destroy(c.gameObject);
    GetGameObject()->GetEngine().Destroy(GetGameObject());
  }
};

// A hook that hides the other object at once: its body leaves the world during delivery (boxes
// side by side, so the contacts after it move up the list).
struct Hider : Component {
  int hits = 0;
  void OnCollisionEnter(const Collision& c) override {
    ++hits;
    c.gameObject->SetActive(false);
  }
};

TEST(Physics, AHookThatHidesTheOtherObjectAtOnceIsSafe) {
  World w;
  GameObject* ground = w.Ground();
  // The boxes are as wide as their spacing and start 0.02 above the floor, so they reach it in the
  // same step, within the five run below.
  for (int i = 0; i < 4; ++i) w.Box("b" + std::to_string(i), {float(i), 0.52f, 0}, {1, 1, 1}, true)->AddComponent<Hider>();
  w.Steps(5);
  // The ground carries no Hider itself, so it can have been hidden by a box's hook and by nothing
  // else here.
  EXPECT_FALSE(ground->IsActiveSelf());  // the first box to land hid it, among the other landings
  w.Steps(5);  // and stepping on afterwards is fine
}

TEST(Physics, AHookThatDestroysObjectsIsSafe) {
  World w;
  GameObject* a = w.Box("a", {-2, 0, 0}, {1, 1, 1}, true);
  GameObject* b = w.Box("b", {2, 0, 0}, {1, 1, 1}, true);
  // It spans z 0.7 to 1.7 while b ends at 0.5, so it must survive the crash beside it.
  GameObject* c = w.Box("c", {2, 0, 1.2f}, {1, 1, 1}, true);  // touches nothing
  for (GameObject* o : {a, b, c}) {
    o->AddComponent<Wrecker>();
    o->GetComponent<Rigidbody>()->useGravity = false;
  }
  w.Steps(1);
  a->GetComponent<Rigidbody>()->SetVelocity({5, 0, 0});
  b->GetComponent<Rigidbody>()->SetVelocity({-5, 0, 0});
  // Taken while the objects live. A handle tests false once its object is destroyed, whereas the
  // raw pointers would dangle.
  Handle<GameObject> ha(a), hb(b), hc(c);
  // The gap between the faces is 3 and closes at 10 units/s, so the boxes meet after 0.3 s, or 15
  // steps.
  w.Steps(30);
  EXPECT_FALSE(ha);
  EXPECT_FALSE(hb);
  EXPECT_TRUE(hc);
}

TEST(Physics, RaycastsFindClosestAllWithinDistanceAndLayers) {
  World w;
  GameObject* near = w.Box("near", {0, 0, 5}, {1, 1, 1}, false);
  GameObject* far = w.Box("far", {0, 0, 10}, {1, 1, 1}, false);
  far->layer = NameToLayer("Obstacle");
  Ray ray{{0, 0, 0}, {0, 0, 1}};
  RaycastHit hit;
  // No step has run: queries must see colliders as soon as they are created.
  ASSERT_TRUE(Raycast(ray, hit));
  EXPECT_EQ(hit.GetGameObject(), near);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  // The normal points back towards the ray's origin.
  EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
  auto all = RaycastAll(ray);
  ASSERT_EQ(all.size(), 2u);
  // Hits are expected nearest first: the face at 4.5, then the one at 9.5.
  EXPECT_EQ(all[1].GetGameObject(), far);
  // The near face lies at 4.5, beyond the limit of 4.
  EXPECT_FALSE(Raycast(ray, hit, 4));  // too short
  // The mask has one bit per layer, so the near box is passed over although it stands in the way.
  ASSERT_TRUE(Raycast(ray, hit, 100, 1u << NameToLayer("Obstacle")));
  EXPECT_EQ(hit.GetGameObject(), far);
}

TEST(Physics, ARayOnAMeshAnswersTheTextureCoordinate) {
  World w;
  GameObject* g = w.t->CreateGameObject("ramp");
  auto* mc = g->AddComponent<MeshCollider>();
  // One quad 0..2 in x and z at y = 0, uv (x/2, z/2).
  mc->SetMesh({{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}}, {0, 2, 1, 0, 3, 2}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  // The quad is split along the diagonal x = z. The first point lies on that shared edge and the
  // others in one triangle each; (1.5, 0.25), for example, must answer (0.75, 0.125).
  struct Case {
    Vector2 at;
  } cases[] = {{{0.5f, 0.5f}}, {{1.5f, 0.25f}}, {{0.2f, 1.8f}}};
  for (auto& c : cases) {
    RaycastHit hit;
    // The y of the 2D point is used as the world z.
    ASSERT_TRUE(Raycast({{c.at.x, 5, c.at.y}, {0, -1, 0}}, hit));
    EXPECT_EQ(hit.collider, mc);
    EXPECT_NEAR(hit.textureCoord.x, c.at.x / 2, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.y, c.at.y / 2, 1e-4f);
    // Asks for some triangle and not a particular one, because the point on the diagonal belongs
    // to both.
    EXPECT_GE(hit.triangleIndex, 0);
  }
}

TEST(Physics, TheLayerMatrixLetsAPairPassThrough) {
  World w;
  GameObject* ground = w.Ground();
  ground->layer = NameToLayer("Ground");
  GameObject* box = w.Box("box", {0, 2, 0}, {1, 1, 1}, true);
  box->layer = NameToLayer("Car");
  IgnoreLayerCollision(NameToLayer("Car"), NameToLayer("Ground"));
  // Asked in the reverse order, since the rule must hold for the pair either way round.
  EXPECT_TRUE(GetIgnoreLayerCollision(NameToLayer("Ground"), NameToLayer("Car")));
  // One second of free fall from 2 ends near -2.9; a floor that still collided would hold the box
  // at 0.5.
  w.Steps(50);
  EXPECT_LT(box->GetPosition().y, -1);  // fell through
}

TEST(Physics, AMovedStaticColliderAndTransformTeleportsAreFollowed) {
  World w;
  GameObject* box = w.Box("box", {0, 0, 5}, {1, 1, 1}, false);
  RaycastHit hit;
  ASSERT_TRUE(Raycast({{0, 0, 0}, {0, 0, 1}}, hit));
  // The move is made on the transform alone, and the next ray must see it without a step: 8 - 0.5
  // = 7.5 rather than the old 4.5.
  box->localPosition = {0, 0, 8};
  ASSERT_TRUE(Raycast({{0, 0, 0}, {0, 0, 1}}, hit));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
  GameObject* body = w.Box("body", {10, 0, 0}, {1, 1, 1}, true);
  body->GetComponent<Rigidbody>()->useGravity = false;
  w.Steps(1);
  // Moves the object and not its body; the following step has to carry the new place over to the
  // body.
  body->SetPosition({20, 0, 0});
  w.Steps(1);
  EXPECT_NEAR(body->GetComponent<Rigidbody>()->GetPosition().x, 20, 1e-4f);
}

TEST(Physics, BoxBoundsAreInWorldSpace) {
  World w;
  GameObject* o = w.Box("car", {1, 0, 2}, {2, 1, 4}, true);
  o->localRotation = Quaternion::Euler(0, 90, 0);
  // The quarter turn swaps the extents: the length of 4 now lies along x, giving 1 ± 2, and the
  // width of 2 along z, giving 2 ± 1. No step is needed for it.
  Bounds b = o->GetComponent<BoxCollider>()->GetBounds();
  EXPECT_NEAR(b.Min().x, -1, 1e-4f);
  EXPECT_NEAR(b.Max().x, 3, 1e-4f);
  EXPECT_NEAR(b.Min().z, 1, 1e-4f);
  EXPECT_NEAR(b.Max().z, 3, 1e-4f);
}

}  // namespace

namespace {

TEST(Physics, MaterialsBounceAndGrip) {
  // A material lists friction, then bounciness. The landing itself also brakes: at about 5.4
  // units/s downwards, friction 0.6 takes some 3.3 off the 4 sideways, which leaves a slide of a
  // few centimetres. At 0.3 about 2.4 remain, good for a slide of roughly 1 unit.
  struct Case {
    PhysicMaterial ground, box;
    bool bouncesBack;  // rises again after the first touch
    float slideAtLeast, slideAtMost;
  } cases[] = {
      {{0.6f, 0}, {0.6f, 0}, false, -0.5f, 0.5f},  // dull and grippy: lands and stops at once
      {{0.6f, 0}, {0.6f, 0.9f}, true, -100, 100},   // a bouncy box bounces on a dull floor
      {{0, 0}, {0, 0}, false, 4, 100},              // ice on ice slides on
      {{0.6f, 0}, {0, 0}, false, 0.5f, 4},          // ice on asphalt: half the grip
  };
  for (auto& c : cases) {
    World w;
    GameObject* ground = w.Ground();
    ground->GetComponent<BoxCollider>()->material = c.ground;
    GameObject* box = w.Box("box", {0, 2, 0}, {1, 1, 1}, true);
    box->GetComponent<BoxCollider>()->material = c.box;
    auto* rb = box->GetComponent<Rigidbody>();
    w.Steps(1);
    rb->SetVelocity({4, 0, 0});
    bool touched = false, rose = false;
    for (int i = 0; i < 100; ++i) {
      w.Steps(1);
      // The box rests at 0.5, so this counts as touching from 0.05 above that.
      if (box->GetPosition().y < 0.55f) touched = true;
      // The order matters, and the limit of 1 unit/s keeps small solver corrections from passing
      // for a bounce.
      if (touched && rb->GetVelocity().y > 1) rose = true;
    }
    std::string what = std::to_string(c.box.friction) + " " + std::to_string(c.box.bounciness);
    EXPECT_EQ(rose, c.bouncesBack) << what;
    // Without friction the box covers 4 × 2 s = 8 units, so the slide is about 5.8, above the 4
    // asked for on ice.
    float slide = box->GetPosition().x - 2.2f;  // 4 units/s for the 0.55 s of the fall
    EXPECT_GE(slide, c.slideAtLeast) << what;
    EXPECT_LE(slide, c.slideAtMost) << what;
  }
}

TEST(Physics, CapsulesAndSpheresRestOnTheGround) {
  World w;
  w.Ground();
  GameObject* cap = w.t->CreateGameObject("capsule");
  cap->localPosition = {0, 3, 0};
  auto* cc = cap->AddComponent<CapsuleCollider>();
  cc->radius = 0.5f;
  // Standing upright, the capsule would rest at half of this, 1, so the 0.5 expected below shows
  // that the direction is used.
  cc->height = 2;
  cc->direction = 0;  // lying along x: it rests at its radius
  cap->AddComponent<Rigidbody>();
  GameObject* ball = w.t->CreateGameObject("ball");
  // The capsule reaches from -1 to 1 in x, so the ball beside it falls undisturbed.
  ball->localPosition = {3, 3, 0};
  ball->AddComponent<SphereCollider>()->radius = 0.25f;
  ball->AddComponent<Rigidbody>();
  w.Steps(150);
  EXPECT_NEAR(cap->GetPosition().y, 0.5f, 0.03f);
  EXPECT_NEAR(ball->GetPosition().y, 0.25f, 0.03f);
}

TEST(Physics, TheFixedStepIsASetting) {
  struct Counter : Component {
    int fixed = 0;
    void FixedUpdate(float) override { ++fixed; }
  };
  // The frames stay at 0.02 s while the fixed step changes, so the shorter step has to run twice
  // per frame: 50 calls in the first pass, 100 in the second.
  for (float step : {0.02f, 0.01f}) {
    World w;
    w.t->SetFixedDeltaTime(step);
    auto* c = w.t->CreateGameObject("c")->AddComponent<Counter>();
    GameObject* box = w.Box("box", {0, 10, 0}, {1, 1, 1}, true);
    for (int i = 0; i < 50; ++i) w.t->Step(0.02f);  // one second
    // One call of slack allows for rounding when frame time is added up against the step length.
    EXPECT_NEAR(c->fixed, int(std::lround(1 / step)), 1) << step;
    // Stepping adds an error of about 9.81 × step / 2 after a second, 0.1 at 0.02 s and 0.05 at
    // 0.01 s, which the tolerance covers.
    EXPECT_NEAR(box->GetPosition().y, 10 - 0.5f * 9.81f, 0.3f) << step;  // the same fall either way
  }
}

TEST(Physics, AnInterpolatingBodyShowsAPoseBetweenItsSteps) {
  World w;
  GameObject* o = w.Box("box", {0, 0, 0}, {1, 1, 1}, true);
  auto* rb = o->GetComponent<Rigidbody>();
  rb->useGravity = false;
  rb->interpolate = true;
  w.Steps(1);
  rb->SetVelocity({10, 0, 0});
  w.Steps(1);  // one step: the body is at x = 0.2
  ASSERT_NEAR(rb->GetPosition().x, 0.2f, 1e-4f);
  w.t->Step(0.01f);  // half a step later: no step ran, the object shows half-way from 0 to 0.2
  // The body holds the simulated pose, which a frame without a step leaves alone.
  EXPECT_NEAR(rb->GetPosition().x, 0.2f, 1e-4f);
  EXPECT_NEAR(o->GetPosition().x, 0.1f, 1e-3f);
  w.t->Step(0.01f);  // the next step ran
  EXPECT_NEAR(rb->GetPosition().x, 0.4f, 1e-4f);
  // The shown pose trails the simulated one: right after a step the object is where that step
  // began.
  EXPECT_NEAR(o->GetPosition().x, 0.2f, 1e-3f);
}

TEST(Physics, ContentAuthorsBodiesCollidersAndWheels) {
  World w;
  ObjectTemplate t;
  t.path = t.file = "Prefabs/TestCar";
  // Components are chosen by their "type" and the other keys fill their fields; children nest in
  // the same form.
  t.root = Json::parse(R"({"name": "car", "position": [0, 1, 0], "components": [
      {"type": "BoxCollider", "size": [1.6, 0.5, 3.6], "material": {"friction": 0.4, "bounciness": 0.1}},
      {"type": "Rigidbody", "mass": 900, "drag": 0.1, "angularDrag": 0.2, "useGravity": true, "isKinematic": false,
       "interpolate": true, "centerOfMass": [0, -0.3, 0], "freezeRotationY": true}],
    "children": [
      {"name": "wheel", "position": [0.8, -0.2, 1.5], "components": [{"type": "WheelCollider", "radius": 0.3,
        "suspensionDistance": 0.25, "spring": 30000, "damper": 3000, "motorTorque": 0, "brakeTorque": 10,
        "steerAngle": 5, "forwardFriction": 1.2, "sidewaysFriction": 0.9, "mass": 15, "center": [0, 0, 0]}]},
      {"name": "zone", "components": [{"type": "SphereCollider", "radius": 2, "isTrigger": true}]},
      {"name": "cap", "components": [{"type": "CapsuleCollider", "radius": 0.2, "height": 1, "direction": 2}]},
      {"name": "ramp", "components": [{"type": "MeshCollider", "mesh": "plane"}]}]})");
  GameObject* car = w.t->Instantiate(t);
  auto* rb = car->GetComponent<Rigidbody>();
  ASSERT_NE(rb, nullptr);
  // Read before any step: authored values must be in the component's fields straight after
  // instantiation.
  EXPECT_EQ(rb->mass, 900);
  EXPECT_TRUE(rb->freezeRotationY);
  EXPECT_EQ(car->GetComponent<BoxCollider>()->material.friction, 0.4f);
  auto* wheel = car->Find("wheel")->GetComponent<WheelCollider>();
  ASSERT_NE(wheel, nullptr);
  EXPECT_EQ(wheel->sidewaysFriction, 0.9f);
  EXPECT_EQ(car->Find("cap")->GetComponent<CapsuleCollider>()->direction, 2);
  w.Steps(2);
  // The zone has no Rigidbody of its own, so its collider belongs to the one on the parent.
  EXPECT_EQ(car->Find("zone")->GetComponent<Collider>()->GetAttachedRigidbody(), rb);
  EXPECT_NEAR(rb->GetWorldCenterOfMass().y, rb->GetPosition().y - 0.3f, 1e-4f);  // the object shows an interpolated pose
}

}  // namespace

namespace {

TEST(Physics, AKinematicCarWithATriggerCrossesAFinishLine) {
  World w;
  GameObject* line = w.Box("finish", {0, 0, 10}, {10, 4, 0.5f}, false);
  line->GetComponent<BoxCollider>()->isTrigger = true;
  auto* lineRec = line->AddComponent<Recorder>();
  GameObject* car = w.Box("car", {0, 0, 0}, {1, 1, 2}, true);
  auto* rb = car->GetComponent<Rigidbody>();
  rb->isKinematic = true;
  auto* carRec = car->AddComponent<Recorder>();
  for (int i = 0; i < 60; ++i) {
    // At 0.5 per step the car overlaps the line from just past z = 8.75 to 11.25, which is about
    // five steps, so the crossing cannot fall between two of them.
    rb->MovePosition(car->GetPosition() + Vector3{0, 0, 0.5f});
    w.Steps(1);
  }
  EXPECT_TRUE(lineRec->Saw("tenter car"));
  EXPECT_TRUE(lineRec->Saw("texit car"));
  EXPECT_TRUE(carRec->Saw("tenter finish"));
}

TEST(Physics, APointerFindsTheColliderOfAMovingBody) {
  World w;
  GameObject* cam = w.t->CreateGameObject("cam");
  cam->localPosition = {0, 10, 0};
  cam->localRotation = Quaternion::Euler(90, 0, 0);
  cam->AddComponent<Camera>();
  GameObject* car = w.Box("car", {0, 0, 0}, {1, 1, 1}, true);
  car->GetComponent<Rigidbody>()->useGravity = false;
  // The roof is a child with a collider but no body, so it becomes a part of the car's body.
  GameObject* roof = w.t->CreateGameObject("roof", car);
  roof->localPosition = {3, 0, 0};
  roof->AddComponent<BoxCollider>();
  w.Steps(1);
  RaycastHit hit;
  ASSERT_TRUE(Raycast({{3, 10, 0}, {0, -1, 0}}, hit));
  // The hit names the object that owns the collider, while its rigidbody is the parent's.
  EXPECT_EQ(hit.GetGameObject(), roof);
  EXPECT_EQ(hit.rigidbody, car->GetComponent<Rigidbody>());
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
}

}  // namespace

namespace {

TEST(Physics, AMeshColliderReadsAMeshFileAndReportsAMissingOne) {
  World w;
  std::vector<std::string> errors;
  // Collects errors alone, so other log output cannot disturb the count below.
  w.t->GetLog().SetSink([&](LogLevel level, const std::string& text) {
    if (level == LogLevel::ERROR) errors.push_back(text);
  });
  GameObject* cone = w.t->CreateGameObject("cone");
  cone->localScale = {2, 2, 2};
  cone->AddComponent<MeshCollider>()->mesh = "Meshes/Cone";  // tip at y = 0.5, base at -0.5
  GameObject* bad = w.t->CreateGameObject("bad");
  bad->localPosition = {10, 0, 0};
  bad->AddComponent<MeshCollider>()->mesh = "Meshes/NoSuchMesh";
  RaycastHit hit;
  ASSERT_TRUE(Raycast({{0, 5, 0}, {0, -1, 0}}, hit));
  EXPECT_EQ(hit.GetGameObject(), cone);
  EXPECT_NEAR(hit.point.y, 1, 1e-3f);  // the scaled tip
  // A collider whose mesh could not be read has no shape to hit.
  EXPECT_FALSE(Raycast({{10, 5, 0}, {0, -1, 0}}, hit));
  // One error for the missing file, even though two rays were cast.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Meshes/NoSuchMesh"), std::string::npos);
}

}  // namespace

namespace {

TEST(Physics, ColliderChangesInPlayTakeEffect) {
  World w;
  GameObject* ground = w.Ground();
  GameObject* box = w.Box("box", {0, 0.6f, 0}, {1, 1, 1}, true);
  w.Steps(50);
  ASSERT_NEAR(box->GetPosition().y, 0.5f, 0.03f);
  // The floor turns to ice: a push slides on.
  ground->GetComponent<BoxCollider>()->material = {0, 0};
  // Both surfaces need zero friction, because a slippery floor under a gripping box would still
  // brake it.
  box->GetComponent<BoxCollider>()->material = {0, 0};
  box->GetComponent<Rigidbody>()->SetVelocity({2, 0, 0});
  w.Steps(25);
  // Half a second of sliding loses 9.81 × 0.5 × friction, so even a coefficient of about 0.01
  // would use up the tolerance.
  EXPECT_NEAR(box->GetComponent<Rigidbody>()->GetVelocity().x, 2, 0.05f);
  // The floor turns into a trigger: the box falls through.
  ground->GetComponent<BoxCollider>()->isTrigger = true;
  // The box has slid to about x = 3 by the end, far from the floor's edge at 10, so it can only go
  // down through the floor.
  w.Steps(50);
  EXPECT_LT(box->GetPosition().y, -2);
}

}  // namespace

namespace {

// Which of a body's colliders touched: the ground hears each part by name.
struct PartRecorder : Component {
  std::set<std::string> parts;
  void OnCollisionEnter(const Collision& c) override { parts.insert(c.collider->GetGameObject()->name); }
};

TEST(Physics, ContactsNameTheTouchingColliderOfABodyOfSeveral) {
  World w;
  GameObject* ground = w.Ground();
  auto* rec = ground->AddComponent<PartRecorder>();
  GameObject* body = w.t->CreateGameObject("body");
  body->localPosition = {0, 2, 0};
  body->AddComponent<Rigidbody>();
  // The bottoms start at y = 1 and y = 2. The centre of mass at x = 0 lies outside the low part's
  // footprint, which ends at -0.5, so the body tips towards the high one.
  for (auto [name, x, y] : {std::tuple{"low", -1.0f, -0.5f}, std::tuple{"high", 1.0f, 0.5f}}) {
    GameObject* part = w.t->CreateGameObject(name, body);
    part->localPosition = {x, y, 0};
    part->AddComponent<BoxCollider>();
  }
  w.Steps(150);
  // The body lands on its low part first, then tips over onto the high one.
  EXPECT_TRUE(rec->parts.count("low"));
  EXPECT_TRUE(rec->parts.count("high"));
  // The root has no collider; its name would appear if contacts were reported for the body instead
  // of the part.
  EXPECT_FALSE(rec->parts.count("body"));
}

}  // namespace
