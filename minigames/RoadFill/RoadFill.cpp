/*
 * Runs a road-drawing level from loading to the win. Level::LoadData turns the parsed grid into
 * cells, coins and barriers; touches then reach CheckTouch, which keeps path, blockPathIds,
 * roadBlocks and endRoadBlock in step as the road grows or is cut back. Once the road is complete,
 * Level::SetState adds the end piece and hands the level's own piece list to the car, which moves
 * along it through GetTransform and reports its arrival back through Level::SetState. Cells are
 * one unit wide, grid y lies on world z, and directions 0 to 3 are clockwise quarter turns
 * starting from +z.
 */
#include "minigames/RoadFill/RoadFill.h"

#include <algorithm>
#include <cmath>

#include "core/level/Framing.h"
#include "core/level/GameTypes.h"
#include "minigames/RoadFill/Bot.h"
#include "minigames/RoadFill/Check.h"

namespace RoadFill {

using Platform::Engine;
using Platform::Quaternion;
using Platform::Vector3;

namespace {

// Cell (x, y) covers x to x + 1 and y to y + 1 on the ground, so cell (2, 3) has its centre at
// (2.5, 0, 3.5).
Vector3 CellCentre(int x, int y) { return {x + 0.5f, 0, y + 0.5f}; }

Quaternion Yaw(float degrees) { return Quaternion::Euler(0, degrees, 0); }

// The signed angle from a to b in degrees, the shorter way round (-180..180].
float DeltaAngle(float a, float b) {
  // fmod keeps the sign of its first argument, so d lies between -360 and 360 and one correction
  // is enough: from 170 to -170 gives -340, then 20.
  float d = std::fmod(b - a, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

// The quarter turns of an object on the spot while nothing holds its direction. Shared by the
// idle car and the target, which turn alike.
template <class T>
void TurnOnTheSpot(T& item, float dt) {
  if (item.isRotating) {
    item.rotateAngle += T::ROTATE_SPEED * dt;
    if (item.rotateAngle >= 90) {
      // The part of the step beyond 90 is dropped, so a turn ends exactly on a multiple of 90 and
      // rounding never builds up in the heading.
      item.rotateAngle = 0;
      item.isRotating = false;
      item.dir = (item.dir + 1) % 4;
    }
    item.cachedTransform->localRotation = Yaw(item.rotateAngle + item.dir * 90.0f);
  } else {
    item.rotateWaitTimer -= dt;
    if (item.rotateWaitTimer <= 0) {
      item.isRotating = true;
      // Loaded as the turn starts but counted down after it, because the other branch runs while
      // the item rotates.
      item.rotateWaitTimer = T::ROTATE_WAIT_TIME;
      item.rotateAngle = 0;
    }
  }
}

template <class T>
void BeginTurning(T& item) {
  const float yaw = item.cachedTransform->GetLocalEulerAngles().y;
  // Snaps the scene's yaw to the nearest quarter. The second modulo handles negative angles: -90
  // gives -1, then 3, the same as 270.
  item.dir = ((static_cast<int>(std::lround(yaw / 90.0f)) % 4) + 4) % 4;
  item.isRotating = false;
  // With no wait left, the first unlocked update starts a turn, and that also clears rotateAngle.
  item.rotateWaitTimer = 0;
  item.lockDir = -1;
}

template <class T>
void LockDirection(T& item, int lockDir) {
  item.lockDir = lockDir;
  // A negative value just unlocks: dir and rotation stay, so turning resumes from the heading last
  // locked, after the wait loaded below.
  if (lockDir < 0) return;
  item.dir = lockDir;
  item.cachedTransform->localRotation = Yaw(lockDir * 90.0f);
  item.isRotating = false;
  item.rotateWaitTimer = T::ROTATE_WAIT_TIME;
  item.rotateAngle = 0;
}

Vector3 PointOf(const Platform::Handle<Platform::GameObject>& h) {
  Platform::GameObject* o = h.Get();
  return o ? o->GetPosition() : Vector3{};
}

}  // namespace

// ---- RoadBlock ----

void RoadBlock::OnCreated() {
  cachedTransform = GetGameObject();
  // The virtual call picks the derived formula. For a curve it also fills in radius, which
  // GetTransform needs, so this must run before the piece is driven.
  pathLength = GetPathLength();
}

void RoadBlock::Active() { GetGameObject()->SetActive(true); }
void RoadBlock::Deactive() { GetGameObject()->SetActive(false); }

void RoadBlock::GetTransform(float, Vector3& position, Quaternion& rotation) {
  position = {};
  rotation = Quaternion::Identity();
}

void RoadBlock::SetPosition(int x, int y) { cachedTransform->localPosition = CellCentre(x, y); }

void RoadBlock::SetDirection(int d) {
  dir = d;
  cachedTransform->localRotation = Yaw(d * 90.0f);
}

bool RoadBlock::Move(float speed, float& dt, float& curProgress) const {
  curProgress += dt * speed / pathLength;
  if (curProgress >= 1) {
    dt = (curProgress - 1) * pathLength / speed;
    curProgress = 1;
    return true;
  }
  dt = 0;
  return false;
}

float StraightRoadBlock::GetPathLength() { return Vector3::Distance(PointOf(startPoint), PointOf(endPoint)); }

void StraightRoadBlock::GetTransform(float progress, Vector3& position, Quaternion& rotation) {
  Vector3 from = PointOf(startPoint), to = PointOf(endPoint);
  // Swapping the ends flips both the movement and the heading computed from them.
  if (reverse) std::swap(from, to);
  position = Vector3::Lerp(from, to, Platform::Clamp01(progress));
  // atan2 with x first measures yaw from +z towards +x, so travel along +x gives 90.
  rotation = Yaw(std::atan2(to.x - from.x, to.z - from.z) * Platform::RAD2DEG);
}

float CurveRoadBlock::GetPathLength() {
  const Vector3 c = PointOf(centerPoint), l = PointOf(leftPoint), r = PointOf(rightPoint);
  radius = Vector3::Distance(c, l);
  const float a1 = std::atan2(l.x - c.x, l.z - c.z) * Platform::RAD2DEG;
  const float a2 = std::atan2(r.x - c.x, r.z - c.z) * Platform::RAD2DEG;
  // Arc length is radius times the angle in radians: a quarter turn of radius 0.5 is about 0.785
  // long.
  return radius * std::fabs(DeltaAngle(a1, a2)) * Platform::DEG2RAD;
}

void CurveRoadBlock::GetTransform(float progress, Vector3& position, Quaternion& rotation) {
  const Vector3 c = PointOf(centerPoint), l = PointOf(leftPoint), r = PointOf(rightPoint);
  float a1 = std::atan2(l.x - c.x, l.z - c.z) * Platform::RAD2DEG;
  float a2 = std::atan2(r.x - c.x, r.z - c.z) * Platform::RAD2DEG;
  if (reverse) std::swap(a1, a2);
  // DeltaAngle takes the shorter way round, so the car stays on the piece even where the two
  // angles lie on either side of 180.
  const float a = a1 + DeltaAngle(a1, a2) * Platform::Clamp01(progress);
  position = c + Vector3{std::sin(a * Platform::DEG2RAD), 0, std::cos(a * Platform::DEG2RAD)} * radius;
  // The heading is the tangent, a quarter turn from the spoke at angle a. The signs require the
  // right point to lie clockwise of the left one as seen from the centre: sweeping from -90 to 0,
  // the heading goes from 0 to 90.
  rotation = Yaw(reverse ? a - 90 : a + 90);
}

void EndRoadBlock::OnCreated() {
  cachedTransform = GetGameObject();
  pathLength = StraightRoadBlock::GetPathLength();
  isShowingAnimation = false;
}

void EndRoadBlock::Active() {
  RoadBlock::Active();
  isShowingAnimation = false;
  SetScale(1);
}

void EndRoadBlock::Deactive() {
  RoadBlock::Deactive();
  // A cut can take the piece back while it is still growing; without this reset it could come back
  // with a shortened display.
  isShowingAnimation = false;
  SetScale(1);
}

void EndRoadBlock::Update(float dt) {
  if (!isShowingAnimation) return;
  curScale += dt * ANIMATION_SPEED;
  if (curScale >= 1) {
    curScale = 1;
    isShowingAnimation = false;
  }
  SetScale(curScale);
}

// Call this after the piece is spawned, since Active puts the scale back to 1. Growing from 0
// takes about 0.29 seconds.
void EndRoadBlock::ShowAnimation() {
  isShowingAnimation = true;
  curScale = 0;
  SetScale(0);
}

void EndRoadBlock::SetScale(float scale) {
  if (Platform::GameObject* d = scaledDisplay.Get()) d->localScale.z = scale;
}

void EndRoadBlock::Reset() {
  isShowingAnimation = false;
  SetScale(1);
}

// ---- BlockItem (the coin) ----

bool BlockItem::TouchesPlayer() {
  Platform::BoxCollider* box = player.Get();
  if (!box) {
    // The counter starts at 0, so the first call searches. After a miss the next 30 calls return
    // here and the one after them searches again.
    if (searchWait-- > 0) return false;
    searchWait = 30;  // the car is in the scene from the start; a missing one is looked for rarely
    for (auto* c : Engine::Current().FindObjectsOfType<Platform::BoxCollider>())
      if (c->GetGameObject()->tag == "Player") {
        player = c;
        box = c;
        break;
      }
    if (!box) return false;
  }
  // The coin's trigger sphere against the player's box, in the box's own frame.
  Platform::GameObject* o = box->GetGameObject();
  Vector3 local = o->InverseTransformPoint(GetGameObject()->GetPosition()) - box->center;
  Vector3 scale = o->GetLossyScale();
  float s = std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
  // Converts the world radius to the box's own units: radius 0.3 at scale 2 is a pad of 0.15.
  // Using the largest scale keeps the pad from being too big on any axis, and a scale near zero
  // gives no pad instead of a division by zero.
  float pad = s > 1e-6f ? radius / s : 0;
  // Testing the axes separately treats the sphere as a cube, so near a corner of the box a coin
  // counts as touched slightly early.
  return std::fabs(local.x) <= box->size.x * 0.5f + pad && std::fabs(local.y) <= box->size.y * 0.5f + pad &&
         std::fabs(local.z) <= box->size.z * 0.5f + pad;
}

void BlockItem::Update(float) {
  if (hasEnded || !TouchesPlayer()) return;
  Services::PlayGroup("ITEM");
  // Keeps the sound and the Destroy call to one each, even if Update runs again on this coin.
  hasEnded = true;
  Engine::Current().Destroy(GetGameObject());
}

// ---- Car ----

void Car::OnCreated() { cachedTransform = GetGameObject(); }

void Car::BeginLevel() {
  LevelItem::BeginLevel();
  BeginTurning(*this);
  state = State::IDLE;
}

void Car::SetLockDir(int value) {
  // Once the car is driving, its rotation belongs to UpdateTransform, so a lock is ignored.
  if (state != State::IDLE) return;
  LockDirection(*this, value);
}

void Car::UpdateLevel(float dt) {
  LevelItem::UpdateLevel(dt);
  if (state == State::IDLE) {
    if (lockDir < 0) TurnOnTheSpot(*this, dt);
    return;
  }
  if (state != State::RUN || !roadBlocks) return;
  const int n = static_cast<int>(roadBlocks->size());
  while (segmentId < n) {
    RoadBlock* piece = (*roadBlocks)[static_cast<size_t>(segmentId)];
    // A piece of no length counts as passed at once, which avoids dividing by zero.
    segmentProgress += piece->pathLength > 0 ? dt * speed / piece->pathLength : 1;
    if (segmentProgress < 1) break;
    // Time left over goes to the next piece, so speed stays even across joints. At speed 4 on a
    // piece of length 1, progress 0.9 plus 0.05 s gives 1.1, which leaves 0.025 s.
    dt = (segmentProgress - 1) * piece->pathLength / speed;
    ++segmentId;
    segmentProgress = 0;
  }
  if (segmentId < n) {
    UpdateTransform();
    return;
  }
  // segmentId is now one past the list, which UpdateTransform would reject, so step back to the
  // far end of the last piece.
  segmentId = n - 1;
  segmentProgress = 1;
  UpdateTransform();
  if (EngineSound* e = engineSound.Get()) e->Stop();
  SetState(State::FINISH);
}

void Car::Init(std::vector<RoadBlock*>& blocks) {
  // Keeps a pointer to the caller's list, so the list must outlive the drive and stay unchanged
  // during it. Level stops taking touches before it calls this. Set it before SetState, which
  // already places the car on the first piece.
  roadBlocks = &blocks;
  if (EngineSound* e = engineSound.Get()) {
    e->Play();
    e->SetSpeedRatio(1);
  }
  SetState(State::RUN);
}

void Car::SetState(State newState) {
  if (newState == state) return;
  state = newState;
  if (state == State::FINISH) {
    if (Level* l = GetLevel()) l->SetState(Level::State::END);
  } else if (state == State::RUN) {
    segmentId = 0;
    segmentProgress = 0;
    UpdateTransform();
  }
}

void Car::UpdateTransform() {
  if (!roadBlocks || segmentId < 0 || segmentId >= static_cast<int>(roadBlocks->size())) return;
  Vector3 p;
  Quaternion r;
  (*roadBlocks)[static_cast<size_t>(segmentId)]->GetTransform(segmentProgress, p, r);
  cachedTransform->localPosition = p;
  cachedTransform->localRotation = r;
}

// ---- Target ----

void Target::OnCreated() { cachedTransform = GetGameObject(); }

void Target::BeginLevel() {
  LevelItem::BeginLevel();
  BeginTurning(*this);
}

void Target::SetLockDir(int value) { LockDirection(*this, value); }

void Target::UpdateLevel(float dt) {
  LevelItem::UpdateLevel(dt);
  if (lockDir < 0) TurnOnTheSpot(*this, dt);
}

// ---- Level ----

void Level::OnCreated() {
  SetTemplatePath("Prefabs/RoadFill");
  LevelGeneric::OnCreated();
  path.clear();
  roadTemplatePools.clear();
  // A pool's index is its template's index here, so roadTemplates must follow the numbering of
  // RoadType; SpawnRoadBlock checks this.
  for (auto& t : roadTemplates) {
    if (!t) throw Platform::ContentError("RoadFill.Level: road template \"" + t.path + "\" does not exist");
    roadTemplatePools.push_back(std::make_unique<Base::TemplatePool<RoadBlock>>(t.asset, nullptr));
  }
  roadBlocks.clear();
  totalBlocks = 0;
}

void Level::LoadData(const std::vector<std::string>& words, int numTokens) {
  // Read by the puzzle model before anything is spawned, so the game takes exactly the boards
  // `levels check` takes, with the same message for one it refuses.
  LevelData::Reader reader(words, data.path, numTokens);
  grid = Puzzle::ReadGrid(reader);
  width = grid.width;
  height = grid.height;
  blockPathIds.assign(static_cast<size_t>(width), std::vector<int>(static_cast<size_t>(height), 0));
  if (Platform::Camera* cam = gameCamera.Get()) {
    cam->fieldOfView = static_cast<float>(grid.fov);
    // The camera keeps the scene's tilt but its distance comes from the board, so a wide board
    // is never cut at the sides and the hint banner never covers its bottom row.
    Base::FrameBounds(*cam, BoardBounds(), Base::HudSafeArea());
  }
  for (const Puzzle::Decoration& d : grid.decorations)
    SpawnObject(d.name, GetAnchorPosition(d.anchor), Quaternion::Identity(), objectRoot.Get());
  startPos = grid.start;
  path.clear();
  path.push_back({startPos, -1});
  curPos = startPos;
  curDir = -1;
  if (Car* c = car.Get()) c->SetPosition(CellCentre(startPos.x, startPos.y));
  const float fw = static_cast<float>(width), fh = static_cast<float>(height);
  // Each barrier starts at a corner and is stretched along its own x axis. Yaw 0 runs right along
  // the bottom, 90 down the left side, 180 left along the top and 270 up the right side.
  SpawnBarrier(0, 0, 0, fw);
  SpawnBarrier(0, fh, 1, fh);
  SpawnBarrier(fw, fh, 2, fw);
  SpawnBarrier(fw, 0, 3, fh);
  // Checked before the loop because SpawnEmptyBlock indexes blockItemNames with a random pick, and
  // an empty list has nothing to pick.
  if (grid.RoadCount() < width * height && blockItemNames.empty())
    throw Platform::ContentError(data.path + ": the level has empty cells but RoadFill.Level.blockItemNames is empty");
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x) {
      switch (grid.At({x, y})) {
        case Puzzle::EMPTY_CELL:
          MarkRef(x, y) = -1;
          SpawnEmptyBlock(x, y);
          break;
        case Puzzle::ROAD_CELL:
          MarkRef(x, y) = 0;
          ++totalBlocks;
          SpawnNormalBlock(x, y);
          break;
        default:  // the end cell; the parser admits nothing else
          MarkRef(x, y) = 0;
          ++totalBlocks;
          endPos = {x, y};
          SpawnEndBlock(x, y);
          break;
      }
    }
  // Must follow the loop, which resets the start cell to 0 like other road cells. Mark 1 stands
  // for path entry 0.
  MarkRef(startPos.x, startPos.y) = 1;
}

Vector3 Level::GetAnchorPosition(int anchor) const {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  switch (static_cast<Anchor>(anchor)) {
    case Anchor::BOTTOM_LEFT: return {0, 0, 0};
    case Anchor::TOP_LEFT: return {0, 0, h};
    case Anchor::TOP_RIGHT: return {w, 0, h};
    case Anchor::BOTTOM_RIGHT: return {w, 0, 0};
    case Anchor::LEFT: return {0, 0, h * 0.5f};
    case Anchor::TOP: return {w * 0.5f, 0, h};
    case Anchor::RIGHT: return {w, 0, h * 0.5f};
    case Anchor::BOTTOM: return {w * 0.5f, 0, 0};
  }
  return {0, 0, 0};
}

Vector3 Level::GetGroundPosition(Platform::Vector2 screenPosition) const {
  Platform::Camera* cam = gameCamera.Get();
  if (!cam) return {};
  Platform::Ray ray = cam->ScreenPointToRay(screenPosition);
  // A ray parallel to the ground never meets it, and the division below would blow up.
  if (std::fabs(ray.direction.y) < 1e-6f) return ray.origin;
  // Solves origin.y + t * direction.y = 0: from height 10 with direction.y -0.5, t is 20.
  return ray.GetPoint(-ray.origin.y / ray.direction.y);
}

void Level::SpawnBarrier(float x, float y, int dir, float length) {
  if (!barrierTemplate) return;
  Platform::GameObject* o =
      SpawnObject(*barrierTemplate.asset, {x, 0, y}, Yaw(dir * 90.0f), barrierRoot.Get());
  o->localScale = {length + BARRIER_OFFSET, 1, 1};
}

void Level::SpawnEmptyBlock(int x, int y) {
  if (emptyBlockTemplate)
    SpawnObject(*emptyBlockTemplate.asset, CellCentre(x, y), Quaternion::Identity(), blockRoot.Get());
  const int count = static_cast<int>(blockItemNames.size());
  const int index = Engine::Current().GetRandom().Range(0, count);
  SpawnObject(blockItemNames[static_cast<size_t>(index)], CellCentre(x, y), Quaternion::Identity(), itemRoot.Get());
}

void Level::SpawnNormalBlock(int x, int y) {
  MarkRef(x, y) = 0;
  const Platform::TemplateRef& t = (x + y) % 2 == 0 ? blockEvenTemplate : blockOddTemplate;
  if (t) SpawnObject(*t.asset, CellCentre(x, y), Quaternion::Identity(), blockRoot.Get());
  // The car stands on the start cell, so no coin goes there. startPos must therefore be set before
  // the cells are spawned.
  if (!(Puzzle::Cell{x, y} == startPos)) SpawnObject("Coin", CellCentre(x, y), Quaternion::Identity(), nullptr);
}

void Level::SpawnEndBlock(int x, int y) {
  if (endBlockTemplate) SpawnObject(*endBlockTemplate.asset, CellCentre(x, y), Quaternion::Identity(), blockRoot.Get());
}

RoadBlock* Level::SpawnRoadBlock(RoadBlock::RoadType roadType, int x, int y, int dir, bool reverse) {
  const auto slot = static_cast<size_t>(roadType);
  if (slot >= roadTemplatePools.size())
    throw Platform::ContentError("RoadFill.Level: no road template for road type " + std::to_string(slot));
  RoadBlock* piece = roadTemplatePools[slot]->GetItem();
  // ReturnPiece picks the pool by the piece's own roadType, so a mismatch would put the piece back
  // into the wrong pool.
  if (piece->roadType != roadType)
    throw Platform::ContentError("RoadFill.Level: road template " + std::to_string(slot) + " has the wrong roadType");
  piece->SetPosition(x, y);
  piece->SetDirection(dir);
  piece->SetReverse(reverse);
  return piece;
}

EndRoadBlock* Level::SpawnEndPiece(int x, int y, int dir) {
  RoadBlock* piece = SpawnRoadBlock(RoadBlock::RoadType::END, x, y, dir, true);
  auto* end = dynamic_cast<EndRoadBlock*>(piece);
  if (!end) throw Platform::ContentError("RoadFill.Level: the END road template carries no RoadFill.EndRoadBlock");
  return end;
}

void Level::ReturnPiece(RoadBlock* piece) {
  roadTemplatePools[static_cast<size_t>(piece->roadType)]->ReturnItem(piece);
}

void Level::BeginLevel(bool isRefresh) {
  LevelGeneric::BeginLevel(isRefresh);
  ambience.Play("AMBIENCE_CITY", 1);
  roadBlocks.clear();
  endRoadBlock = nullptr;
  ReportProgress();
}

void Level::EndLevel(bool isRefresh) {
  LevelGeneric::EndLevel(isRefresh);
  ambience.Stop();
}

void Level::ProcessPointerDown(Platform::PointerEventData& e) {
  // Pointers numbered above 0 are ignored, so a second finger cannot pull the road about. Drawing
  // also ends once the level leaves WORKING.
  if (e.pointerId > 0 || !IsWorking()) return;
  CheckTouch(e.pressPosition);
}

void Level::ProcessDrag(Platform::PointerEventData& e) {
  if (e.pointerId > 0 || !IsWorking()) return;
  CheckTouch(e.position);
}

void Level::CheckTouch(Platform::Vector2 screenPosition) {
  const Vector3 g = GetGroundPosition(screenPosition);
  // floor, not a plain cast: -0.3 must become -1 and be rejected, where a cast would give 0 and
  // hit the edge cell.
  const int x = static_cast<int>(std::floor(g.x)), y = static_cast<int>(std::floor(g.z));
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  const int mark = Mark(x, y);
  if (mark < 0) return;
  const Puzzle::Cell cell{x, y};
  // Between touches, a path of n entries has n - 1 joints, with roadBlocks[i] lying on path[i].
  // The last cell carries endRoadBlock instead, or nothing while the path is just the start.
  const int length = static_cast<int>(path.size());
  if (mark > 0) {
    // The touch is still on the road's last cell, as happens on many drag events in a row.
    if (mark == length) return;
    // Cut the road back to the touched cell (path entry mark - 1).
    for (int i = mark; i < length; ++i) {
      // The touched cell's own joint goes too, since an end piece takes its place. With 5 entries
      // and mark 2, joints 1 to 3 are returned and cells 2 to 4 cleared, leaving two entries and
      // joint 0.
      ReturnPiece(roadBlocks[static_cast<size_t>(i - 1)]);
      const Puzzle::Cell c = path[static_cast<size_t>(i)].cell;
      MarkRef(c.x, c.y) = 0;
    }
    roadBlocks.erase(roadBlocks.begin() + (mark - 1), roadBlocks.end());
    path.erase(path.begin() + mark, path.end());
    if (endRoadBlock) ReturnPiece(endRoadBlock);
    curPos = cell;
    curDir = path[static_cast<size_t>(mark - 1)].dir;
    // Back at the start cell: there is no road left to show, and the idle car may turn again.
    if (curDir == -1) {
      endRoadBlock = nullptr;
      if (Car* c = car.Get(); c && c->state == Car::State::IDLE) c->lockDir = -1;
    } else {
      endRoadBlock = SpawnEndPiece(x, y, op[curDir]);
      if (Car* c = car.Get()) c->SetLockDir(path[1].dir);
    }
    ReportProgress();
    return;
  }
  int d = 0;
  while (d < 4 && !(curPos.x + dx[d] == x && curPos.y + dy[d] == y)) ++d;
  // Not a side neighbour of the road's end. Diagonal touches and cells reached by skipping over
  // others are ignored, so the path stays connected.
  if (d == 4) return;
  // The joint laid below sits on the previous cell and needs both the direction in and the
  // direction out, so save them before they are overwritten.
  const Puzzle::Cell prev = curPos;
  const int prevDir = curDir;
  curDir = d;
  curPos = cell;
  path.push_back({cell, d});
  if (Car* c = car.Get()) c->SetLockDir(path[1].dir);
  MarkRef(x, y) = static_cast<int>(path.size());
  if (endRoadBlock) ReturnPiece(endRoadBlock);
  endRoadBlock = SpawnEndPiece(x, y, op[d]);
  endRoadBlock->ShowAnimation();
  RoadBlock* joint;
  if (prevDir == -1) {
    // The start cell uses the END piece driven forwards, from the centre out to side d; the road's
    // last cell uses it in reverse.
    joint = SpawnRoadBlock(RoadBlock::RoadType::END, prev.x, prev.y, d, false);
  } else if (prevDir == d) {
    joint = SpawnRoadBlock(RoadBlock::RoadType::STRAIGHT, prev.x, prev.y, d, false);
  } else if (d == (prevDir + 1) % 4) {
    // A right turn: going in by 0 and out by 1, the curve is turned to 2, the side the road came
    // in by.
    joint = SpawnRoadBlock(RoadBlock::RoadType::CURVE, prev.x, prev.y, op[prevDir], false);
  } else {
    // A left turn is the same curve driven backwards: in by 0 and out by 3, it is turned to 3, the
    // side the road leaves by. Doubling straight back cannot get here, since that cell is already
    // marked and was handled as a cut.
    joint = SpawnRoadBlock(RoadBlock::RoadType::CURVE, prev.x, prev.y, d, true);
  }
  Services::PlaySound("SFX_SELECT");
  roadBlocks.push_back(joint);
  ReportProgress();
  // Both tests are needed: the road may cross the end cell early and go on, or cover other cells
  // first. This comes last because SetState needs the joint already in the list.
  if (cell == endPos && static_cast<int>(path.size()) == totalBlocks) SetState(State::RUN);
}

void Level::ReportProgress() {
  if (game && totalBlocks > 0) game->SetProgress(static_cast<float>(path.size()) / static_cast<float>(totalBlocks));
}

void Level::SetState(State newState) {
  if (newState == state) return;
  state = newState;
  if (state == State::END) {
    Base::Level::SetWin();
  } else if (state == State::RUN) {
    // The end piece is kept out of the list while drawing, so it has to be added before the car
    // gets the list, or the drive would stop one cell short.
    if (endRoadBlock) roadBlocks.push_back(endRoadBlock);
    if (Car* c = car.Get()) c->Init(roadBlocks);
  }
}

void RegisterComponents() {
  Base::GameTypes("RoadFill")
      .Add<Level>("Level")
      .Add<Car>("Car")
      .Add<Target>("Target")
      .Add<StraightRoadBlock>("StraightRoadBlock")
      .Add<CurveRoadBlock>("CurveRoadBlock")
      .Add<EndRoadBlock>("EndRoadBlock")
      .Add<BlockItem>("BlockItem");
  RegisterBot();
  RegisterLevelTools();
}

Base::Bounds Level::BoardBounds() const {
  // The barriers stand just outside the grid; the car is about half a unit tall. A decoration
  // (a row of houses along the top) reaches up to DECOR_REACH units out from its anchor's edge
  // and stands under a unit tall, and is framed with the board so the title bar never covers it.
  constexpr float EDGE = BARRIER_OFFSET + 0.1f, CAR_HEIGHT = 0.6f, DECOR_REACH = 1.4f, DECOR_HEIGHT = 0.9f;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  Base::Bounds b{{-EDGE, 0, -EDGE}, {w + EDGE, CAR_HEIGHT, h + EDGE}};
  for (const Puzzle::Decoration& d : grid.decorations) {
    const Vector3 a = GetAnchorPosition(d.anchor);
    b.max.y = std::max(b.max.y, DECOR_HEIGHT);
    // A corner anchor widens two sides and an edge anchor one: on a board 6 wide, TOP sits at x =
    // 3 and moves just the far z limit.
    if (a.x <= 0) b.min.x = std::min(b.min.x, -DECOR_REACH);
    if (a.x >= w) b.max.x = std::max(b.max.x, w + DECOR_REACH);
    if (a.z <= 0) b.min.z = std::min(b.min.z, -DECOR_REACH);
    if (a.z >= h) b.max.z = std::max(b.max.z, h + DECOR_REACH);
  }
  return b;
}

bool Level::GetFramedContent(Platform::Camera*& camera, Base::Bounds& bounds) const {
  camera = gameCamera.Get();
  bounds = BoardBounds();
  // The bounds are filled in either way; false means there is no camera to frame them with.
  return camera != nullptr;
}

}  // namespace RoadFill
