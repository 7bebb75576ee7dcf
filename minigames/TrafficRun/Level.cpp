// The TrafficRun level: reads its route, lays the lanes, the finish line and the crossing
// alarms from their templates, spawns the player's car and the traffic, follows the progress and
// reports the win or the loss.
#include <algorithm>
#include <cmath>

#include "core/level/GameTypes.h"
#include "minigames/TrafficRun/TrafficRun.h"
#include "minigames/shared/Emoji/Emoji.h"

namespace TrafficRun {

using Platform::Engine;
using Platform::Quaternion;

void Level::OnCreated() {
  SetTemplatePath("Prefabs/TrafficRun");
  LevelGeneric::OnCreated();
  for (const Base::CarGroupEntry& e : carGroup) RegisterTemplateGroup(e.groupName, e.path);
  pools.clear();
  made.clear();
  lanes.clear();
  alarms.clear();
}

void Level::LoadData(const std::vector<std::string>& words, int numTokens) {
  // The route model's reader, as `levels check` reads it: the game refuses what the tools refuse.
  LevelData::Reader r(words, data.path, numTokens);
  route = Route::ReadPlayableLevel(r);
  if (route.tutorial != "none") LoadTutorial(route.tutorial);
  // The waypoints, lengths and lanes are made at load, so BeginLevel can rely on them to aim the
  // car and fill the lanes.
  BuildRoute();
}

namespace {
// The route's points in order: every child without children of its own is a point (its world
// position); a child with children is descended into.
void CollectWaypoints(const GameObject& o, std::vector<Vector3>& out) {
  for (const auto& child : o.GetChildren()) {
    // Points that LayWaypoints has just destroyed can still be listed as children here; without
    // this test they would come ahead of the new ones in the route.
    if (child->IsDestroyed()) continue;
    // An empty curve group would pass this test and count as a point itself, so a group must have
    // its points before the walk.
    if (child->GetChildren().empty()) out.push_back(child->GetPosition());
    else CollectWaypoints(*child, out);
  }
}
}  // namespace

void Level::LayWaypoints() {
  GameObject* root = waypointRoot.Get();
  if (!root) {
    root = Engine::Current().CreateGameObject("WaypointRoot", GetGameObject());
    waypointRoot = root;
  }
  for (const auto& child : root->GetChildren()) Engine::Current().Destroy(child.get());
  // Points as they are; an arc as a curve group of its own points.
  for (const Route::RoutePart& part : route.parts) {
    GameObject* o = Engine::Current().CreateGameObject(part.arc ? "Curve" : "Point", root);
    // An arc's x and z place the group's origin, and Generate then lays the curve's points
    // relative to it.
    o->SetPosition({part.x, 0, part.z});
    if (!part.arc) continue;
    auto* curve = o->AddComponent<CurveWaypointPointGroup>();
    curve->radius = part.radius;
    curve->startAngle = part.startAngle;
    curve->endAngle = part.endAngle;
    curve->numPoints = part.count;
    // Must run before CollectWaypoints below, which would otherwise take the childless group for a
    // single waypoint.
    curve->Generate();
  }
  waypoints.clear();
  CollectWaypoints(*root, waypoints);
}

void Level::BuildRoute() {
  LayWaypoints();
  const Vector3 finish{route.finishX, 0, route.finishZ};
  if (GameObject* e = endPoint.Get()) e->SetPosition(finish);
  // Measured over the laid points, with each arc already broken into its own, so progress follows
  // the same points the car steers by.
  const Route::Lengths lengths = Route::MeasureRoute(waypoints, finish);
  accumLengths = lengths.accumLengths;
  totalLength = lengths.totalLength;
  endLength = lengths.endLength;
  // Read by the reader already; kept here too, since a division by it follows every frame.
  if (std::string p = Route::ProgressProblem(lengths); !p.empty()) throw Platform::ContentError(data.path + ": " + p);

  GameObject* root = GetGameObject();
  for (const Route::Lane& lane : route.lanes) {
    const bool train = lane.kind == Route::LaneKind::TRAIN;
    // Yaw is measured from +z towards +x, so 90 degrees faces a lane along +x and -90 along -x.
    const Quaternion yaw = Quaternion::Euler(0, lane.dir > 0 ? 90.0f : -90.0f, 0);
    LevelItem* item = SpawnItem(train ? "Road/TrainLane" : "Road/CarLane", {0, 0, lane.z}, yaw, root);
    auto* l = dynamic_cast<CarLane*>(item);
    if (!l) throw Platform::ContentError("Prefabs/TrafficRun/Road: a lane template without its lane");
    l->speed = lane.speed;
    l->minGap = lane.minGap;
    l->maxGap = lane.maxGap;
    if (auto* t = dynamic_cast<TrainLane*>(l)) t->delayTime = lane.delay;
    // Comes after the placing and the assignments above: it takes the end points where the lane
    // now stands, derives the length that pre-spawning and the pool plan use, and rejects gaps
    // just read from the level.
    l->Setup();
    lanes.push_back(l);
    Route::Crossing c;
    // An alarm stands where the route meets the track, at the crossing's x; a train lane the route
    // does not cross gets none.
    if (train && Route::FirstCrossing(route, lane.z, c)) {
      GameObject* a = SpawnObject("TrackAlarm", {c.x, 0, lane.z}, yaw, root);
      if (auto* alarm = a->GetComponentInChildren<TrackAlarm>()) alarms.push_back(alarm);
    }
  }
  // The finish line faces along the last stretch. From a last waypoint at x 0, z 40 to a finish at
  // x 10, z 50 the difference is 10 and 10, a yaw of 45 degrees. Without waypoints the stretch
  // begins at the start.
  const Vector3 last = waypoints.empty() ? Vector3{route.startX, 0, route.startZ} : waypoints.back();
  const Vector3 d = finish - last;
  SpawnItem("FinishLine", finish, Quaternion::Euler(0, std::atan2(d.x, d.z) * Platform::RAD2DEG, 0), root);
}

void Level::BeginLevel(bool isRefresh) {
  reported = false;
  LevelGeneric::BeginLevel(isRefresh);
  ambienceSound.Play("AMBIENCE_CITY", 1);
  const Vector3 start{route.startX, 0, route.startZ};
  // Without waypoints the car faces +z, which is yaw 0.
  Vector3 toFirst = waypoints.empty() ? Vector3{0, 0, 1} : waypoints.front() - start;
  const float yaw = std::atan2(toFirst.x, toFirst.z) * Platform::RAD2DEG;
  if (GameObject* s = startPos.Get()) {
    s->SetPosition(start);
    s->SetRotation(Quaternion::Euler(0, yaw, 0));
  }
  if (auto* c = dynamic_cast<Car*>(SpawnRandomGroupItem("Player", nullptr))) {
    c->cachedTransform->SetPosition(start);
    c->cachedTransform->SetRotation(Quaternion::Euler(0, yaw, 0));
    // The body gets the same pose as its object, because Car steers from the body's position and
    // rotation.
    if (Platform::Rigidbody* rb = c->body.Get()) {
      rb->SetPosition(start);
      rb->SetRotation(Quaternion::Euler(0, yaw, 0));
    }
    car = c;
    if (GameCamera* cam = gameCamera.Get()) cam->SetCar(c);
  }
  state = State::RUN;
  loseTimer = 0;
  isPressing = false;
  curProgress = 0;
  if (game) game->SetProgress(0);
  for (auto& h : lanes)
    if (CarLane* l = h.Get()) l->PreSpawn();
  // Runs after the lanes are filled, since it counts the cars already made and plans only the
  // shortfall.
  PlanPoolWarmUp();
}

void Level::EndLevel(bool isRefresh) {
  LevelGeneric::EndLevel(isRefresh);
  ambienceSound.Stop();
}

Platform::Camera* Level::ViewCamera() const {
  GameCamera* c = gameCamera.Get();
  return c ? c->viewCamera.Get() : nullptr;
}

void Level::CreateCarEmoji(Car& c) {
  if (emojiTemplate && game) c.emoji = AttachEmoji(game->AddHUDAttachmentObject(*emojiTemplate.asset), c.emojiRoot.Get(), ViewCamera());
}

void Level::CreateTrafficCarEmoji(TrafficCar& c) {
  if (emojiTemplate && game) c.emoji = AttachEmoji(game->AddHUDAttachmentObject(*emojiTemplate.asset), c.emojiRoot.Get(), ViewCamera());
}

void Level::NotifyFinish() {
  // Only a car still in one piece wins: a wreck carried over the line by its momentum has lost.
  Car* c = car.Get();
  if (reported || state != State::RUN || !c || c->isHit) return;
  // Set by hand because UpdateLevel stops following the car once reported is set, and the trigger
  // may be touched before the measured progress is full.
  curProgress = 1;
  if (game) game->SetProgress(1);
  c->StopEngine();
  reported = true;
  SetWin();
}

void Level::SpawnExplosion(Vector3 position) {
  if (explosionTemplate) SpawnObject(*explosionTemplate.asset, position, Quaternion::Identity(), nullptr);
}

// Starts the wait that UpdateLevel turns into a loss. Further hits during the wait are ignored, so
// they cannot restart the timer.
void Level::NotifyHit() {
  if (state != State::RUN) return;
  state = State::WAIT_LOSE;
  loseTimer = 0;
}

// Draws a look at random, then tries only that look's pool; a new car is made when it is empty,
// even if other looks have idle cars. An unknown or empty group gives null.
TrafficCar* Level::SpawnTrafficCar(const std::string& groupName, Vector3 position, Vector3 velocity, float maxDistance) {
  auto group = templateGroups.find(groupName);
  if (group == templateGroups.end() || group->second.empty()) return nullptr;
  const int index = Engine::Current().GetRandom().Range(0, static_cast<int>(group->second.size()));
  const std::string& path = group->second[static_cast<size_t>(index)];
  TrafficCar* c = nullptr;
  auto& idle = pools[path];
  // A handle whose car is gone yields null and is dropped, until a live car turns up or the pool
  // runs out.
  while (!c && !idle.empty()) {
    c = idle.back().Get();
    idle.pop_back();
  }
  if (c) c->GetGameObject()->SetActive(true);
  else c = MakeTrafficCar(path);
  c->Launch(position, velocity, maxDistance);
  return c;
}

// The new car has a travel limit of 0 until launched, so the caller must either Launch it or hand
// it to ReturnTrafficCar at once.
TrafficCar* Level::MakeTrafficCar(const std::string& path) {
  auto* c = dynamic_cast<TrafficCar*>(SpawnItem(path, GetGameObject()));
  if (!c) throw Platform::ContentError("Prefabs/TrafficRun/" + path + ": no TrafficRun.TrafficCar");
  c->templatePath = path;
  ++trafficInstantiated;
  ++made[path];
  return c;
}

void Level::PlanPoolWarmUp() {
  // As many cars of each look as its lanes may show at once, so that cars are only made in the
  // first frames, one a frame, and later spawns all come from the pools.
  std::map<std::string, int> atOnce;  // by group
  // A lane of length 100 with a minimum gap of 10 counts 10 + 1 = 11 cars, and lanes of one group
  // add up. Gaps under 1 count as 1, which bounds the number and avoids dividing by 0.
  for (auto& h : lanes)
    if (CarLane* l = h.Get())
      atOnce[l->GetTemplateGroupName()] += static_cast<int>(std::ceil(l->length / std::max(l->minGap, 1.0f))) + 1;
  warmUp.clear();
  for (const auto& [name, n] : atOnce) {
    auto group = templateGroups.find(name);
    if (group == templateGroups.end() || group->second.empty()) continue;
    const int looks = static_cast<int>(group->second.size());
    // Rounds the share up before adding the spares: 22 cars over 4 looks give (22 + 3) / 4 = 6,
    // plus 2, so 8 of each. If 5 of a look are already made, 3 are queued.
    const int each = (n + looks - 1) / looks + 2;  // a draw may favour one look a little
    for (const std::string& path : group->second)
      for (int i = made[path]; i < each; ++i) warmUp.push_back(path);
  }
}

void Level::ReturnTrafficCar(TrafficCar& c) {
  c.pooled = true;
  c.GetGameObject()->SetActive(false);
  pools[c.templatePath].push_back(&c);
}

void Level::UpdateLevel(float dt) {
  LevelGeneric::UpdateLevel(dt);
  if (!warmUp.empty()) {
    // The path is passed by reference into the list, so it may be popped only after the car is
    // made.
    TrafficCar* spare = MakeTrafficCar(warmUp.back());
    warmUp.pop_back();
    ReturnTrafficCar(*spare);
  }
  Car* c = car.Get();
  if (c && !reported) {
    const Vector3 p = c->cachedTransform->GetPosition();
    const float a = Route::Progress({accumLengths, totalLength, endLength}, waypoints, c->currentWaypoint, p.x, p.z);
    // Progress only grows: driving back does not lower it, and steps up to 0.001 are held until
    // they add up, sparing the game needless updates.
    if (a > curProgress + 0.001f) {
      curProgress = a;
      if (game) game->SetProgress(a);
    }
  }
  if (state == State::WAIT_LOSE) {
    loseTimer += dt;
    if (loseTimer >= LOSE_WAIT_TIME) {
      state = State::LOSE;
      // NotifyFinish leaves the state at RUN, so a car struck after winning still gets here; this
      // test keeps the win from being followed by a loss.
      if (!reported) {
        reported = true;
        SetLose();
      }
    }
  }
}

void Level::ProcessPointerDown(Platform::PointerEventData& e) {
  // Pointers with ids above 0, such as a second finger, neither start the car nor, when lifted,
  // stop it.
  if (e.pointerId <= 0) isPressing = true;
}

void Level::ProcessPointerUp(Platform::PointerEventData& e) {
  if (e.pointerId <= 0) isPressing = false;
}

void RegisterComponents() {
  // Content names these types with the prefix, as in TrafficRun.Car, so a changed name no longer
  // matches the templates that use it.
  Base::GameTypes("TrafficRun")
      .Add<Level>("Level")
      .Add<Car>("Car")
      .Add<AntiRollBar>("AntiRollBar")
      .Add<TrafficCar>("TrafficCar")
      .Add<CarLane>("CarLane")
      .Add<TrainLane>("TrainLane")
      .Add<GameCamera>("GameCamera")
      .Add<FinishLine>("FinishLine")
      .Add<TrackAlarm>("TrackAlarm")
      .Add<CurveWaypointPointGroup>("CurveWaypointPointGroup")
      .Add<RoadMaker>("RoadMaker");
  RegisterBot();
  RegisterLevelTools();
}

}  // namespace TrafficRun
