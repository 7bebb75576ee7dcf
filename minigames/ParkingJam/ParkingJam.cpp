/*
 * Runs the parking lot puzzle: cars driven off by swipes, obstacles, and the level that owns the
 * grid and the ring road. LoadData sizes the markers grid and spawns the pieces, whose Init calls
 * mark their cells. A swipe reaches NextMove, which has PrepareMove settle the command and its
 * timing, works out the next zone and reserves it; UpdateLevel then moves the car and calls
 * NextMove again when a step finishes. The markers are the state the pieces share, and a moving
 * car on the grid holds both its current and its next zone. The last car to exit wins the level.
 */
#include "minigames/ParkingJam/ParkingJam.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/level/GameTypes.h"
#include "minigames/ParkingJam/Bot.h"
#include "minigames/ParkingJam/Check.h"
#include "minigames/ParkingJam/puzzle/Lot.h"

namespace ParkingJam {

using Platform::Quaternion;
using Platform::Vector3;
using Command = Car::MoveCommand;

namespace {
constexpr float HALF_PI = std::numbers::pi_v<float> * 0.5f;

Vector3 Forward(int d) {
  const int i = ((d % 4) + 4) % 4;
  return {static_cast<float>(Level::dx[i]), 0, static_cast<float>(Level::dy[i])};
}
Vector3 Right(int d) { return Forward(d + 1); }
// Nearest integer, halves to even (the default floating-point rounding).
int Round(float v) { return static_cast<int>(std::nearbyint(v)); }

// Limits a zone to the lot plus its one-cell ring, -1 to w and -1 to h. The upper bounds are
// clamped against the already clamped lower ones, so a zone wholly outside shrinks to the edge
// cell instead of turning inside out: with w = 6, columns 8 to 9 become 6 to 6.
Zone Clamp(Zone z, int w, int h) {
  z.x0 = std::clamp(z.x0, -1, w);
  z.x1 = std::clamp(z.x1, z.x0, w);
  z.y0 = std::clamp(z.y0, -1, h);
  z.y1 = std::clamp(z.y1, z.y0, h);
  return z;
}
}  // namespace

// ---- Car ----

void Car::BeginLevel() {
  LevelItem::BeginLevel();
  isWaiting = false;
  moveCommand = Command::NONE;
  isDragging = false;
  hasCollision = true;
  isOnRoad = false;
  if (Level* l = GetLevel()) cellSize = l->cellSize;
}

Vector3 Car::GetMoveVector() const { return Forward(dir); }
Vector3 Car::GetRightVector() const { return Right(dir); }

// Cells covered by a car whose front centre is at p and which faces d. Facing sideways swaps the
// extents, the corner q is found from the pivot, and both bounds are inclusive, hence the -1: a
// corner at 2 cells with an extent of 2 gives 2 to 3. Rounding absorbs small float errors in the
// position.
Zone Car::ZoneAt(Vector3 p, int d) const {
  Level* l = GetLevel();
  d = ((d % 4) + 4) % 4;
  const float c = cellSize;
  const bool sideways = d % 2 == 1;
  const float ex = static_cast<float>(sideways ? height : width), ez = static_cast<float>(sideways ? width : height);
  const Vector3 q = p - (Forward(d) * (static_cast<float>(height) * c * static_cast<float>(Level::cdy[d])) +
                         Right(d) * (static_cast<float>(width) * c * 0.5f * static_cast<float>(Level::cdx[d])));
  Zone z{Round(q.x / c), Round(q.z / c), Round(q.x / c + ex) - 1, Round(q.z / c + ez) - 1};
  return l ? Clamp(z, l->GetWidth(), l->GetHeight()) : z;
}

void Car::Apply() {
  cachedTransform->localPosition = position;
  // On the exit stretch the car shrinks away over its last cells, gone by the step on which it
  // counts as out, so cars that leave never pile up at the end or drive on over the grass.
  if (!hasCollision) {
    Level* l = GetLevel();
    const float gone = (l ? l->ExitEnd(*this) : position.z) - cellSize;
    // Falls from 1 to 0 over EXIT_SHRINK_CELLS cells. Zero is reached one cell before ExitEnd, the
    // position from which NextMove switches to EXIT.
    const float k = Platform::Clamp((gone - position.z) / (EXIT_SHRINK_CELLS * cellSize), 0.0f, 1.0f);
    cachedTransform->localScale = {k, k, k};
  }
}

void Car::Init(int x, int y, int d) {
  dir = ((d % 4) + 4) % 4;
  const float c = cellSize;
  cachedTransform->localRotation = Quaternion::Euler(0, static_cast<float>(dir) * 90.0f, 0);
  const Vector3 corner{static_cast<float>(x + Level::gdx[dir]) * c, 0, static_cast<float>(y + Level::gdy[dir]) * c};
  // The pivot is the middle of the car's front edge, not its centre; the turning radii in
  // PrepareMove depend on that.
  position = corner + (GetMoveVector() * static_cast<float>(height) + GetRightVector() * (static_cast<float>(width) * 0.5f)) * c;
  Apply();
  const Zone z = ZoneAt(position, dir);
  x0 = x0Next = z.x0;
  y0 = y0Next = z.y0;
  x1 = x1Next = z.x1;
  y1 = y1Next = z.y1;
  if (Level* l = GetLevel()) l->MarkCells(z, this);
}

bool Car::HasLeftLot() const {
  Level* l = GetLevel();
  if (!l) return true;
  if (!hasCollision) return true;
  if (moveCommand == Command::NONE) return false;
  // Off the lot's cells: the zone lies wholly on the one-cell ring.
  const auto offLot = [&](const Zone& z) {
    return z.x1 < 0 || z.y1 < 0 || z.x0 >= l->GetWidth() || z.y0 >= l->GetHeight();
  };
  return offLot(HeldZone()) && offLot(NextZone());
}

void Car::ProcessPointerDown(Platform::PointerEventData& e) {
  Level* l = GetLevel();
  if (!l || l->HasFinished()) return;
  isDragging = true;
  startDragPosition = l->GetGroundPosition(e.position);
}

// Only movement along the car's own axis counts, and a car already under a command ignores the
// drag, so one swipe starts one drive. A drag that meets an obstruction at once is ended, which
// keeps a finger still held down from repeating the impact sound.
void Car::ProcessDrag(Platform::PointerEventData& e) {
  Level* l = GetLevel();
  if (!l || !isDragging || l->HasFinished() || moveCommand != Command::NONE) return;
  const Vector3 g = l->GetGroundPosition(e.position);
  const bool alongX = dir == 1 || dir == 3;
  const float moved = alongX ? g.x - startDragPosition.x : g.z - startDragPosition.z;
  if (std::fabs(moved) <= SWIPE_LIMIT) return;
  Services::PlayGroup("SWIPE");
  const Vector3 f = GetMoveVector();
  const float facing = alongX ? f.x : f.z;
  NextMove(moved * facing > 0 ? Command::FORWARD : Command::BACKWARD);
  if (moveCommand == Command::NONE) isDragging = false;
}

void Car::ProcessPointerUp(Platform::PointerEventData&) {
  Level* l = GetLevel();
  if (!l || l->HasFinished()) return;
  isDragging = false;
}

// Marks the next zone while the held one stays marked, so no other car can enter either during the
// step. The on-road flag makes this car's length count in RoadHasRoomFor for the cars that follow.
void Car::ReserveNext() {
  GetLevel()->MarkCells(NextZone(), this);
  if (IsMerge(moveCommand)) isOnRoad = true;
}

void Car::NextMove(MoveCommand command, bool /*automatic*/) {
  Level* l = GetLevel();
  if (!l) return;
  // 1. The step in progress has just completed: the next zone becomes the held one.
  if (moveCommand != Command::NONE) {
    // The old cells are cleared before the new ones are marked, since the two zones can overlap
    // and the other order would erase the shared cells. The test for a running command matters as
    // well: a refused step leaves its target in the next fields, and a standing car must not adopt
    // it.
    if (hasCollision) {
      l->MarkCells(HeldZone(), nullptr);
      l->MarkCells(NextZone(), this);
    }
    x0 = x0Next;
    y0 = y0Next;
    x1 = x1Next;
    y1 = y1Next;
  }
  isWaiting = false;
  // 2.
  moveCommand = command;
  PrepareMove();
  if (moveCommand == Command::NONE) return;
  stepStart = position;
  // 3. Where the pivot will be and which way the car faces when this step ends.
  const float c = cellSize, s = l->roadSize, h = static_cast<float>(height);
  const float H = static_cast<float>(l->GetHeight());
  const Vector3 f = GetMoveVector(), r = GetRightVector();
  Vector3 end = position;
  int endDir = dir;
  switch (moveCommand) {
    case Command::FORWARD: end = position + f * c; break;
    case Command::BACKWARD: end = position - f * c; break;
    // TURN names the same end point and facing as the TURN2 that follows it, so the road cells are
    // claimed before the car leaves the lot. With cell 1, length 2 and road 1, a car at 5 aims for
    // 5.5; it drives on to 7, from where TURN2 computes 7 - (2 - 0.5) = 5.5. TURN_REVERSE_PREPARE
    // and TURN_REVERSE pair up alike.
    case Command::TURN: end = position + f * (s * 0.5f); endDir = dir + 1; break;
    case Command::TURN2: end = position - f * (c * h - s * 0.5f); endDir = dir + 1; break;
    case Command::TURN_REVERSE_PREPARE: end = position - f * (c * h + s * 0.5f); endDir = dir + 3; break;
    case Command::TURN_REVERSE: end = position - f * (s * 0.5f); endDir = dir + 3; break;
    case Command::FORWARD_OUT:
      end = position + f * c;
      if (dir == 0) {
        // The whole car is past the ring road once its front is a car length beyond it: with road
        // 1, cell 1, 8 rows and length 2 that is an end at 11. It then frees its cells and its
        // share of the road, so others can merge while it drives up the exit. The small tolerance
        // keeps a rounding error from adding a step.
        if (hasCollision && end.z > s + c * (H + h) - 0.00001f) {
          hasCollision = false;
          isOnRoad = false;
          l->MarkCells(HeldZone(), nullptr);
        } else if (!hasCollision && end.z > s + c * (H + static_cast<float>(l->GetExitDistance()) + h) - 0.00001f) {
          // EXIT keeps the duration PrepareMove just set for FORWARD_OUT, so the car is counted
          // one step before UpdateLevel deactivates it.
          moveCommand = Command::EXIT;
          l->NotifyCarExit(this);
        }
      }
      break;
    case Command::TURN_OUT: end = position + r * (s * 0.5f + c * (h - 1)) + f * (s * 0.5f); endDir = dir + 1; break;
    default: break;
  }
  // 4.
  const Zone next = ZoneAt(end, endDir);
  x0Next = next.x0;
  y0Next = next.y0;
  x1Next = next.x1;
  y1Next = next.y1;
  if (!hasCollision) return;
  // 5.
  if (IsMerge(moveCommand) && !l->RoadHasRoomFor(*this)) {
    // The road is busy: the car waits at the lot's edge until enough cars have left it.
    isWaiting = true;
    return;
  }
  if (l->HasOccupiedCells(NextZone(), this)) {
    // A straight drive inside the lot ends at the obstruction, with the car still holding its
    // cells. The other commands stay set and the car waits; UpdateLevel tries again on later
    // frames.
    if (moveCommand == Command::FORWARD || moveCommand == Command::BACKWARD) {
      moveCommand = Command::NONE;
      Services::PlayGroup("IMPACT");
    } else {
      isWaiting = true;
    }
    return;
  }
  ReserveNext();
}

void Car::PrepareMove() {
  Level* l = GetLevel();
  moveTime = 0;
  const int W = l->GetWidth(), H = l->GetHeight();
  const float c = cellSize, s = l->roadSize, h = static_cast<float>(height), w = static_cast<float>(width);
  const Vector3 f = GetMoveVector();
  // Duration of a quarter turn: the arc at the mean of the two radii over the speed. Radii 1.5 and
  // 0.5 at speed 10 give 1 * 1.571 / 10, about 0.157 s.
  const auto turnTime = [&] { return (rotateRadius0 + rotateRadius1) * (std::numbers::pi_v<float> * 0.5f) * 0.5f / moveSpeed; };
  switch (moveCommand) {
    case Command::FORWARD: {
      // Tests whether one more cell would push the car over the lot's edge. With H = 6 and length
      // 2, y0 = 4 gives 4 + 1 + 2 = 7 and starts a turn, while y0 = 3 gives 6 and stays a plain
      // step.
      const bool out = (dir == 0 && y0 + 1 + height > H) || (dir == 2 && y0 - 1 < 0) ||
                       (dir == 1 && x0 + 1 + height > W) || (dir == 3 && x0 - 1 < 0);
      if (out) moveCommand = Command::TURN;
      moveTotalTime = (out ? c * h : c) / moveSpeed;
      break;
    }
    case Command::BACKWARD: {
      const bool out = (dir == 0 && y0 - 1 < 0) || (dir == 2 && y0 + 1 + height > H) ||
                       (dir == 1 && x0 - 1 < 0) || (dir == 3 && x0 + 1 + height > W);
      if (out) moveCommand = Command::TURN_REVERSE_PREPARE;
      moveTotalTime = (out ? c * h : c) / moveSpeed;
      break;
    }
    case Command::TURN:
    case Command::TURN_REVERSE_PREPARE: moveTotalTime = c * h / moveSpeed; break;
    case Command::TURN2:
      rotateRadius0 = c * h - s * 0.5f;
      rotateRadius1 = c * w * 0.5f;
      rotateCenter = position - f * rotateRadius0;
      moveTotalTime = turnTime();
      break;
    case Command::TURN_REVERSE:
      rotateRadius0 = s * 0.5f;
      rotateRadius1 = c * w * 0.5f;
      rotateCenter = position - f * (s * 0.5f);
      moveTotalTime = turnTime();
      break;
    case Command::FORWARD_OUT:
      if ((dir == 2 && y0 - 1 < 0) || (dir == 1 && x0 + 1 + height > W) || (dir == 3 && x0 - 1 < 0)) {
        moveCommand = Command::TURN_OUT;
        PrepareMove();
        return;
      }
      moveTotalTime = c / moveSpeed;
      break;
    case Command::TURN_OUT:
      rotateRadius0 = s * 0.5f + c * (h - 1);
      rotateRadius1 = s * 0.5f;
      rotateCenter = position + GetRightVector() * rotateRadius0;
      moveTotalTime = turnTime();
      break;
    default: moveCommand = Command::NONE; break;
  }
}

void Car::UpdateLevel(float dt) {
  if (moveCommand == Command::NONE) return;
  Level* l = GetLevel();
  if (!l) return;
  if (!isWaiting)
    for (auto& wheel : wheels)
      if (Platform::GameObject* o = wheel.Get()) o->RotateLocal({1, 0, 0}, moveSpeed * WHEEL_ROTATE_SCALE * dt);
  // A waiting car has not reserved its next zone yet, so it tests again and claims the cells
  // before it moves. Of two cars waiting for the same cells, the one updated first gets them.
  if (isWaiting) {
    const bool blocked =
        l->HasOccupiedCells(NextZone(), this) || (IsMerge(moveCommand) && !isOnRoad && !l->RoadHasRoomFor(*this));
    if (blocked) return;
    if (hasCollision) ReserveNext();
    isWaiting = false;
  }
  // Spends the frame time across steps, going on into the next when one ends: with steps of 0.1 s,
  // a frame of 0.25 s covers two and half of a third. Without the carry-over, car speed would
  // depend on the frame rate.
  while (dt > 0 && moveCommand != Command::NONE && !isWaiting) {
    const float remaining = moveTotalTime - moveTime;
    const bool finishes = dt >= remaining;
    const float t = finishes ? std::max(remaining, 0.0f) : dt;
    moveTime += t;
    dt -= t;
    const Vector3 f = GetMoveVector();
    switch (moveCommand) {
      case Command::FORWARD:
      case Command::FORWARD_OUT:
      case Command::TURN:
        // A finished step lands exactly on its end point, so float drift never shifts a zone.
        position = finishes ? stepStart + f * (moveSpeed * moveTotalTime) : position + f * (moveSpeed * t);
        Apply();
        if (finishes) NextMove(moveCommand == Command::TURN ? Command::TURN2 : moveCommand);
        break;
      case Command::BACKWARD:
      case Command::TURN_REVERSE_PREPARE:
        position = finishes ? stepStart - f * (moveSpeed * moveTotalTime) : position - f * (moveSpeed * t);
        Apply();
        if (finishes) NextMove(moveCommand == Command::TURN_REVERSE_PREPARE ? Command::TURN_REVERSE : moveCommand);
        break;
      case Command::TURN2:
      case Command::TURN_REVERSE:
      case Command::TURN_OUT: {
        const float k = finishes ? 1.0f : (moveTotalTime > 0 ? moveTime / moveTotalTime : 1.0f);
        const bool reverse = moveCommand == Command::TURN_REVERSE;
        const float a = static_cast<float>(dir) * HALF_PI + (reverse ? -k : k) * HALF_PI;
        cachedTransform->localRotation = Quaternion::Euler(0, a * 180.0f / std::numbers::pi_v<float>, 0);
        // The centre of TURN_OUT lies to the car's right, so the arm from it starts out pointing
        // left; for the other two it lies behind the car's front and the arm starts pointing
        // forward.
        const Vector3 v = moveCommand == Command::TURN_OUT ? Vector3{-std::cos(a), 0, std::sin(a)}
                                                            : Vector3{std::sin(a), 0, std::cos(a)};
        position = rotateCenter + v * Platform::Lerp(rotateRadius0, rotateRadius1, k);
        Apply();
        if (finishes) {
          dir = (dir + (reverse ? 3 : 1)) % 4;
          NextMove(Command::FORWARD_OUT);
        }
        break;
      }
      case Command::EXIT:
        if (finishes) {
          cachedTransform->SetActive(false);  // shrunk away already; nothing is left to touch
          // PrepareMove has no case for EXIT and turns it into NONE, which ends the loop and
          // leaves the car idle.
          NextMove(Command::EXIT);
        }
        break;
      default: break;
    }
  }
}

// ---- Obstacle ----

void Obstacle::BeginLevel() {
  LevelItem::BeginLevel();
  if (Level* l = GetLevel()) cellSize = l->cellSize;
}

Zone Obstacle::ZoneAt(Vector3 p) const {
  const float c = cellSize;
  // The heading is read from the transform, so Init has to set the rotation before it calls this.
  // Here p is the centre of the obstacle, unlike a car's pivot: centre 3 with an extent of 2 and
  // cells of 1 gives columns 2 to 3.
  const float yaw = cachedTransform->localRotation.EulerAngles().y;
  const int heading = ((Round(yaw / 90.0f) % 4) + 4) % 4;
  const float ex = static_cast<float>(heading % 2 == 1 ? height : width);
  const float ez = static_cast<float>(heading % 2 == 1 ? width : height);
  const float qx = (p.x - c * ex / 2) / c, qz = (p.z - c * ez / 2) / c;
  Zone z{Round(qx), Round(qz), Round(qx + ex) - 1, Round(qz + ez) - 1};
  Level* l = GetLevel();
  return l ? Clamp(z, l->GetWidth(), l->GetHeight()) : z;
}

void Obstacle::Init(int x, int y, int d) {
  dir = ((d % 4) + 4) % 4;
  const float c = cellSize;
  cachedTransform->localRotation = Quaternion::Euler(0, static_cast<float>(dir) * 90.0f, 0);
  const Vector3 corner{static_cast<float>(x + Level::gdx[dir]) * c, 0, static_cast<float>(y + Level::gdy[dir]) * c};
  position = corner + (Forward(dir) * (static_cast<float>(height) * 0.5f) + Right(dir) * (static_cast<float>(width) * 0.5f)) * c;
  cachedTransform->localPosition = position;
  if (Level* l = GetLevel()) l->MarkCells(ZoneAt(position), this);
}

// ---- Level ----

void Level::OnCreated() {
  cars.clear();
  SetTemplatePath("Prefabs/ParkingJam");
  LevelGeneric::OnCreated();
  for (auto& e : carGroup) RegisterTemplateGroup(e.groupName, e.path);
}

Vector3 Level::GetCornerPosition(int id) const {
  const float w = cellSize * static_cast<float>(width), h = cellSize * static_cast<float>(height);
  switch (id) {
    case 0: return {0, 0, 0};
    case 1: return {0, 0, h};
    case 2: return {w, 0, h};
    default: return {w, 0, 0};
  }
}

void Level::LoadData(const std::vector<std::string>& words, int numTokens) {
  // The lot is read and checked by the same reader as the level tools use, so the game plays
  // exactly the lots `levels check` passes and refuses the rest with the same message.
  LevelData::Reader r(words, data.path, numTokens);
  const Puzzle::Lot lot = Puzzle::ReadPlayableLot(r);
  if (!tutorialName.empty() && data.path == tutorialData) LoadTutorial(tutorialName);
  width = lot.width;
  height = lot.height;
  // One extra cell on each side: a 6 by 8 lot has 8 * 10 = 80 markers. The grid must exist before
  // the pieces spawn, as their Init writes into it, and exitDistance must be set before LotBounds
  // frames the camera.
  markers.assign(static_cast<size_t>((width + 2) * (height + 2)), {});
  exitDistance = baseExitDistance - height / 2;
  // The camera keeps the scene's tilt but its distance comes from the lot, so the ring road and
  // the exit with its leaving cars stay in view between the HUD's bars on every lot.
  if (Platform::Camera* cam = gameCamera.Get()) {
    cam->fieldOfView = static_cast<float>(lot.fov);
    Base::FrameBounds(*cam, LotBounds(), Base::HudSafeArea());
  }
  for (const Puzzle::Corner& c : lot.corners)
    SpawnObject(c.path, GetCornerPosition(c.id), Quaternion::Identity(), objectRoot.Get());
  GenerateRoads();
  if (Platform::GameObject* ground = parkingLotObject.Get())
    ground->localScale = {cellSize * static_cast<float>(width), 1, cellSize * static_cast<float>(height)};
  if (Platform::GameObject* top = parkingLotTopObject.Get()) top->SetPosition({0, 0, cellSize * static_cast<float>(height)});
  for (const Puzzle::Piece& p : lot.pieces) {
    if (p.kind == Puzzle::Kind::Car) {
      if (auto* car = dynamic_cast<Car*>(SpawnRandomGroupItem(p.name, nullptr))) {
        car->Init(p.x, p.y, p.dir);
        RegisterCar(car);
      }
    } else if (p.kind == Puzzle::Kind::Obstacle) {
      if (auto* o = dynamic_cast<Obstacle*>(SpawnItem(p.name, nullptr))) o->Init(p.x, p.y, p.dir);
    }
  }
}

void Level::SpawnRoad(const Platform::TemplateRef& t, float a, float b, int rot) {
  if (!t) return;
  SpawnObject(*t.asset, {a, 0, b}, Quaternion::Euler(0, static_cast<float>(rot) * 90.0f, 0), roadRoot.Get());
}

void Level::GenerateRoads() {
  const float W = static_cast<float>(width), H = static_cast<float>(height), c = cellSize, s = roadSize;
  const float off = ROAD_CURVE_OFFSET;
  SpawnRoad(roadCurveTemplate, 0, 0, 0);
  SpawnRoad(roadCurveTemplate, c * W, 0, 3);
  SpawnRoad(roadCurveTemplate, c * W, c * H, 2);
  SpawnRoad(roadCurveTemplate, s, s + c * H, 0);
  for (int i = 0, n = Round(W - 2 * off / c); i < n; ++i) SpawnRoad(roadStraightTemplate, c * static_cast<float>(i) + off, 0, 3);
  for (int i = 0, n = Round(H - 2 * off / c); i < n; ++i)
    SpawnRoad(roadStraightTemplate, c * W, c * static_cast<float>(i) + off, 2);
  for (int i = 0, n = Round(W - (s + 2 * off) / c); i < n; ++i)
    SpawnRoad(roadStraightTemplate, c * W - off - c * static_cast<float>(i), c * H, 1);
  // The left road runs past the lot and the exit distance by EXIT_RUNOUT pieces. LotBounds repeats
  // this length for the camera, so the two have to change together.
  for (int i = 1, n = Round(s / c + H + static_cast<float>(exitDistance)) + EXIT_RUNOUT; i <= n; ++i)
    SpawnRoad(roadStraightTemplate, 0, c * static_cast<float>(i) + off, 0);
  for (int j = 1; j <= exitDistance; ++j) SpawnRoad(roadStraightTemplate, s, c * static_cast<float>(j) + s + c * H + off, 0);
}

void Level::BeginLevel(bool isRefresh) {
  LevelGeneric::BeginLevel(isRefresh);
  ambience.Play("AMBIENCE_CITY", 1);
  hasFinished = false;
}

void Level::EndLevel(bool isRefresh) {
  LevelGeneric::EndLevel(isRefresh);
  ambience.Stop();
}

void Level::RegisterCar(Car* car) {
  cars.push_back(car);
  ++numCars;
}

void Level::NotifyCarExit(Car*) {
  ++numExitedCars;
  Services::PlayGroup("ITEM");
  if (game) game->SetProgress(std::min(static_cast<float>(numExitedCars) / static_cast<float>(std::max(numCars, 1)), 1.0f));
  if (numExitedCars == numCars && !hasFinished) {
    hasFinished = true;
    SetWin();
  }
}

// Column and row may be -1 to width and height, which the +1 shifts onto the array: with width 6,
// cell (0, 0) is 1 + 1 * 8 = 9. Anything further out reads as empty.
LevelItem* Level::ItemAt(int column, int row) const {
  if (column < -1 || row < -1 || column > width || row > height) return nullptr;
  return markers[static_cast<size_t>((column + 1) + (row + 1) * (width + 2))].Get();
}

bool Level::HasOccupiedCells(int zx0, int zy0, int zx1, int zy1, const LevelItem* item) const {
  for (int y = std::max(zy0, -1); y <= std::min(zy1, height); ++y)
    for (int x = std::max(zx0, -1); x <= std::min(zx1, width); ++x)
      if (LevelItem* held = ItemAt(x, y); held && held != item) return true;
  return false;
}

void Level::MarkCells(int zx0, int zy0, int zx1, int zy1, LevelItem* item) {
  for (int y = std::max(zy0, -1); y <= std::min(zy1, height); ++y)
    for (int x = std::max(zx0, -1); x <= std::min(zx1, width); ++x)
      markers[static_cast<size_t>((x + 1) + (y + 1) * (width + 2))] = item;
}

// Lets a car merge while the lengths on the road, its own included, stay within half the lot's
// perimeter: on a 6 by 8 lot 14 cells, or seven cars of length 2.
bool Level::RoadHasRoomFor(const Car& car) const {
  int load = car.height;
  for (auto& h : cars)
    if (Car* c = h.Get(); c && c != &car && c->isOnRoad) load += c->height;
  return load <= width + height;
}

Vector3 Level::GetGroundPosition(Platform::Vector2 screen) const {
  Platform::Camera* cam = gameCamera.Get();
  if (!cam) return {};
  Platform::Ray ray = cam->ScreenPointToRay(screen);
  // A ray almost parallel to the ground would divide by nearly zero, so its origin is returned.
  // Otherwise the ray is followed to y = 0: from height 10 with a direction of -0.5 it takes 20
  // units.
  if (std::fabs(ray.direction.y) < 1e-6f) return ray.origin;
  return ray.GetPoint(-ray.origin.y / ray.direction.y);
}

float Level::ExitEnd(const Car& car) const {
  return roadSize + cellSize * static_cast<float>(height + exitDistance + car.height);
}

Base::Bounds Level::LotBounds() const {
  // The ring road is roadSize wide round the lot; the left road runs on to the top of the exit.
  const float top = cellSize * static_cast<float>(Round(roadSize / cellSize + static_cast<float>(height + exitDistance)) +
                                                  EXIT_RUNOUT + 1);
  constexpr float CAR_HEIGHT = 0.8f;
  return {{-roadSize, 0, -roadSize}, {cellSize * static_cast<float>(width) + roadSize, CAR_HEIGHT, top}};
}

bool Level::GetFramedContent(Platform::Camera*& camera, Base::Bounds& bounds) const {
  camera = gameCamera.Get();
  bounds = LotBounds();
  return camera != nullptr;
}

Car* Level::GetCar(int index) const {
  if (index < 0 || index >= static_cast<int>(cars.size())) return nullptr;
  return cars[static_cast<size_t>(index)].Get();
}

std::unique_ptr<Base::TutorialWaitCommand> Level::CreateTutorialWaitCommand(const std::vector<std::string>& words,
                                                                           int& pos) {
  return Base::ReadTutorialWaitCommand<TutorialWaitCarCommand, 1>(words, pos, "Car", tutorial.get(), this);
}

Platform::Vector2 Level::GetTutorialScreenPosition(const std::vector<std::string>& words, int& pos) {
  return Base::ReadTutorialGroundPoint(words, pos, gameCamera.Get(), cellSize);
}

bool TutorialWaitCarCommand::Step(float) {
  const Car* c = level->GetCar(id);
  // Also true for a missing car, so an id without a car does not leave the tutorial waiting.
  return !c || !c->IsStanding() || c->HasLeftLot();
}

void RegisterComponents() {
  Base::GameTypes("ParkingJam")
      .Add<Level>("Level")
      .Add<Car>("Car")
      .Add<Obstacle>("Obstacle");
  RegisterBot();
  RegisterLevelTools();
}

}  // namespace ParkingJam
