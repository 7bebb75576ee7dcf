#pragma once
// The car wash: a dirty car turns on a turntable and the player sprays it clean. Holding a finger
// turns the water on; moving it moves an aiming point by the finger's displacement, like a touch
// pad, and the hose follows the point. Where the jet meets the car's body its paint canvas is
// painted clean; the first stamp in each cell of a 10 × 10 grid over the body's texture scores a
// point, and reaching the level's target wins after a short closing (the car turns to face the
// camera). Wheels hit by the jet spin.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/level/Level.h"
#include "minigames/CarWash/model/Wash.h"
#include "minigames/shared/Props.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Effects.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Routine.h"
#include "platform/paint/PaintCanvas.h"

namespace Platform {
class Resources;
}

namespace CarWash {

using Platform::Handle;
using Platform::Vector2;
using Platform::Vector3;

class Level;
class LevelItem : public Base::LevelItemGeneric<Level, LevelItem> {};

// The body's paint canvas with the coverage grid: the first stamp centred in a cell marks it.
class PaintCanvas : public Platform::PaintCanvas {
 public:
  static constexpr int MAXUV_NUMBER = Wash::MAXUV_NUMBER;
  std::array<int32_t, Wash::CELL_COUNT> DotArray{};  // 1 for a marked cell, by column + row × 10
  int32_t totalNumber = 0;                           // marked cells
  static void Describe(Platform::Fields<PaintCanvas>& f) { Platform::PaintCanvas::Describe(f); }
  void Start() override { totalNumber = 0; }
  int32_t GetTotalNumber() const { return totalNumber; }

 protected:
  void OnPaintUV(Vector2 uv, bool erase) override;
};

// The painter on the car: turns a jet's hit into a stamp on the canvas it finds.
class MousePainter : public LevelItem {
 public:
  enum class UseMethodType : int32_t { RaycastHitInfo = 0, WorldPoint = 1, NearestSurfacePoint = 2, DirectUV = 3 };
  Platform::Brush brush;
  UseMethodType useMethodType = UseMethodType::DirectUV;
  bool erase = false;
  static void Describe(Platform::Fields<MousePainter>& f) {
    f("brush", &MousePainter::brush)("useMethodType", &MousePainter::useMethodType)("erase", &MousePainter::erase);
  }
  void Start() override;
  // Paints at the hit; true when anything was painted. A changed coverage count scores once.
  bool Process(const Platform::RaycastHit& hitInfo);
  int32_t TotalNumber() const { return totalNumber; }

 private:
  void ResetCanvases();
  bool reset = false;
  int32_t totalNumber = 0;
};

// The hose: turns towards the aiming point; while on, its stream reaches the hit and the splash
// sits there, the water texture scrolling along the jet.
class Hose : public LevelItem {
 public:
  float waterSpeed = 2;      // texture rows a second
  float waterUVScale = 1;    // texture repeats a world unit of jet
  float curWaterVOffset = 0;  // 0..1
  Handle<Platform::GameObject> hole, stream, splash;
  Platform::GameObject* cachedTransform = nullptr;
  Platform::GameObject* streamTransform = nullptr;
  Platform::GameObject* splashTransform = nullptr;
  Platform::MeshRenderer* streamMaterial = nullptr;
  bool isActive = false;
  static void Describe(Platform::Fields<Hose>& f) {
    f("waterSpeed", &Hose::waterSpeed)("waterUVScale", &Hose::waterUVScale)("hole", &Hose::hole)("stream", &Hose::stream)(
        "splash", &Hose::splash);
  }
  void OnCreated() override;
  void BeginLevel() override;
  void UpdateLevel(float dt) override;
  void SetActive(bool value);
  void SetTarget(Vector3 targetPosition);
  void SetDirection(Vector3 targetPosition);
};

// A wheel the jet spins: towards the hit's side of the axle, slowing by drag.
class Wheel : public Platform::Component {
 public:
  float radius = 0.2f;
  float maxRotateSpeed = 20;  // degrees a frame
  float rotateAccel = 120;    // degrees a frame, per second of jet at the rim
  float rotateSpeed = 0;      // degrees a frame
  float rotateDrag = 1.5f;    // share lost a second
  static void Describe(Platform::Fields<Wheel>& f) {
    f("radius", &Wheel::radius)("maxRotateSpeed", &Wheel::maxRotateSpeed)("rotateAccel", &Wheel::rotateAccel)(
        "rotateDrag", &Wheel::rotateDrag);
  }
  void Hit(Vector3 position, float dt);
  void Update(float dt) override;
};

class Level : public Base::LevelGeneric<Level, LevelItem> {
 public:
  enum class State : int32_t { RUN = 0, WAIT_WIN = 1 };
  static constexpr float HOSE_MAX_DIST = 50;  // world units

  State state = State::RUN;
  Handle<Platform::Camera> _mainCamera;
  Handle<Hose> hose;
  int itemLayer = -1;
  uint32_t hitLayerMask = 0;
  Handle<Platform::Animator> EndGameWaitAnimation;
  Handle<AutoRotate> autoRotate;
  Vector3 cameraPos;
  std::string endGameTrigger = "active";
  Handle<Platform::AudioSource> washSound;
  int32_t screenWidth = 0, screenHeight = 0;
  Vector2 screenPos;
  int32_t score = 0, maxScore = 1;
  bool isDragging = false;
  Vector2 dragLastScreenPos;
  Handle<Platform::MeshRenderer> itemRenderer;
  std::vector<Handle<Platform::MeshRenderer>> mat;  // the renderers sharing the car's paint look
  Handle<Platform::GameObject> objWin;
  Handle<MousePainter> mousePainter;
  Base::SoundLoop ambienceSound;
  bool winReported = false;

  static void Describe(Platform::Fields<Level>& f) {
    DescribeLevel(f);
    f("_mainCamera", &Level::_mainCamera)("hose", &Level::hose)("EndGameWaitAnimation", &Level::EndGameWaitAnimation)(
        "autoRotate", &Level::autoRotate)("cameraPos", &Level::cameraPos)("endGameTrigger", &Level::endGameTrigger)(
        "washSound", &Level::washSound)("objWin", &Level::objWin);
  }
  void OnCreated() override;
  void LoadData(const std::vector<std::string>& words, int numTokens) override;
  void BeginLevel(bool isRefresh) override;
  void EndLevel(bool isRefresh) override;
  void UpdateLevel(float dt) override;
  void ProcessPointerDown(Platform::PointerEventData& e) override;
  void ProcessPointerUp(Platform::PointerEventData& e) override;
  void ProcessDrag(Platform::PointerEventData& e) override;
  void OnScore();
  void SetState(State newState);
  // The body's canvas (the coverage grid), or null before the car is there.
  PaintCanvas* Canvas() const;

 private:
  void ShareMaterials();
  Platform::Routine WinSequence();
};

// The cells a car template's painted body reaches with its texture coordinates (0 and the
// reason in `problem` when the template or its mesh is missing).
int ReachableCellsOfCar(Platform::Resources& resources, const std::string& carName, std::string& problem);

void RegisterComponents();
void RegisterBot();
void RegisterLevelTools();

}  // namespace CarWash
