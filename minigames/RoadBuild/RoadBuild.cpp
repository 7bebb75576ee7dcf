/*
 * Runs the road puzzle from loading a board to the win. LoadData spawns the blocks into a grid,
 * and BeginLevel puts a waiting car at each source and searches the roads. A tap turns a block's
 * links at once, and when the last turning block stops, Search floods the colours from the sources
 * again. Once every sink link is reached in its own colour, SetState deals the stored routes out
 * to the sources and UpdateLevel sends the cars. Each car moves two sample points along its links
 * and reports its arrival, and the level ends when all started cars have reported.
 */
#include "minigames/RoadBuild/RoadBuild.h"

#include <algorithm>
#include <cmath>

#include "core/level/Framing.h"
#include "core/level/GameTypes.h"
#include "minigames/RoadBuild/Bot.h"
#include "minigames/RoadBuild/Check.h"
#include "minigames/RoadBuild/puzzle/Board.h"

namespace RoadBuild {

using Platform::Engine;
using Platform::Quaternion;
using Platform::Vector3;

namespace {
float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
// Shortest signed angle from a to b, degrees.
float DeltaAngle(float a, float b) {
  // fmod leaves d between -360 and 360, so one correction is enough: from 350 to 10 gives -340,
  // then +20. A half turn keeps its sign.
  float d = std::fmod(b - a, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
// Yaw is 0 along +z and 90 along +x, the same clockwise order as block sides 0 to 3.
float Yaw(Vector3 v) { return std::atan2(v.x, v.z) * Platform::RAD2DEG; }
}  // namespace

// ---- HeightCurve ----

float HeightCurve::Evaluate(float t) const {
  if (keys.empty()) return 0;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    const HeightKey& a = keys[i];
    const HeightKey& b = keys[i + 1];
    if (t > b.time) continue;
    float span = b.time - a.time;
    // Only keys out of time order get here, since with sorted keys t is already past a.time. It
    // keeps the division below from a zero or negative span.
    if (span <= 0) return b.value;
    float s = (t - a.time) / span, s2 = s * s, s3 = s2 * s;
    // The tangents are slopes per unit of t while s runs 0 to 1 within the span, so they are
    // scaled by span. With flat tangents and values 0 and 1, s = 0.5 gives 0.5.
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * span * a.outTangent + (-2 * s3 + 3 * s2) * b.value +
           (s3 - s2) * span * b.inTangent;
  }
  return keys.back().value;
}

float HeightCurve::Slope(float t) const {
  const float h = 1e-3f;
  return (Evaluate(t + h) - Evaluate(t - h)) / (2 * h);
}

// ---- Paths ----

void Path::OnCreated() {
  materials = renderers;
  baseColors.clear();
  baseHeights.clear();
  for (auto& r : materials) {
    // A missing renderer still gets an entry, so the three lists keep matching indices for Mark
    // and Unmark.
    baseColors.push_back(r ? r->color : Platform::Color{1, 1, 1, 1});
    baseHeights.push_back(r ? r->GetGameObject()->localPosition.y : 0.0f);
  }
  // Measured once here. For a curve this call also sets the radius that GetTransform needs.
  pathLength = GetPathLength();
}

void Path::Mark(Platform::Color color) {
  for (size_t i = 0; i < materials.size(); ++i)
    if (Platform::MeshRenderer* m = materials[i].Get()) {
      m->color = color;
      // The lift is added to the stored base height, not the current one, so marking a path
      // repeatedly never raises it further.
      m->GetGameObject()->localPosition.y = baseHeights[i] + MARK_LIFT;
    }
}

void Path::Unmark() {
  for (size_t i = 0; i < materials.size(); ++i)
    if (Platform::MeshRenderer* m = materials[i].Get()) {
      m->color = baseColors[i];
      m->GetGameObject()->localPosition.y = baseHeights[i];
    }
}

float Path::GetPitch(float progress) const {
  if (pathLength <= 0) return 0;
  // The curve's slope is per unit of progress, and dividing by the length makes it height per
  // world unit. The minus sign makes a climb a negative pitch, as in Car::SetPose.
  return -std::atan(heightCurve.Slope(progress) / pathLength) * Platform::RAD2DEG;
}

bool Path::Move(float speed, float& dt, float& progress) const {
  if (pathLength <= 0) {  // a piece of no length is passed at once
    progress = 1;
    return true;
  }
  progress += dt * speed / pathLength;
  if (progress < 1) {
    dt = 0;
    return false;
  }
  // Turns the overshoot back into time for the next piece. With length 1, speed 2.5, progress 0.9
  // and dt 0.1, progress becomes 1.15 and the extra 0.15 leaves 0.06 seconds.
  dt = speed > 0 ? (progress - 1) * pathLength / speed : 0;
  progress = 1;
  return true;
}

float StraightPath::GetPathLength() {
  if (!startPoint || !endPoint) return 0;
  return (endPoint->GetPosition() - startPoint->GetPosition()).Magnitude();
}

void StraightPath::GetTransform(float progress, bool reverse, Vector3& position, float& rotation) const {
  if (!startPoint || !endPoint) return;
  Vector3 a = startPoint->GetPosition(), b = endPoint->GetPosition();
  if (reverse) std::swap(a, b);
  float p = Clamp01(progress);
  position = Vector3::Lerp(a, b, p);
  // The height curve is defined from start to end, so a reversed drive reads it backwards: a
  // quarter of the way along in reverse reads the height at 0.75.
  position.y += GetHeight(reverse ? 1 - p : p);
  rotation = Yaw(b - a);
}

float CurvePath::GetPathLength() {
  if (!centerPoint || !leftPoint || !rightPoint) return 0;
  Vector3 c = centerPoint->GetPosition();
  Vector3 l = leftPoint->GetPosition() - c, r = rightPoint->GetPosition() - c;
  // Stores the radius as a side effect, and GetTransform places cars with it. It is measured on
  // the ground plane from leftPoint alone, so both points should lie equally far from the centre.
  radius = Vector3{l.x, 0, l.z}.Magnitude();
  return radius * std::fabs(DeltaAngle(Yaw(l), Yaw(r))) * Platform::DEG2RAD;
}

void CurvePath::GetTransform(float progress, bool reverse, Vector3& position, float& rotation) const {
  if (!centerPoint || !leftPoint || !rightPoint) return;
  Vector3 c = centerPoint->GetPosition();
  float alpha = Yaw(leftPoint->GetPosition() - c), beta = Yaw(rightPoint->GetPosition() - c);
  float p = Clamp01(progress);
  float a = reverse ? LerpAngle(beta, alpha, p) : LerpAngle(alpha, beta, p);
  position = c + Vector3{std::sin(a * Platform::DEG2RAD), 0, std::cos(a * Platform::DEG2RAD)} * radius;
  position.y += GetHeight(reverse ? 1 - p : p);
  // The heading is at right angles to the radius. At angle 0 the point lies on the +z side of the
  // centre, and moving clockwise there means heading along +x, which is yaw 90.
  rotation = reverse ? a - 90 : a + 90;
}

// ---- Blocks ----

Path* BlockItem::Link::GetPath() const {
  BlockItem* b = block.Get();
  if (!b || pathId < 0 || pathId >= static_cast<int>(b->paths.size())) return nullptr;
  return b->paths[static_cast<size_t>(pathId)].Get();
}

void BlockItem::OnCreated() {
  cachedTransform = GetGameObject();
  // The block is not among a link's described fields, so it is filled in here. Links are copied
  // into car routes, and this handle is how a copy still finds its path.
  for (Link& l : links) l.block = this;
}

void BlockItem::SetGridPosition(int gx, int gy, int gdir) {
  x = gx;
  y = gy;
  dir = gdir;
  cachedTransform->localPosition = {gx + 0.5f, 0, gy + 0.5f};
  cachedTransform->localRotation = Quaternion::Euler(0, gdir * 90.0f, 0);
  // Turn is relative to the links' present sides while dir is set outright, so this must be called
  // once on a freshly spawned block. A second call would leave the links out of step with dir.
  Turn(gdir);
}

void BlockItem::Turn(int num) {
  for (Link& l : links) {
    // Sides count clockwise from +z, so a quarter turn adds one and side 3 wraps to 0. num must
    // not be negative, because % would then give a negative side.
    l.start = (l.start + num) % 4;
    l.end = (l.end + num) % 4;
  }
  int mask = 0;
  // Each open side moves along with its links: mask 1001 (sides 0 and 3) turned once becomes 0011
  // (sides 1 and 0).
  for (int s = 0; s < 4; ++s)
    if (neighbourMask & (1 << s)) mask |= 1 << ((s + num) % 4);
  neighbourMask = mask;
}

void BlockItem::Mark(int pathId, Platform::Color color) {
  if (pathId >= 0 && pathId < static_cast<int>(paths.size()))
    if (Path* p = paths[static_cast<size_t>(pathId)].Get()) p->Mark(color);
}

void BlockItem::Mark(Platform::Color color) {
  for (auto& p : paths)
    if (p) p->Mark(color);
}

void BlockItem::Unmark() {
  for (auto& p : paths)
    if (p) p->Unmark();
}

void BlockItem::GetLinks(int side, std::vector<Link>& result) const {
  result.clear();
  for (const Link& l : links)
    if (l.start == side) result.push_back(l);
}

const BlockItem::Link* BlockItem::GetFirstLink(int side) const {
  for (const Link& l : links)
    if (l.start == side) return &l;
  // The pointer returned above points into links, so it holds only while that list is left
  // unchanged.
  return nullptr;
}

void BlockItem::GetEndLinks(int side, std::vector<Link>& result) const {
  result.clear();
  for (const Link& l : links)
    if (l.end == side) result.push_back(l);
}

void RoadBlock::ProcessPointerDown(Platform::PointerEventData& e) {
  Level* l = GetLevel();
  // Only the first pointer counts, and a block already turning ignores taps, so each tap that is
  // taken gives exactly one quarter turn and one begin and end notice.
  if (e.pointerId > 0 || !l || isTurning || !l->IsWorking()) return;
  Unmark();
  turnAngle = 0;
  isTurning = true;
  Services::PlaySound("SFX_TURN");
  Turn(1);  // the road logic turns at once; the picture follows
  l->NotifyBeginTurn(this);
}

void RoadBlock::UpdateLevel(float dt) {
  if (!isTurning) return;
  turnAngle += turnSpeed * dt;
  bool ended = turnAngle >= 90;
  if (ended) {
    turnAngle = 90;
    isTurning = false;
  }
  // dir still holds the old direction here, so the last frame shows old dir * 90 + 90, the very
  // angle of the new dir. The picture does not jump when dir moves on.
  cachedTransform->localRotation = Quaternion::Euler(0, turnAngle + dir * 90.0f, 0);
  if (ended) {
    // dir changes before the notice goes out, so whatever reacts to the end of the turn sees the
    // final direction. Until then GetBlockDirection reports the old one.
    dir = (dir + 1) % 4;
    if (Level* l = GetLevel()) l->NotifyEndTurn(this);
  }
}

bool Source::GetCarStartProgress(float length, Link& link, float& frontProgress, float& backProgress) const {
  // SetGridPosition turned the links by dir, so this finds the link that started at side 0 before
  // the turn.
  const Link* first = GetFirstLink(dir);
  Path* p = first ? first->GetPath() : nullptr;
  if (!p || p->pathLength <= 0) return false;
  link = *first;
  // With a car length of 0.5, a headStart of 0.25 and a road of length 1, the front stands at 0.5
  // and the back at 0.
  frontProgress = (length / 2 + headStart) / p->pathLength;
  backProgress = (headStart - length / 2) / p->pathLength;
  return true;
}

bool Source::GetStartTranform(Vector3& position, float& rotation, float& startProgress) const {
  const Link* first = GetFirstLink(dir);
  Path* p = first ? first->GetPath() : nullptr;
  if (!p || p->pathLength <= 0) return false;
  startProgress = headStart / p->pathLength;
  p->GetTransform(startProgress, first->reverse, position, rotation);
  return true;
}

// ---- Car ----

void Car::OnCreated() {
  cachedTransform = GetGameObject();
  startProgress = 0;  // a car sent during the run starts with its centre at its source's road
}

Services::IEngineSound* Car::EngineLoop() const {
  Platform::GameObject* o = engineSound.Get();
  if (!o) return nullptr;
  for (auto& c : o->GetComponents())
    if (auto* e = dynamic_cast<Services::IEngineSound*>(c.get())) return e;
  return nullptr;
}

void Car::Init(const std::vector<BlockItem::Link>& route) {
  links = route;
  segmentFrontId = segmentBackId = 0;
  Path* first = links.empty() ? nullptr : links.front().GetPath();
  // Half the sample distance as progress on the first path. A car sent later has startProgress 0,
  // so with checkLength 0.5 and length 1 its points start at 0.25 and -0.25. The negative one is
  // clamped to the road's start when posed.
  float h = first && first->pathLength > 0 ? checkLength / (2 * first->pathLength) : 0;
  segmentFrontProgress = startProgress + h;
  segmentBackProgress = startProgress - h;
  if (!links.empty()) UpdatePose();
  if (auto* e = EngineLoop()) {
    e->Play();
    e->SetSpeedRatio(1);
  }
  // An empty route never runs, which keeps UpdatePose from indexing an empty list.
  isRunning = !links.empty();
}

bool Car::Advance(int& id, float& progress, float dt) const {
  float t = dt;
  const int n = static_cast<int>(links.size());
  while (id < n) {
    Path* p = links[static_cast<size_t>(id)].GetPath();
    if (!p) break;
    // Move leaves the unused time in t, so a long frame can cross several links without losing
    // distance.
    if (!p->Move(speed, t, progress)) return false;
    ++id;
    if (id < n) progress = 0;
  }
  // Past the end the point rests at the end of the last link, so id remains a valid index for
  // UpdatePose.
  id = n - 1;
  progress = 1;
  return true;
}

void Car::UpdateLevel(float dt) {
  if (!isRunning) return;
  for (auto& w : wheels)
    if (Platform::GameObject* o = w.Get()) o->RotateLocal({1, 0, 0}, speed * WHEEL_ROTATE_SCALE * dt);
  // The front point alone decides arrival. The back point still gets its last step below, so the
  // car is posed properly on its final frame.
  if (Advance(segmentFrontId, segmentFrontProgress, dt)) {
    if (auto* e = EngineLoop()) e->Stop();
    isRunning = false;
    if (Level* l = GetLevel()) l->NotifyCarFinish(this);
  }
  Advance(segmentBackId, segmentBackProgress, dt);
  UpdatePose();
}

void Car::SetPose(const BlockItem::Link& front, float frontProgress, const BlockItem::Link& back, float backProgress) {
  Path* fp = front.GetPath();
  Path* bp = back.GetPath();
  if (!fp || !bp) return;
  Vector3 f, k;
  float fy = 0, ky = 0;
  fp->GetTransform(frontProgress, front.reverse, f, fy);
  bp->GetTransform(backProgress, back.reverse, k, ky);
  // The car sits midway between its two points, so in a bend it follows the chord, slightly inside
  // the curve.
  cachedTransform->SetPosition((f + k) * 0.5f);
  float horizontal = Vector3{f.x - k.x, 0, f.z - k.z}.Magnitude();
  float pitch = -std::atan2(f.y - k.y, horizontal) * Platform::RAD2DEG;
  // The yaw is halfway along the shorter way round: back at 350 and front at 10 give 360, where a
  // plain average would give 180.
  cachedTransform->SetRotation(Quaternion::Euler(pitch, LerpAngle(ky, fy, 0.5f), 0));
}

void Car::UpdatePose() {
  SetPose(links[static_cast<size_t>(segmentFrontId)], segmentFrontProgress, links[static_cast<size_t>(segmentBackId)],
          segmentBackProgress);
}

// ---- Level ----

void Level::OnCreated() {
  SetTemplatePath("Prefabs/RoadBuild");
  LevelGeneric::OnCreated();
}

void Level::LoadData(const std::vector<std::string>& words, int numTokens) {
  // The level reads its text with the same reader and checks as `levels check`, so the game
  // refuses exactly what the checker refuses (a board past the size limit, a record off the
  // board, a direction outside 0..3, two blocks on one cell), with the same message.
  const std::string where = data.path.empty() ? "" : data.path + ": ";
  LevelData::Reader reader(words, data.path, numTokens);
  board = Puzzle::ReadPlayableBoard(reader);
  // The reader is given only the text, so colour ids are compared with the scene's own table here.
  for (const Puzzle::Block& k : board.blocks)
    if (k.color >= static_cast<int>(colors.size()))
      throw Platform::ContentError(where + "token " + std::to_string(k.tokenIndex + 4) + ": colour id " +
                                   std::to_string(k.color) + " lies outside the scene's colour table (0.." +
                                   std::to_string(static_cast<int>(colors.size()) - 1) + ")");
  if (board.tutorial != "none") LoadTutorial(board.tutorial);
  // The size must be set before the camera is framed, since BoardBounds reads it, and before any
  // block is added, since Cell uses the height.
  width = board.width;
  height = board.height;
  blocks.assign(static_cast<size_t>(width) * static_cast<size_t>(height), {});
  markers.assign(blocks.size() * 4, -1);
  backtrackLinks.assign(markers.size(), {});
  if (Platform::Camera* cam = gameCamera.Get()) {
    cam->fieldOfView = static_cast<float>(board.fov);
    // The camera keeps the scene's tilt but its distance comes from the board, so a wide board
    // is never cut at the sides and the hint banner never covers its bottom row.
    Base::FrameBounds(*cam, BoardBounds(), Base::HudSafeArea());
  }
  for (const Puzzle::Corner& c : board.corners) {
    Vector3 corner = c.id == 0   ? Vector3{0, 0, 0}
                     : c.id == 1 ? Vector3{0, 0, static_cast<float>(height)}
                     : c.id == 2 ? Vector3{static_cast<float>(width), 0, static_cast<float>(height)}
                                 : Vector3{static_cast<float>(width), 0, 0};
    SpawnObject(c.path, corner, Quaternion::Identity(), objectRoot.Get());
  }
  for (const Puzzle::Block& k : board.blocks) {
    LevelItem* item = SpawnItem(k.name, roadRoot.Get());
    if (k.name == "Source") {
      if (auto* s = dynamic_cast<Source*>(item)) {
        s->SetGridPosition(k.x, k.y, k.dir);
        s->id = k.color;
        AddSource(k.x, k.y, s);
      }
    } else if (k.name == "Sink") {
      if (auto* s = dynamic_cast<Sink*>(item)) {
        s->SetGridPosition(k.x, k.y, k.dir);
        s->id = k.color;
        AddSink(k.x, k.y, s);
      }
    } else if (auto* b = dynamic_cast<RoadBlock*>(item)) {
      b->SetGridPosition(k.x, k.y, k.dir);
      AddRoadBlocker(k.x, k.y, b);
    }
  }
  // Lays a two-tone checker floor under road blocks and empty cells but not under sources and
  // sinks. It needs the grid, so it runs after the blocks are placed.
  for (int gx = 0; gx < width; ++gx)
    for (int gy = 0; gy < height; ++gy) {
      BlockItem* b = GetBlock(gx, gy);
      if (b && b->GetBlockType() != BlockItem::BlockType::ROAD) continue;
      const Platform::TemplateRef& t = ((gx % 2) ^ (gy % 2)) == 0 ? blockEvenTemplate : blockOddTemplate;
      if (t) SpawnObject(*t.asset, {gx + 0.5f, 0, gy + 0.5f}, Quaternion::Identity(), blockRoot.Get());
    }
  // The barriers go round the corners, each turned a quarter further, so their lengths alternate
  // between width and height.
  float fw = static_cast<float>(width), fh = static_cast<float>(height);
  SpawnBarrier(0, 0, 0, fw);
  SpawnBarrier(0, fh, 1, fh);
  SpawnBarrier(fw, fh, 2, fw);
  SpawnBarrier(fw, 0, 3, fh);
}

void Level::SpawnBarrier(float bx, float bz, int bdir, float length) {
  if (!barrierTemplate) return;
  Platform::GameObject* o =
      SpawnObject(*barrierTemplate.asset, {bx, 0, bz}, Quaternion::Euler(0, bdir * 90.0f, 0), barrierRoot.Get());
  // Stretched along local x a little past the side: 5 cells give a scale of 5.1.
  o->localScale = {length + BARRIER_OFFSET, 1, 1};
}

void Level::AddSource(int gx, int gy, Source* source) {
  blocks[Cell(gx, gy)] = source;
  sources.push_back(source);
  // Search unmarks only road blocks, so the colour given to a source or sink here stays for the
  // whole level.
  if (source->id >= 0 && source->id < static_cast<int>(colors.size())) source->Mark(colors[static_cast<size_t>(source->id)]);
}

void Level::AddSink(int gx, int gy, Sink* sink) {
  blocks[Cell(gx, gy)] = sink;
  sinks.push_back(sink);
  if (sink->id >= 0 && sink->id < static_cast<int>(colors.size())) sink->Mark(colors[static_cast<size_t>(sink->id)]);
}

void Level::AddRoadBlocker(int gx, int gy, RoadBlock* roadBlock) {
  blocks[Cell(gx, gy)] = roadBlock;
  roadBlocks.push_back(roadBlock);
}

BlockItem* Level::GetBlock(int gx, int gy) const {
  // Search steps to neighbours without checking the edge, so a cell off the board must give null,
  // just as an empty cell does.
  if (gx < 0 || gy < 0 || gx >= width || gy >= height) return nullptr;
  return blocks[Cell(gx, gy)].Get();
}

int Level::GetBlockDirection(int gx, int gy) const {
  BlockItem* b = GetBlock(gx, gy);
  return b ? b->dir : -1;
}

Car* Level::SpawnCar() {
  if (carNames.empty()) return nullptr;
  int index = Engine::Current().GetRandom().Range(0, static_cast<int>(carNames.size()));
  return dynamic_cast<Car*>(SpawnItem(carNames[static_cast<size_t>(index)], objectRoot.Get()));
}

void Level::BeginLevel(bool isRefresh) {
  // Adding blocks appends to these lists, so they are emptied before the board is loaded again.
  sources.clear();
  sinks.clear();
  roadBlocks.clear();
  LevelGeneric::BeginLevel(isRefresh);
  ambience.Play("AMBIENCE_CITY", 1);
  turnCount = 0;
  state = State::WORKING;
  numCars = 0;
  // One car is expected for each link of each sink, and Search must find that many routes before
  // the cars may go.
  for (auto& h : sinks)
    if (Sink* s = h.Get()) numCars += s->GetLinkCount();
  carPaths.assign(static_cast<size_t>(numCars), {});
  sourceCarIds.assign(sources.size(), {});
  sourceWaitingTimers.assign(sources.size(), 0);
  startSourceCars.clear();
  for (auto& h : sources) {
    Source* source = h.Get();
    Car* car = SpawnCar();
    BlockItem::Link link;
    float front = 0, back = 0;
    if (car && source && source->GetCarStartProgress(car->checkLength, link, front, back)) {
      // The centre is kept so that Init, which spreads the points out again by half of
      // checkLength, sends the car off from where it is waiting.
      car->startProgress = (front + back) / 2;
      car->SetPose(link, front, link, back);
    }
    // Added even when null, because startSourceCars, sourceCarIds and the timers share the index
    // of sources.
    startSourceCars.push_back(car);
  }
  // Comes last: a board that is already solved starts the run inside this call, which needs the
  // lists above at their full size.
  Search();
}

void Level::EndLevel(bool isRefresh) {
  LevelGeneric::EndLevel(isRefresh);
  ambience.Stop();
}

void Level::NotifyBeginTurn(RoadBlock*) { ++turnCount; }

void Level::NotifyEndTurn(RoadBlock*) {
  // Several blocks may turn at once. The search waits for the last one, so the colours never run
  // through a block that is still moving.
  if (--turnCount <= 0) {
    turnCount = 0;
    Search();
  }
}

void Level::Search() {
  std::fill(markers.begin(), markers.end(), -1);
  stack.clear();
  for (auto& h : roadBlocks)
    if (RoadBlock* b = h.Get()) b->Unmark();
  for (auto& h : sources) {
    Source* s = h.Get();
    if (!s) continue;
    stack.push_back({s->x, s->y, s->dir});
    // A marker holds the colour that entered a cell through one side. Keeping the sides apart lets
    // two colours use different roads of the same block.
    markers[Cell(s->x, s->y) * 4 + static_cast<size_t>(s->dir)] = s->id;
    // An empty link marks the start of a route, which is where BacktrackCarPath stops.
    backtrackLinks[Cell(s->x, s->y) * 4 + static_cast<size_t>(s->dir)] = {};
  }
  int found = 0;
  while (!stack.empty()) {
    SearchState st = stack.back();
    stack.pop_back();
    const int m = markers[Cell(st.x, st.y) * 4 + static_cast<size_t>(st.dir)];
    BlockItem* b = GetBlock(st.x, st.y);
    if (!b) continue;
    b->GetLinks(st.dir, links);
    if (b->GetBlockType() == BlockItem::BlockType::SINK) {
      // Road of another colour may touch a sink, but it yields no route.
      if (m != static_cast<Sink*>(b)->id) continue;
      for (const BlockItem::Link& l : links)
        if (found < numCars) BacktrackCarPath(carPaths[static_cast<size_t>(found++)], st.x, st.y, l);
      continue;
    }
    for (const BlockItem::Link& l : links) {
      if (m >= 0 && m < static_cast<int>(colors.size())) b->Mark(l.pathId, colors[static_cast<size_t>(m)]);
      // Leaving through one side means entering the neighbour by the opposite one: from (2,1)
      // through side 1 the search enters (3,1) through side 3.
      int nx = st.x + dx[l.end], ny = st.y + dy[l.end], e = op[l.end];
      BlockItem* nb = GetBlock(nx, ny);
      if (!nb || !(nb->neighbourMask & (1 << e))) continue;
      size_t slot = Cell(nx, ny) * 4 + static_cast<size_t>(e);
      // The first colour to reach a side keeps it. Each side is therefore visited at most once,
      // and loops in the road end here.
      if (markers[slot] != -1) continue;
      markers[slot] = m;
      // Remembers the link that led here. Old entries need no clearing, because a route only
      // follows slots written during the current search.
      backtrackLinks[slot] = l;
      stack.push_back({nx, ny, e});
    }
  }
  if (found == numCars) SetState(State::RUN);
}

void Level::BacktrackCarPath(std::vector<BlockItem::Link>& route, int gx, int gy, const BlockItem::Link& sinkLink) {
  route.clear();
  route.push_back(sinkLink);
  // A route cannot pass more sides than there are markers, so the guard bounds the walk.
  for (size_t guard = 0; guard <= markers.size(); ++guard) {
    int s = route.back().start;
    const BlockItem::Link& back = backtrackLinks[Cell(gx, gy) * 4 + static_cast<size_t>(s)];
    if (!back.block) break;
    route.push_back(back);
    // Steps back through the side the car came in by. For side 3, op is 1 and dx[1] is 1, so gx
    // drops by one.
    gx -= dx[op[s]];
    gy -= dy[op[s]];
  }
  std::reverse(route.begin(), route.end());
}

void Level::Run() { SetState(State::RUN); }

void Level::SetState(State s) {
  // Setting the current state again does nothing, so the win is reported once and the car queues
  // are not dealt out twice.
  if (s == state) return;
  state = s;
  if (s == State::END) {
    Base::Level::SetWin();
  } else if (s == State::RUN) {
    for (auto& ids : sourceCarIds) ids.clear();
    std::fill(sourceWaitingTimers.begin(), sourceWaitingTimers.end(), 0.0f);
    numFinishedCars = numStartCars = 0;
    for (size_t k = 0; k < carPaths.size(); ++k) {
      if (carPaths[k].empty()) continue;
      BlockItem* first = carPaths[k].front().block.Get();
      // Only routes that begin at a source are queued, and numStartCars counts just those, since
      // the win compares arrivals with it.
      if (!first || first->GetBlockType() != BlockItem::BlockType::SOURCE) continue;
      for (size_t i = 0; i < sources.size(); ++i)
        if (sources[i].Get() == first) {
          sourceCarIds[i].push_back(static_cast<int>(k));
          ++numStartCars;
        }
    }
  }
}

void Level::UpdateLevel(float dt) {
  LevelGeneric::UpdateLevel(dt);
  if (state != State::RUN) return;
  if (numFinishedCars >= numStartCars) {
    SetState(State::END);
    return;
  }
  for (size_t i = 0; i < sources.size(); ++i) {
    if (sourceCarIds[i].empty()) continue;
    // Timers start at 0, so each source's first car leaves on the first update that sends cars. At
    // the default speed of 2.5, the 0.5 second wait puts later cars about 1.25 units apart.
    sourceWaitingTimers[i] -= dt;
    if (sourceWaitingTimers[i] > 0) continue;
    int id = sourceCarIds[i].front();
    sourceCarIds[i].erase(sourceCarIds[i].begin());
    Car* car = startSourceCars[i].Get();
    // The waiting car is used once. With its handle cleared, later cars of this source are spawned
    // new.
    startSourceCars[i].Reset();
    if (!car) car = SpawnCar();
    if (car) car->Init(carPaths[static_cast<size_t>(id)]);
    sourceWaitingTimers[i] = CAR_WAIT_TIME;
  }
}

void Level::NotifyCarFinish(Car*) {
  Services::PlayGroup("ITEM");
  ++numFinishedCars;
  if (game && numStartCars > 0)
    game->SetProgress(std::min(static_cast<float>(numFinishedCars) / static_cast<float>(numStartCars), 1.0f));
}

std::unique_ptr<Base::TutorialWaitCommand> Level::CreateTutorialWaitCommand(const std::vector<std::string>& words,
                                                                           int& pos) {
  // Reads three numbers after "Block": x, y and the direction to wait for.
  return Base::ReadTutorialWaitCommand<TutorialWaitBlockCommand, 3>(words, pos, "Block", tutorial.get(), this);
}

Platform::Vector2 Level::GetTutorialScreenPosition(const std::vector<std::string>& words, int& pos) {
  return Base::ReadTutorialGroundPoint(words, pos, gameCamera.Get());
}

// The direction changes only when a turn ends, so the wait holds until the block has stopped. A
// cell without a block gives -1, which matches no direction from 0 to 3.
bool TutorialWaitBlockCommand::Step(float) { return level->GetBlockDirection(x, y) == dir; }

void RegisterComponents() {
  Base::GameTypes("RoadBuild")
      .Add<Level>("Level")
      .Add<RoadBlock>("RoadBlock")
      .Add<Source>("Source")
      .Add<Sink>("Sink")
      .Add<Car>("Car")
      .Add<StraightPath>("StraightPath")
      .Add<CurvePath>("CurvePath");
  RegisterBot();
  RegisterLevelTools();
}

Base::Bounds Level::BoardBounds() const {
  // Road blocks and their sources and sinks stay on the grid; cars are about half a unit tall.
  constexpr float EDGE = 0.1f, CAR_HEIGHT = 0.6f;
  return {{-EDGE, 0, -EDGE}, {width + EDGE, CAR_HEIGHT, height + EDGE}};
}

bool Level::GetFramedContent(Platform::Camera*& camera, Base::Bounds& bounds) const {
  camera = gameCamera.Get();
  bounds = BoardBounds();
  return camera != nullptr;
}

}  // namespace RoadBuild
