/*
 * Runs a level from its text to the win. Loading builds the scene from a checked board and fills a
 * grid of occupied cells, the state the cars share. A press takes a car's cells off that grid and
 * measures how far it may slide, a drag moves it within that range, and a release puts it on the
 * nearest cell, marks the grid again and tests the exit. A free path sends the target car off, and
 * its passing the edge wins the level.
 */
#include "minigames/GetOut/GetOut.h"

#include <cmath>

#include "core/level/GameTypes.h"
#include "minigames/GetOut/Bot.h"
#include "minigames/GetOut/Check.h"
#include "minigames/GetOut/puzzle/Board.h"
#include "minigames/shared/Emoji/Emoji.h"

namespace GetOut {

using Platform::Engine;
using Platform::Quaternion;
using Platform::Vector3;

// ---- Car ----

void Car::OnCreated() { cachedTransform = GetGameObject(); }

// (gx, gy) is the lowest cell of the turned footprint, and odd directions swap the two sizes. A 1
// by 2 car at (3, 2) with dir 1 gets w 2, h 1, centre (4, 0, 2.5) and offset (1, 0, 0.5), so
// centre minus offset gives the cell back. Marking the cells is left to the caller.
void Car::SetGridPosition(int gx, int gy, int gdir) {
  x = gx;
  y = gy;
  dir = gdir;
  isVertical = dir == 0 || dir == 2;
  w = isVertical ? width : height;
  h = isVertical ? height : width;
  position = {w * 0.5f + x, 0, h * 0.5f + y};
  cachedTransform->localPosition = position;
  cachedTransform->localRotation = Quaternion::Euler(0, dir * 90.0f, 0);
  offsetVector = {w * 0.5f, 0, h * 0.5f};
}

// Counts the free cells on each side along the car's axis. The scans need their own edge tests
// because HasOccupiedCells calls cells off the board free. A vertical car with y 2 and h 2 on an
// empty board of height 6 gets 2 both ways.
void Car::UpdateMoveRange() {
  Level* l = GetLevel();
  if (isVertical) {
    int n = y;
    while (n - 1 >= 0 && !l->HasOccupiedCells(x, n - 1, w, 1)) --n;
    lowRange = y - n;
    int a = y + h;
    while (a < l->GetHeight() && !l->HasOccupiedCells(x, a, w, 1)) ++a;
    highRange = a - y - h;
  } else {
    int n = x;
    while (n - 1 >= 0 && !l->HasOccupiedCells(n - 1, y, 1, h)) --n;
    lowRange = x - n;
    int a = x + w;
    while (a < l->GetWidth() && !l->HasOccupiedCells(a, y, 1, h)) ++a;
    highRange = a - x - w;
  }
}

void Car::ProcessPointerDown(Platform::PointerEventData& e) {
  Level* l = GetLevel();
  if (e.pointerId > 0 || !l || !l->IsWorking()) return;
  Services::PlayGroup("SWIPE");
  // The drag takes over from any glide, so the car is never pulled back to a stale cell.
  isSnapping = false;
  isDragging = true;
  startPosition = position;
  startGroundPosition = l->GetGroundPosition(e.position);
  // Clears the cell set by the last release, even if the car was still gliding there, so no old
  // mark stays behind when it is put down elsewhere.
  l->UnmarkCells(x, y, w, h);
  UpdateMoveRange();
}

void Car::ProcessDrag(Platform::PointerEventData& e) {
  Level* l = GetLevel();
  if (e.pointerId > 0 || !isDragging || !l) return;
  if (!l->IsWorking()) {
    isDragging = false;
    return;
  }
  Vector3 g = l->GetGroundPosition(e.position);
  if (isVertical) {
    // Measured from the press, not from the last event, so overshooting the limit and coming back
    // adds no drift. With h 2, y 2 and both ranges 2 the centre stays between 1 and 5.
    position.z = Platform::Clamp(startPosition.z + (g.z - startGroundPosition.z), offsetVector.z + y - lowRange,
                                 offsetVector.z + y + highRange);
  } else {
    position.x = Platform::Clamp(startPosition.x + (g.x - startGroundPosition.x), offsetVector.x + x - lowRange,
                                 offsetVector.x + x + highRange);
  }
  Apply();
}

void Car::ProcessPointerUp(Platform::PointerEventData& e) {
  Level* l = GetLevel();
  if (e.pointerId > 0 || !l || !l->IsWorking() || !isDragging) return;
  isDragging = false;
  Services::PlayGroup("ITEM");
  // Less the half footprint, the centre becomes a cell coordinate: 2.6 gives cell 3 and d 0.4. The
  // drag limits are whole cells, so rounding cannot leave the free range.
  Vector3 v = position - offsetVector;
  float axis = isVertical ? v.z : v.x;
  // nearbyint rounds a value exactly half-way to the even cell.
  int cell = static_cast<int>(std::nearbyint(axis));
  float d = static_cast<float>(cell) - axis;
  float& coord = isVertical ? position.z : position.x;
  (isVertical ? y : x) = cell;
  if (std::fabs(d) < 0.00001f) {
    coord += d;
    Apply();
  } else {
    isSnapping = true;
    snapTarget = coord + d;
  }
  // The grid takes the final cell while the car may still be gliding, and must do so before
  // CheckFinish, or the exit test would miss this car.
  l->MarkCells(x, y, w, h);
  l->CheckFinish();
}

void Car::UpdateLevel(float dt) {
  if (!isSnapping) return;
  float step = snapSpeed * dt;
  float& coord = isVertical ? position.z : position.x;
  float remaining = snapTarget - coord;
  // Landing on the target when the step would pass it keeps the car from swinging around it. With
  // a step of 0.2, a gap of 0.5 shrinks to 0.3, then 0.1, then closes.
  if (step > std::fabs(remaining)) {
    coord = snapTarget;
    isSnapping = false;
  } else {
    coord += remaining > 0 ? step : -step;
  }
  Apply();
}

// ---- TargetCar ----

void TargetCar::OnCreated() { cachedTransform = GetGameObject(); }

void TargetCar::SetGridPosition(int gx, int gy, int gdir) {
  x = gx;
  y = gy;
  dir = gdir;
  bool vertical = dir == 0 || dir == 2;
  w = vertical ? width : height;
  h = vertical ? height : width;
  position = {w * 0.5f + x, 0, h * 0.5f + y};
  cachedTransform->localPosition = position;
  cachedTransform->localRotation = Quaternion::Euler(0, dir * 90.0f, 0);
  // Read after the rotation is set, since it is the direction the car drives in.
  moveVector = cachedTransform->Forward();
}

Services::IEngineSound* TargetCar::EngineLoop() const { return Base::EngineSoundOf(engineSound.Get()); }

void TargetCar::BeginLevel() {
  LevelItem::BeginLevel();
  isRunning = false;
  if (auto* e = EngineLoop()) {
    e->Play();
    e->SetSpeedRatio(WARM_UP_ENGINE_SOUND_SCALE);
  }
  if (Level* l = GetLevel()) l->CreateTargetCarEmoji(*this);
}

void TargetCar::EndLevel() {
  LevelItem::EndLevel();
  if (Platform::GameObject* e = emoji.Get()) Engine::Current().Destroy(e);
  emoji.Reset();
}

// Measures from the car's rear edge to the board edge it faces, so the whole car gets out. On a
// board 6 wide, a car at x 0 with dir 1 and runOffset 1 drives 7 units and stops with its tail 1
// unit outside.
void TargetCar::UpdateRunDistance(int gridWidth, int gridHeight) {
  float base = 0;
  switch (dir) {
    case 0: base = static_cast<float>(gridHeight - y); break;
    case 1: base = static_cast<float>(gridWidth - x); break;
    case 2: base = static_cast<float>(y + h); break;
    default: base = static_cast<float>(x + w); break;
  }
  maxRunDistance = base + runOffset;
}

// Tests the block of cells between the car's nose and the edge it faces. With dir 1, width 6, x 1
// and w 2 that is columns 3 to 5; a nose already at the edge leaves an empty block, which counts
// as free.
bool TargetCar::HasPath() const {
  Level* l = GetLevel();
  if (!l) return false;
  switch (dir) {
    case 0: return !l->HasOccupiedCells(x, y + h, w, l->GetHeight() - y - h);
    case 1: return !l->HasOccupiedCells(x + w, y, l->GetWidth() - x - w, h);
    case 2: return !l->HasOccupiedCells(x, 0, w, y);
    case 3: return !l->HasOccupiedCells(0, y, x, h);
    default: return false;
  }
}

void TargetCar::Run() {
  runDistance = 0;
  isRunning = true;
  if (auto* e = EngineLoop()) e->SetSpeedRatio(1);
}

void TargetCar::UpdateLevel(float dt) {
  if (!isRunning) return;
  position += moveVector * (speed * dt);
  cachedTransform->localPosition = position;
  runDistance += speed * dt;
  for (auto& wheel : wheels)
    if (Platform::GameObject* o = wheel.Get()) o->RotateLocal({1, 0, 0}, wheelRotateSpeed * dt);
  if (maxRunDistance <= runDistance) {
    // Cleared before the notice, so the exit is reported once a run.
    isRunning = false;
    if (auto* e = EngineLoop()) e->Stop();
    if (Level* l = GetLevel()) l->NotifyCarExit();
  }
}

// ---- Level ----

void Level::OnCreated() {
  SetTemplatePath("Prefabs/GetOut");
  LevelGeneric::OnCreated();
  for (auto& e : carGroup) RegisterTemplateGroup(e.groupName, e.path);
  cars.clear();
}

void Level::LoadData(const std::vector<std::string>& words, int numTokens) {
  // Read and checked as a whole by the puzzle model before anything is spawned, so the game takes
  // exactly the boards `levels check` takes, with the same message for one it refuses.
  LevelData::Reader r(words, data.path, numTokens);
  board = Puzzle::ReadPlayableBoard(r);
  if (board.tutorial != "none") LoadTutorial(board.tutorial);
  width = board.width;
  height = board.height;
  if (Platform::Camera* cam = gameCamera.Get()) cam->fieldOfView = static_cast<float>(board.fov);
  for (const Puzzle::Corner& c : board.corners) {
    Vector3 corner = c.id == 0 ? Vector3{0, 0, 0}
                     : c.id == 1 ? Vector3{0, 0, static_cast<float>(height)}
                     : c.id == 2 ? Vector3{static_cast<float>(width), 0, static_cast<float>(height)}
                                 : Vector3{static_cast<float>(width), 0, 0};
    SpawnObject(c.path, corner, Quaternion::Identity(), objectRoot.Get());
  }
  const int row = board.exitRow;
  if (Platform::GameObject* rd = road.Get()) {
    Vector3 p = rd->GetPosition();
    rd->SetPosition({p.x, p.y, row + 0.5f});
  }
  // The camera keeps the scene's tilt but its distance comes from the board, so a wide board
  // is never cut at the sides and the hint banner never covers its bottom row.
  if (Platform::Camera* cam = gameCamera.Get()) Base::FrameBounds(*cam, BoardBounds(), Base::HudSafeArea());
  if (Platform::GameObject* scenery = sceneryRoot.Get()) {
    Vector3 p = scenery->GetPosition();
    scenery->SetPosition({width * 0.5f, p.y, height * 0.5f});
  }
  // Sized once the board is known and before the first MarkCells, which indexes it.
  markers.assign(static_cast<size_t>(width), std::vector<bool>(static_cast<size_t>(height), false));
  auto* target = dynamic_cast<TargetCar*>(SpawnRandomGroupItem(std::string(Puzzle::TARGET_GROUP), nullptr));
  if (!target) throw std::runtime_error(data.path + ": the group \"Player\" yields no target car");
  targetCar = target;
  target->SetGridPosition(board.target.x, row, 1);
  for (int gx = 0; gx < width; ++gx)
    for (int gy = 0; gy < height; ++gy) {
      if (gy == row) continue;
      const Platform::TemplateRef& t = (gx % 2) == (gy % 2) ? blockEvenTemplate : blockOddTemplate;
      if (t) SpawnObject(*t.asset, {gx + 0.5f, 0, gy + 0.5f}, Quaternion::Identity(), blockRoot.Get());
    }
  float fw = static_cast<float>(width), fh = static_cast<float>(height);
  SpawnBarrier(0, 0, 0, fw);
  SpawnBarrier(0, fh, 1, fh);
  SpawnBarrier(fw, fh, 2, fw);
  // This side is split to leave the exit row open. With height 6 and row 3 the first piece spans z
  // 0 to 3, its length cut by the offset that SpawnBarrier adds back, and the second starts at 4.
  // An exit in the first or last row needs one piece.
  if (row > 0) SpawnBarrier(fw, 0, 3, row - BARRIER_OFFSET);
  if (row < height - 1) SpawnBarrier(fw, row + 1.0f, 3, fh - row - 1);
  MarkCells(target->x, target->y, target->w, target->h);
  for (const Puzzle::Car& c : board.cars) {
    auto* car = dynamic_cast<Car*>(SpawnRandomGroupItem(c.group, nullptr));
    if (!car) throw std::runtime_error(data.path + ": the group \"" + c.group + "\" yields no car");
    car->SetGridPosition(c.x, c.y, c.dir);
    MarkCells(car->x, car->y, car->w, car->h);
    // Kept in board order, so a car index in a solution or a tutorial finds the same car here.
    cars.push_back(car);
  }
}

void Level::SpawnBarrier(float bx, float bz, int bdir, float length) {
  if (!barrierTemplate) return;
  Platform::GameObject* o =
      SpawnObject(*barrierTemplate.asset, {bx, 0, bz}, Quaternion::Euler(0, bdir * 90.0f, 0), barrierRoot.Get());
  o->localScale = {length + BARRIER_OFFSET, 1, 1};
}

void Level::BeginLevel(bool isRefresh) {
  LevelGeneric::BeginLevel(isRefresh);
  ambience.Play("AMBIENCE_CITY", 1);
  if (TargetCar* t = targetCar.Get()) t->UpdateRunDistance(width, height);
  state = State::WORKING;
}

void Level::EndLevel(bool isRefresh) {
  LevelGeneric::EndLevel(isRefresh);
  ambience.Stop();
}

std::unique_ptr<Base::TutorialWaitCommand> Level::CreateTutorialWaitCommand(const std::vector<std::string>& words,
                                                                           int& pos) {
  return Base::ReadTutorialWaitCommand<TutorialWaitCarCommand, 3>(words, pos, "Car", tutorial.get(), this);
}

Platform::Vector2 Level::GetTutorialScreenPosition(const std::vector<std::string>& words, int& pos) {
  return Base::ReadTutorialGroundPoint(words, pos, gameCamera.Get());
}

Base::Bounds Level::BoardBounds() const {
  // The barriers stand a little outside the grid; the cars are about half a unit tall.
  constexpr float EDGE = 0.15f, CAR_HEIGHT = 0.6f;
  return {{-EDGE, 0, -EDGE}, {width + EDGE, CAR_HEIGHT, height + EDGE}};
}

bool Level::GetFramedContent(Platform::Camera*& camera, Base::Bounds& bounds) const {
  camera = gameCamera.Get();
  bounds = BoardBounds();
  return camera != nullptr;
}

Car* Level::GetCar(int index) const {
  if (index < 0 || index >= static_cast<int>(cars.size())) return nullptr;
  return cars[static_cast<size_t>(index)].Get();
}

// Follows the ray to the plane y = 0: from height 10 with direction y -0.5 the factor is 20. A
// nearly level ray gives its origin, avoiding a division by almost zero, and no camera gives the
// zero vector.
Vector3 Level::GetGroundPosition(Platform::Vector2 screen) const {
  Platform::Camera* cam = gameCamera.Get();
  if (!cam) return {};
  Platform::Ray ray = cam->ScreenPointToRay(screen);
  if (std::fabs(ray.direction.y) < 1e-6f) return ray.origin;
  return ray.GetPoint(-ray.origin.y / ray.direction.y);
}

// Cells off the board count as free, and a zero or negative size finds nothing.
bool Level::HasOccupiedCells(int cx, int cy, int cw, int ch) const {
  for (int gx = cx; gx < cx + cw; ++gx)
    for (int gy = cy; gy < cy + ch; ++gy)
      if (gx >= 0 && gy >= 0 && gx < width && gy < height && markers[static_cast<size_t>(gx)][static_cast<size_t>(gy)])
        return true;
  return false;
}

// Clips to the board. A cell holds a flag and not its owner, so clearing a block would drop
// another car's mark in it too.
void Level::SetCells(int cx, int cy, int cw, int ch, bool value) {
  for (int gx = cx; gx < cx + cw; ++gx)
    for (int gy = cy; gy < cy + ch; ++gy)
      if (gx >= 0 && gy >= 0 && gx < width && gy < height) markers[static_cast<size_t>(gx)][static_cast<size_t>(gy)] = value;
}

// Runs on a release and not after loading, so a board whose exit is already free still waits until
// a car is let go.
void Level::CheckFinish() {
  if (state != State::WORKING) return;
  if (TargetCar* t = targetCar.Get(); t && t->HasPath()) SetState(State::RUN);
}

void Level::SetState(State s) {
  if (s == state) return;
  state = s;
  if (s == State::END) {
    Base::Level::SetWin();
  } else if (s == State::RUN) {
    if (TargetCar* t = targetCar.Get()) t->Run();
  }
}

void Level::NotifyCarExit() {
  if (state != State::END) SetState(State::END);
}

void Level::CreateTargetCarEmoji(TargetCar& car) {
  if (!emojiTemplate || !game) return;
  Platform::GameObject* e = game->AddHUDAttachmentObject(*emojiTemplate.asset);
  if (!e) return;
  // Stored before the component check, so EndLevel removes the object even if it has no Emoji.
  car.emoji = e;
  if (auto* bubble = e->GetComponent<Emoji>()) {
    bubble->SetFollowTarget(car.emojiRoot.Get(), gameCamera.Get());
    bubble->Show(car.emojiNames);
  }
}

bool TutorialWaitCarCommand::Step(float) {
  Car* c = level->GetCar(id);
  return c && c->IsStayingAtPosition(x, y);
}

void RegisterComponents() {
  Base::GameTypes("GetOut")
      .Add<Level>("Level")
      .Add<Car>("Car")
      .Add<TargetCar>("TargetCar");
  RegisterBot();
  RegisterLevelTools();
}

}  // namespace GetOut
