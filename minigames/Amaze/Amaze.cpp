/*
 * Runs a board on which a car slides in a straight line until a wall stops it and paints the cells
 * it crosses; the level is won when a slide ends with the open cells all painted. LoadData builds
 * the board inside a one-cell ring of walls, so level coordinates are maze coordinates plus one. A
 * drag picks a direction for Slide, SetState starts the run, and UpdateSlide moves the car and
 * paints until it returns to IDLE or reaches END. The grids markers and fillBlocks must stay in
 * step with totalFillBlocks and numFillBlocks, whose equality is the win test.
 */
#include "minigames/Amaze/Amaze.h"

#include <algorithm>
#include <cmath>

#include "core/level/Framing.h"
#include "core/level/GameTypes.h"
#include "minigames/Amaze/Bot.h"
#include "minigames/Amaze/Check.h"
#include "minigames/Amaze/puzzle/Maze.h"

namespace Amaze {

using Platform::Engine;
using Platform::Quaternion;
using Platform::Vector3;

namespace {
// Cells are one unit wide and x, y on the grid map to x, z in the world, so cell (2, 3) has its
// centre at (2.5, 0, 3.5).
Vector3 CellCentre(int cx, int cy) { return {cx + 0.5f, 0, cy + 0.5f}; }
}  // namespace

// ---- Car ----

void Car::SetGridPosition(int gx, int gy, int dir) {
  // Both angles are set together, so the car appears already facing dir and UpdateLevel has no
  // turn left to play.
  cachedTransform->localPosition = CellCentre(gx, gy);
  angle = targetAngle = dir * 90.0f;
  cachedTransform->localRotation = Quaternion::Euler(0, angle, 0);
}

void Car::UpdateLevel(float dt) {
  // The shortest way round, in (-180, 180].
  float delta = std::fmod(targetAngle - angle, 360.0f);
  // From 0 to 270 the difference is 270, which becomes -90, so the car turns a quarter back
  // instead of three quarters forward. The last step assigns targetAngle itself, which stops
  // overshoot and keeps rounding errors from building up.
  if (delta > 180) delta -= 360;
  if (delta <= -180) delta += 360;
  const float step = rotateSpeed * dt;
  angle = std::fabs(delta) <= step ? targetAngle : angle + (delta > 0 ? step : -step);
  cachedTransform->localRotation = Quaternion::Euler(0, angle, 0);
  if (!isRunning) return;
  for (auto& wheel : wheels)
    if (Platform::GameObject* o = wheel.Get()) o->RotateLocal({1, 0, 0}, wheelRotateSpeed * dt);
}

// ---- FillBlock ----

void FillBlock::SetDirection(int d) { cachedTransform->localRotation = Quaternion::Euler(0, d * 90.0f, 0); }

void FillBlock::SetPosition(int gx, int gy) { cachedTransform->localPosition = CellCentre(gx, gy); }

// Scaling about the centre would grow the fill both ways, so the centre moves too. At 0.25 it lies
// at -0.375, which keeps the rear edge of a display one unit deep at -0.5, where the car came in.
void FillBlock::SetFillProgress(float v) {
  Platform::GameObject* d = fillDisplay.Get();
  if (!d) return;
  d->localScale.z = v;
  d->localPosition.z = v * 0.5f - 0.5f;
}

void FillBlock::SetColor(Platform::Color c) {
  material = c;
  if (Platform::MeshRenderer* r = fillRenderer.Get()) r->color = c;
}

// ---- BlockItem ----

void BlockItem::OnTriggerEnter(Platform::Collider& other) {
  // The flag is set before Destroy, so a further contact with the player does not destroy the
  // object a second time.
  if (hasEnded || other.GetGameObject()->tag != "Player") return;
  hasEnded = true;
  Engine::Current().Destroy(GetGameObject());
}

// ---- Level ----

void Level::OnCreated() {
  SetTemplatePath("Prefabs/Amaze");
  LevelGeneric::OnCreated();
}

void Level::LoadData(const std::vector<std::string>& words, int numTokens) {
  // The level reads its text with the same reader and checks as `levels check`, so the game
  // refuses exactly what the checker refuses, with the same message.
  const std::string where = data.path.empty() ? "" : data.path + ": ";
  LevelData::Reader reader(words, data.path, numTokens);
  maze = Puzzle::ReadPlayableMaze(reader);
  // The two extra columns and rows are the wall ring. These sizes must be set before BoardBounds,
  // the corner objects and the grids below use them.
  width = maze.width + 2;
  height = maze.height + 2;
  if (Platform::Camera* cam = gameCamera.Get()) cam->fieldOfView = static_cast<float>(maze.fov);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  for (const Puzzle::Corner& c : maze.corners) {
    // Ids 0 to 3 go round the outer edge of the ring, starting at the origin and going up the z
    // axis first; an id other than 0, 1 or 2 lands on the fourth corner.
    const Vector3 corner = c.id == 0 ? Vector3{0, 0, 0} : c.id == 1 ? Vector3{0, 0, h} : c.id == 2 ? Vector3{w, 0, h} : Vector3{w, 0, 0};
    SpawnObject(c.path, corner, Quaternion::Identity(), objectRoot.Get());
  }
  Engine& engine = Engine::Current();
  // An empty list keeps the fillColor already set. This draw comes before the one for the car, and
  // swapping them would change what a given random sequence produces.
  if (!colors.empty()) fillColor = colors[static_cast<std::size_t>(engine.GetRandom().Range(0, static_cast<int>(colors.size())))];
  if (Platform::Camera* cam = gameCamera.Get()) {
    // The camera keeps the scene's tilt but its distance comes from the board, so a wide board
    // is never cut at the sides and the hint banner never covers its bottom row.
    Base::FrameBounds(*cam, BoardBounds(), Base::HudSafeArea());
  }
  markers.assign(static_cast<std::size_t>(width), std::vector<bool>(static_cast<std::size_t>(height), false));
  fillBlocks.assign(static_cast<std::size_t>(width), std::vector<Platform::Handle<FillBlock>>(static_cast<std::size_t>(height)));
  // The count starts at the whole grid and MarkObstacle takes one off for each wall. An open 3 by
  // 3 maze gives 5 * 5 = 25, less 16 ring cells, leaving 9 to paint.
  totalFillBlocks = width * height;

  x = maze.startX + 1;
  y = maze.startY + 1;
  if (carNames.empty()) throw Platform::ContentError(where + "the level names no car templates");
  const auto& carName = carNames[static_cast<std::size_t>(engine.GetRandom().Range(0, static_cast<int>(carNames.size())))];
  auto* spawned = dynamic_cast<Car*>(SpawnItem(carName, nullptr));
  if (!spawned) throw Platform::ContentError(where + "template \"" + carName + "\" is not an Amaze car");
  car = spawned;
  spawned->SetGridPosition(x, y, maze.startDir);
  // The start cell is painted from the outset and remembered like every other painted cell, so
  // crossing it again adds nothing to the count.
  fillBlocks[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = SpawnFillBlock(x, y, maze.startDir);
  numFillBlocks = 1;
  if (!tutorialName.empty() && data.path == tutorialData) LoadTutorial(tutorialName);

  for (int gx = 0; gx < width; ++gx) {
    SpawnBlock(blockTemplate, gx, 0);
    MarkObstacle(gx, 0);
    SpawnBlock(blockTemplate, gx, height - 1);
    MarkObstacle(gx, height - 1);
  }
  // The side columns skip the first and last rows, whose corner cells the loop above has already
  // given a block.
  for (int gy = 1; gy < height - 1; ++gy) {
    SpawnBlock(blockTemplate, 0, gy);
    MarkObstacle(0, gy);
    SpawnBlock(blockTemplate, width - 1, gy);
    MarkObstacle(width - 1, gy);
  }
  // Rows top first, as the data lists them.
  for (int iy = maze.height - 1; iy >= 0; --iy)
    for (int ix = 0; ix < maze.width; ++ix) {
      if (maze.IsWall(ix, iy)) {
        SpawnBlock(blockTemplate, ix + 1, iy + 1);
        MarkObstacle(ix + 1, iy + 1);
      } else {
        SpawnBlock(floorBlockTemplate, ix + 1, iy + 1);
      }
    }
}

void Level::SpawnBlock(const Platform::TemplateRef& t, int cx, int cy) {
  if (t) SpawnObject(*t.asset, CellCentre(cx, cy), Quaternion::Identity(), blockRoot.Get());
}

FillBlock* Level::SpawnFillBlock(int cx, int cy, int dir) {
  if (!fillBlockTemplate) throw Platform::ContentError("the Amaze level has no fillBlockTemplate");
  Platform::GameObject* o = SpawnObject(*fillBlockTemplate.asset, blockRoot.Get());
  auto* block = o->GetComponent<FillBlock>();
  if (!block) throw Platform::ContentError("template \"" + fillBlockTemplate.path + "\" has no Amaze.FillBlock");
  block->SetPosition(cx, cy);
  block->SetDirection(dir);
  block->SetColor(fillColor);
  return block;
}

void Level::MarkObstacle(int cx, int cy) {
  std::vector<bool>& column = markers[static_cast<std::size_t>(cx)];
  // A cell marked twice must lower the total only once, or the count of painted cells could never
  // match it at the right moment.
  if (column[static_cast<std::size_t>(cy)]) return;
  column[static_cast<std::size_t>(cy)] = true;
  --totalFillBlocks;
}

bool Level::IsWall(int cx, int cy) const {
  // Cells off the grid count as walls, so the search in Slide ends even without a marker. The
  // range tests must come first because they guard the indexing.
  return cx < 0 || cy < 0 || cx >= width || cy >= height || markers[static_cast<std::size_t>(cx)][static_cast<std::size_t>(cy)];
}

bool Level::IsPainted(int cx, int cy) const {
  return cx >= 0 && cy >= 0 && cx < width && cy < height &&
         static_cast<bool>(fillBlocks[static_cast<std::size_t>(cx)][static_cast<std::size_t>(cy)]);
}

void Level::BeginLevel(bool isRefresh) {
  LevelGeneric::BeginLevel(isRefresh);
  ambience.Play("AMBIENCE_CITY", 1);
  // The state is assigned directly, so none of the effects of SetState run. The painted cells,
  // their count and the car's cell stay as LoadData left them.
  state = State::IDLE;
  isDragging = false;
  newFill = false;
  curFillBlock.Reset();
}

void Level::EndLevel(bool isRefresh) {
  LevelGeneric::EndLevel(isRefresh);
  ambience.Stop();
}

Vector3 Level::GetGroundPosition(Platform::Vector2 screenPosition) const {
  Platform::Camera* cam = gameCamera.Get();
  if (!cam) return {};
  Platform::Ray ray = cam->ScreenPointToRay(screenPosition);
  if (std::fabs(ray.direction.y) < 1e-6f) return ray.origin;
  // This is where the ray meets the plane y = 0: from a height of 10 with a direction y of -0.5
  // the distance is 20. A nearly level ray is handled above, since dividing by its y would give a
  // huge or infinite distance.
  return ray.GetPoint(-ray.origin.y / ray.direction.y);
}

void Level::ProcessPointerDown(Platform::PointerEventData& e) {
  if (e.pointerId > 0) return;
  isDragging = true;
  startDragPosition = GetGroundPosition(e.position);
}

void Level::ProcessDrag(Platform::PointerEventData& e) {
  // Drags are ignored while the car slides, but isDragging stays set, so a pointer still held down
  // can start the next slide once the state is IDLE again.
  if (e.pointerId > 0 || !isDragging || state != State::IDLE) return;
  const Vector3 d = GetGroundPosition(e.position) - startDragPosition;
  // The limit is measured on the ground in world units, not in pixels. The longer axis then
  // decides the direction, and an exact tie goes to z.
  if (std::max(std::fabs(d.x), std::fabs(d.z)) < SWIPE_LIMIT) return;
  if (std::fabs(d.x) > std::fabs(d.z))
    Slide(d.x > 0 ? 1 : 3);
  else
    Slide(d.z > 0 ? 0 : 2);
}

void Level::ProcessPointerUp(Platform::PointerEventData& e) {
  if (e.pointerId > 0) return;
  isDragging = false;
}

void Level::Slide(int dir) {
  if (markers.empty() || !car) return;
  slideBlock = 0;
  slideBlockProgress = 0;
  slideDir = dir;
  slideDistance = 0;
  while (!IsWall(x + dx[dir] * (slideDistance + 1), y + dy[dir] * (slideDistance + 1))) ++slideDistance;
  if (slideDistance > 0) Services::PlayGroup("SWIPE");
  // A slide of no cells still enters SLIDE: the car turns to face the wall, and the next
  // UpdateSlide finds the distance covered and returns to IDLE.
  SetState(State::SLIDE);
}

void Level::SetState(State s) {
  if (s == state) return;
  const State old = state;
  state = s;
  if (old == State::SLIDE)
    if (Car* c = car.Get()) c->SetRunning(false);
  if (s == State::SLIDE) {
    curFillBlock.Reset();
    newFill = true;
    if (Car* c = car.Get()) {
      c->SetRunning(true);
      c->SetTargetAngle(slideDir * 90.0f);
    }
  } else if (s == State::END) {
    SetWin();
  }
}

void Level::UpdateLevel(float dt) {
  LevelGeneric::UpdateLevel(dt);
  if (state == State::SLIDE) UpdateSlide(dt);
}

void Level::UpdateSlide(float dt) {
  float t = dt;
  // One update may cross several cells. At a speed of 10 and a step of 0.25 s, a slide from a
  // cell's centre finishes two cells, with 0.15 s and then 0.05 s left over, and stops halfway
  // through the third.
  while (slideBlock < slideDistance) {
    if (newFill) {
      newFill = false;
      const auto cx = static_cast<std::size_t>(x + (slideBlock + 1) * dx[slideDir]);
      const auto cy = static_cast<std::size_t>(y + (slideBlock + 1) * dy[slideDir]);
      // A cell is counted on entry, before its fill has grown. One that is already painted keeps
      // its block, and the empty curFillBlock stops its fill from being played again.
      if (!fillBlocks[cx][cy]) {
        FillBlock* block = SpawnFillBlock(static_cast<int>(cx), static_cast<int>(cy), slideDir);
        fillBlocks[cx][cy] = block;
        curFillBlock = block;
        ++numFillBlocks;
        if (game) game->SetProgress(std::min(static_cast<float>(numFillBlocks) / static_cast<float>(totalFillBlocks), 1.0f));
      } else {
        curFillBlock.Reset();
      }
    }
    slideBlockProgress += t * slideSpeed;
    if (slideBlockProgress < 1) break;
    // The time left over runs on into the next cell; it is taken before the progress restarts.
    const float left = (slideBlockProgress - 1) / slideSpeed;
    newFill = true;
    ++slideBlock;
    slideBlockProgress = 0;
    if (FillBlock* b = curFillBlock.Get()) b->SetFillProgress(1);
    curFillBlock.Reset();
    t = left;
  }
  const float along = static_cast<float>(slideBlock) + slideBlockProgress;
  // The position is worked out from the start cell, since x and y do not change until the slide
  // ends; adding small moves instead would let errors build up.
  if (Car* c = car.Get())
    c->SetPosition(CellCentre(x, y) + Vector3{static_cast<float>(dx[slideDir]), 0, static_cast<float>(dy[slideDir])} * along);
  if (slideBlock == slideDistance) {
    x += slideDistance * dx[slideDir];
    y += slideDistance * dy[slideDir];
    // The win is tested only here, so painting the last cell in the middle of a slide does not end
    // the level before the car has stopped.
    SetState(numFillBlocks == totalFillBlocks ? State::END : State::IDLE);
  } else if (FillBlock* b = curFillBlock.Get()) {
    b->SetFillProgress(slideBlockProgress);
  }
}

void RegisterComponents() {
  Base::GameTypes("Amaze")
      .Add<Level>("Level")
      .Add<Car>("Car")
      .Add<FillBlock>("FillBlock")
      .Add<BlockItem>("BlockItem");
  RegisterBot();
  RegisterLevelTools();
}

std::unique_ptr<Base::TutorialWaitCommand> Level::CreateTutorialWaitCommand(const std::vector<std::string>& words,
                                                                           int& pos) {
  return Base::ReadTutorialWaitCommand<TutorialWaitCellCommand, 2>(words, pos, "Cell", tutorial.get(), this);
}

Platform::Vector2 Level::GetTutorialScreenPosition(const std::vector<std::string>& words, int& pos) {
  return Base::ReadTutorialGroundPoint(words, pos, gameCamera.Get());
}

bool TutorialWaitCellCommand::Step(float) {
  // During a slide x and y still name the cell it started from, so the state test keeps a car that
  // is leaving the cell from passing as one resting there. Driving across the cell does not count
  // either.
  return level->x == x && level->y == y && level->state != Level::State::SLIDE;
}

Base::Bounds Level::BoardBounds() const {
  // The walls fill the ring of border cells; a car is about half a unit tall.
  constexpr float CAR_HEIGHT = 0.6f;
  return {{0, 0, 0}, {static_cast<float>(width), CAR_HEIGHT, static_cast<float>(height)}};
}

bool Level::GetFramedContent(Platform::Camera*& camera, Base::Bounds& bounds) const {
  camera = gameCamera.Get();
  // The bounds are filled in even without a camera, so the return value is what tells the caller
  // whether the pair can be used.
  bounds = BoardBounds();
  return camera != nullptr;
}

}  // namespace Amaze
