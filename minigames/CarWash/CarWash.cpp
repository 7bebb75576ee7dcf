/*
 * Lets the player drag a water jet over a car and ends the level once enough of its surface has
 * been hit. Pointer events move an aim point on the screen, and UpdateLevel casts a ray through it
 * each frame while the finger is down. A hit goes to MousePainter::Process, which paints the
 * canvas and reports to Level::OnScore when the canvas has counted a new grid cell. Reaching
 * maxScore leaves the RUN state, which shuts out further input and starts the timed win sequence.
 */
#include "minigames/CarWash/CarWash.h"

#include <algorithm>
#include <cmath>

#include "core/level/GameTypes.h"
#include "core/services/Services.h"
#include "minigames/shared/Props.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"
#include "platform/tween/Tween.h"

namespace CarWash {

using Platform::Engine;
using Platform::GameObject;
using Platform::Quaternion;

// ---- coverage grid ----

void PaintCanvas::OnPaintUV(Vector2 uv, bool) {
  // Only the cell under the stamp's centre, whatever the brush size; erasing marks too.
  const auto cell = static_cast<std::size_t>(Wash::CellOf(uv));
  // A cell counts once, however often the jet passes over it, so totalNumber is the number of
  // distinct cells hit.
  if (DotArray[cell] != 0) return;
  DotArray[cell] = 1;
  ++totalNumber;
}

// ---- painter ----

void MousePainter::Start() {
  LevelItem::Start();
  ResetCanvases();
}

void MousePainter::ResetCanvases() {
  // Runs once per painter, from Start or from the first Process call, whichever comes first.
  // Without the flag, every hit would wipe the paint laid before it.
  if (reset) return;
  reset = true;
  // The painted textures start clean however the scene was left.
  for (Platform::PaintCanvas* c : Engine::Current().FindObjectsOfType<Platform::PaintCanvas>()) c->ResetPaint();
}

bool MousePainter::Process(const Platform::RaycastHit& hitInfo) {
  ResetCanvases();
  GameObject* hit = hitInfo.GetGameObject();
  auto* canvas = hit ? hit->GetComponentInParent<Platform::PaintCanvas>() : nullptr;
  // Surfaces without a canvas above them, such as bare ground, end here and cannot score.
  if (!canvas) return false;
  bool painted = false;
  switch (useMethodType) {
    case UseMethodType::RaycastHitInfo: painted = canvas->PaintHit(hitInfo, brush, erase); break;
    case UseMethodType::WorldPoint:
    case UseMethodType::NearestSurfacePoint: painted = canvas->PaintNearestSurfacePoint(hitInfo.point, brush, erase); break;
    case UseMethodType::DirectUV:
      // The missing mesh collider is only logged; the paint is still tried with the hit's texture
      // coordinate.
      if (!dynamic_cast<Platform::MeshCollider*>(hitInfo.collider))
        Engine::Current().GetLog().Warning("[CarWash] a direct uv paint needs a mesh collider; " + hit->name + " has none");
      painted = canvas->PaintUV(hitInfo.textureCoord, brush, erase);
      break;
  }
  // A canvas without the grid returns the painter's own last total, so the comparison below sees
  // no change and nothing is scored.
  const int32_t count = [&] {
    auto* grid = dynamic_cast<PaintCanvas*>(canvas);
    return grid ? grid->GetTotalNumber() : totalNumber;
  }();
  // One call adds at most one point: the change in the total matters, not its size.
  if (count != totalNumber) {
    if (Level* l = GetLevel()) l->OnScore();
    totalNumber = count;
  }
  return painted;
}

// ---- hose ----

void Hose::OnCreated() {
  cachedTransform = GetGameObject();
  streamTransform = stream.Get();
  splashTransform = splash.Get();
  streamMaterial = streamTransform ? streamTransform->GetComponentInChildren<Platform::MeshRenderer>(true) : nullptr;
}

void Hose::BeginLevel() {
  LevelItem::BeginLevel();
  isActive = true;  // so that SetActive(false) below hides the jet
  SetActive(false);
  curWaterVOffset = 0;
}

void Hose::UpdateLevel(float dt) {
  // Kept from 0 up to 1, one repeat of the texture, so the wrap does not show: 0.1 less 0.3 is
  // -0.2, which becomes 0.8.
  curWaterVOffset -= waterSpeed * dt;
  while (curWaterVOffset < 0) curWaterVOffset += 1;
}

// Switches only the stream and splash objects. The hose itself stays active and can go on turning
// with the aim while the jet is hidden.
void Hose::SetActive(bool value) {
  if (value == isActive) return;
  isActive = value;
  if (GameObject* s = stream.Get()) s->SetActive(value);
  if (GameObject* s = splash.Get()) s->SetActive(value);
}

void Hose::SetDirection(Vector3 targetPosition) {
  const Vector3 d = targetPosition - cachedTransform->GetPosition();
  // A target on top of the hose gives no direction to normalize, so the last rotation stays.
  if (Vector3::Dot(d, d) > 1e-10f) cachedTransform->SetRotation(Quaternion::LookRotation(d.Normalized(), {0, 1, 0}));
}

void Hose::SetTarget(Vector3 targetPosition) {
  // Turning comes first, so a nozzle attached to the hose is measured from where the turn leaves
  // it.
  SetDirection(targetPosition);
  GameObject* nozzle = hole.Get() ? hole.Get() : cachedTransform;
  const float length = Vector3::Distance(nozzle->GetPosition(), targetPosition);
  // The distance goes straight into the z scale, which fits a stream mesh one unit long along z.
  if (streamTransform) streamTransform->localScale = {1, 1, length};
  if (splashTransform) splashTransform->SetPosition(targetPosition);
  // "_MainTex_ST": the water repeats along the jet and scrolls towards the car.
  if (streamMaterial) streamMaterial->textureScaleOffset = {1, length * waterUVScale, 0, curWaterVOffset};
}

// ---- wheel ----

void Wheel::Hit(Vector3 position, float dt) {
  // The push depends on how far along the wheel's own z axis the water lands. With a radius of
  // 0.5, a hit at z = 0.25 gives half of rotateAccel, one at the axle gives none, and the far side
  // turns the wheel the other way.
  const float z = GetGameObject()->InverseTransformPoint(position).z;
  const float r = radius > 0 ? radius : 1;
  rotateSpeed += std::clamp(z / r, -1.0f, 1.0f) * rotateAccel * dt;
  rotateSpeed = std::clamp(rotateSpeed, -maxRotateSpeed, maxRotateSpeed);
}

void Wheel::Update(float dt) {
  // The floor at 0 stops a long frame from reversing the spin: a drag of 2 over 0.6 s would
  // otherwise give a factor of -0.2.
  rotateSpeed *= std::max(1 - dt * rotateDrag, 0.0f);
  if (rotateSpeed != 0) GetGameObject()->RotateLocal({1, 0, 0}, rotateSpeed);
}

// ---- level ----

void Level::OnCreated() {
  LevelGeneric::OnCreated();
  SetTemplatePath("Prefabs/CarWash");
  itemLayer = Platform::NameToLayer("Item");
  // The aim ray meets only these two layers; objects on others neither stop the jet nor get
  // painted.
  hitLayerMask = (1u << itemLayer) | (1u << Platform::NameToLayer("Ground"));
}

void Level::LoadData(const std::vector<std::string>& words, int numTokens) {
  LevelData::Reader r(words, data.path, numTokens);
  const Wash::LevelText l = Wash::ReadPlayableLevel(r);
  maxScore = l.maxScore;
  ::AutoRotate* table = autoRotate.Get();
  // The car hangs under the turntable so that it turns with it; without a table it is spawned with
  // no parent.
  LevelItem* car = SpawnItem(l.carName, table ? table->GetGameObject() : nullptr);
  mousePainter = dynamic_cast<MousePainter*>(car);
  if (!mousePainter) mousePainter = car->GetGameObject()->GetComponentInChildren<MousePainter>();
  auto* canvas = car->GetGameObject()->GetComponentInChildren<PaintCanvas>();
  // The body is the renderer on the same object as the grid canvas. ShareMaterials copies its look
  // to the other parts, and Canvas finds the grid through it.
  itemRenderer = canvas ? canvas->GetGameObject()->GetComponent<Platform::MeshRenderer>() : nullptr;
  if (!mousePainter || !itemRenderer)
    throw Platform::ContentError("car template \"" + l.carName + "\" needs a MousePainter and a painted body");
}

void Level::BeginLevel(bool isRefresh) {
  LevelGeneric::BeginLevel(isRefresh);
  ambienceSound.Play("AMBIENCE_CITY", 1);
  score = 0;
  ShareMaterials();
  const Vector2 screen = Engine::Current().ScreenSize();
  screenWidth = static_cast<int32_t>(screen.x);
  screenHeight = static_cast<int32_t>(screen.y);
  // The aim starts in the middle of the screen, wherever the finger later goes down.
  screenPos = {screen.x * 0.5f, screen.y * 0.5f};
  isDragging = false;
  winReported = false;
  if (game) game->SetProgress(0);
  state = State::RUN;
}

void Level::ShareMaterials() {
  // BeginLevel can run again for the same car, and old entries would then stand in the list twice.
  // WinSequence later uses this list to find the dirt layers to hide.
  mat.clear();
  Platform::MeshRenderer* body = itemRenderer.Get();
  if (!body) return;
  mat.push_back(body);
  auto* canvas = body->GetGameObject()->GetComponent<Platform::PaintCanvas>();
  GameObject* root = mousePainter.Get() ? mousePainter.Get()->GetGameObject() : body->GetGameObject();
  std::vector<Platform::MeshRenderer*> all;
  root->GetComponentsInChildren(all);
  // Every part on the item layer takes the body's look, dirt layer included.
  for (Platform::MeshRenderer* r : all) {
    if (r == body || r->GetGameObject()->layer != itemLayer) continue;
    r->color = body->color;
    r->texture = body->texture;
    if (canvas) canvas->ShareLayer(*r);
    mat.push_back(r);
  }
}

void Level::EndLevel(bool isRefresh) {
  LevelGeneric::EndLevel(isRefresh);
  ambienceSound.Stop();
  // The level can end while the finger is still down, with the washing sound playing.
  if (Platform::AudioSource* s = washSound.Get()) s->Stop();
}

PaintCanvas* Level::Canvas() const {
  Platform::MeshRenderer* r = itemRenderer.Get();
  return r ? r->GetGameObject()->GetComponent<PaintCanvas>() : nullptr;
}

void Level::UpdateLevel(float dt) {
  LevelGeneric::UpdateLevel(dt);
  if (state != State::RUN) return;
  Platform::Camera* cam = _mainCamera.Get();
  Hose* h = hose.Get();
  if (!cam || !h) return;
  const Platform::Ray ray = cam->ScreenPointToRay(screenPos);
  if (isDragging) {
    // When the ray hits nothing, the jet reaches out to its full range along the aim.
    Vector3 target = ray.GetPoint(HOSE_MAX_DIST);
    Platform::RaycastHit hit;
    if (Platform::Raycast(ray, hit, HOSE_MAX_DIST, hitLayerMask)) {
      // Runs every frame, even under a still finger, so a turning car keeps bringing new cells
      // into the jet. The call can finish the round through OnScore; the code after it then only
      // moves a jet that is already hidden.
      if (MousePainter* p = mousePainter.Get()) p->Process(hit);
      target = hit.point;
      if (GameObject* o = hit.GetGameObject())
        if (Wheel* w = o->GetComponent<Wheel>()) w->Hit(hit.point, dt);
    }
    h->SetTarget(target);
  } else {
    h->SetDirection(ray.GetPoint(HOSE_MAX_DIST));
  }
}

void Level::ProcessPointerDown(Platform::PointerEventData& e) {
  // Ids above 0 are ignored here and in the other two handlers, so a second finger neither moves
  // the aim nor stops the jet.
  if (e.pointerId > 0 || state != State::RUN) return;
  isDragging = true;
  // Drags are measured from here, so pressing does not make the aim jump to the finger.
  dragLastScreenPos = e.position;
  if (Platform::AudioSource* s = washSound.Get()) s->Play();
  if (Hose* h = hose.Get()) h->SetActive(true);
}

void Level::ProcessPointerUp(Platform::PointerEventData& e) {
  if (e.pointerId > 0 || state != State::RUN) return;
  isDragging = false;
  if (Platform::AudioSource* s = washSound.Get()) s->Stop();
  if (Hose* h = hose.Get()) h->SetActive(false);
}

void Level::ProcessDrag(Platform::PointerEventData& e) {
  if (e.pointerId > 0 || state != State::RUN || !isDragging) return;
  // The touch surface answers every point of the screen; off it (a mouse dragged out of the
  // window) nothing is hit and the aim stays.
  const bool onScreen = e.position.x >= 0 && e.position.y >= 0 && e.position.x <= static_cast<float>(screenWidth) &&
                        e.position.y <= static_cast<float>(screenHeight);
  const Vector2 current = onScreen ? e.position : dragLastScreenPos;
  // The aim moves by the finger's displacement, not to its position: with the aim at x = 540, a
  // drag from 100 to 160 puts it at 600. Off the screen the displacement is 0.
  screenPos = screenPos + (current - dragLastScreenPos);
  screenPos.x = std::clamp(screenPos.x, 0.0f, static_cast<float>(screenWidth));
  screenPos.y = std::clamp(screenPos.y, 0.0f, static_cast<float>(screenHeight));
  dragLastScreenPos = current;
}

void Level::OnScore() {
  ++score;
  // The inner max avoids a division by zero, and the outer min holds the bar at full. With a
  // maxScore of 300, 120 points show 0.4.
  if (game) game->SetProgress(std::min(static_cast<float>(score) / static_cast<float>(std::max(maxScore, 1)), 1.0f));
  if (score >= maxScore) SetState(State::WAIT_WIN);
  Services::Haptic(Services::UIFeedbackType::ImpactMedium);
}

void Level::SetState(State newState) {
  // Ignoring a repeated state keeps the win sequence from starting twice.
  if (newState == state) return;
  state = newState;
  if (state != State::WAIT_WIN) return;
  if (Hose* h = hose.Get()) h->SetActive(false);
  if (Platform::AudioSource* s = washSound.Get()) s->Stop();
  // Cleared by hand because ProcessPointerUp ignores the release once the state is no longer RUN.
  isDragging = false;
  StartRoutine(WinSequence());
}

// Takes about 2.5 s at least; the animator adds 1 s and the camera move 1.5 s, so a level with
// both reports its win after about 5 s.
Platform::Routine Level::WinSequence() {
  co_await Platform::Seconds(0.5f);
  if (GameObject* o = objWin.Get()) o->SetActive(true);
  // The car shows fully clean: no part draws its dirt layer any more.
  for (auto& h : mat)
    if (Platform::MeshRenderer* r = h.Get())
      for (Platform::PaintCanvas* c : Engine::Current().FindObjectsOfType<Platform::PaintCanvas>())
        if (c->Draws(*r)) c->layerShown = false;
  if (Platform::Animator* a = EndGameWaitAnimation.Get()) {
    a->SetEnabled(true);
    a->SetTrigger(endGameTrigger);
    co_await Platform::Seconds(1);
  }
  if (::AutoRotate* table = autoRotate.Get()) {
    GameObject* t = table->GetGameObject();
    const Vector3 e = t->GetLocalEulerAngles();
    Platform::Tween::RotateLocal(*t, Quaternion::Euler(e.x, 0, e.z), 0.5f);
    // The table's own rotation is switched off so that it does not work against the tween, which
    // brings the yaw to 0 and keeps the other two angles.
    table->SetEnabled(false);
  }
  Platform::Camera* cam = _mainCamera.Get();
  // A cameraPos of zero means that the camera stays put. Otherwise the first wait lets the table
  // finish its half-second turn before the move starts.
  if (cam && !(cameraPos == Vector3{})) {
    co_await Platform::Seconds(0.5f);
    Platform::Tween::MoveLocal(*cam->GetGameObject(), cameraPos, 0.5f);
    co_await Platform::Seconds(1);
  }
  co_await Platform::Seconds(2);
  winReported = true;
  SetWin();
}

// The bot is registered as "CarWash.Level", the group and type name joined, so a rename here has
// to be made there too.
void RegisterComponents() {
  Base::GameTypes("CarWash")
      .Add<Level>("Level")
      .Add<Hose>("Hose")
      .Add<MousePainter>("MousePainter")
      .Add<PaintCanvas>("PaintCanvas")
      .Add<Wheel>("Wheel");
  RegisterBot();
  RegisterLevelTools();
}

}  // namespace CarWash
