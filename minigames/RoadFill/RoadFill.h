#pragma once
// RoadFill: a one-stroke road puzzle seen from above. The player draws a road from the car over
// neighbouring road cells; once it covers every road cell and ends on the end cell, the car
// drives it, collecting a coin on each cell, and the level is won when it arrives.
#include <memory>
#include <string>
#include <vector>

#include "core/game/Game.h"
#include "core/level/Level.h"
#include "core/level/Pool.h"
#include "minigames/RoadFill/puzzle/Grid.h"
#include "minigames/shared/Props.h"

namespace RoadFill {

class Level;
class LevelItem : public Base::LevelItemGeneric<Level, LevelItem> {};

// A road piece laid on one cell; the car drives along it from one side (or the centre) to another.
class RoadBlock : public Platform::Component, public Base::IPoolItem {
 public:
  enum class RoadType { STRAIGHT = 0, CURVE = 1, END = 2 };
  RoadType roadType = RoadType::STRAIGHT;
  Platform::GameObject* cachedTransform = nullptr;
  float pathLength = 0;  // world units, computed once when the piece is created
  bool reverse = false;  // driven from its far end to its near end
  int dir = -1;

  static void Describe(Platform::Fields<RoadBlock>& f) { f("roadType", &RoadBlock::roadType); }
  void OnCreated() override;
  void Active() override;
  void Deactive() override;
  virtual float GetPathLength() { return 0; }
  // World position and rotation of a car at fraction `progress` (0..1) of the piece.
  virtual void GetTransform(float progress, Platform::Vector3& position, Platform::Quaternion& rotation);

  void SetPosition(int x, int y);
  void SetDirection(int d);
  int GetDirection() const { return dir; }
  void SetReverse(bool value) { reverse = value; }
  // Advances curProgress by dt at speed (units per second); true when the piece's end is reached,
  // dt then holding the time left over.
  bool Move(float speed, float& dt, float& curProgress) const;
};

class StraightRoadBlock : public RoadBlock {
 public:
  Platform::Handle<Platform::GameObject> startPoint, endPoint;
  static void Describe(Platform::Fields<StraightRoadBlock>& f) {
    f("roadType", &StraightRoadBlock::roadType)("startPoint", &StraightRoadBlock::startPoint)(
        "endPoint", &StraightRoadBlock::endPoint);
  }
  float GetPathLength() override;
  void GetTransform(float progress, Platform::Vector3& position, Platform::Quaternion& rotation) override;
};

class CurveRoadBlock : public RoadBlock {
 public:
  Platform::Handle<Platform::GameObject> centerPoint, leftPoint, rightPoint;
  float radius = 0;  // set when the length is computed
  static void Describe(Platform::Fields<CurveRoadBlock>& f) {
    f("roadType", &CurveRoadBlock::roadType)("centerPoint", &CurveRoadBlock::centerPoint)(
        "leftPoint", &CurveRoadBlock::leftPoint)("rightPoint", &CurveRoadBlock::rightPoint);
  }
  float GetPathLength() override;
  void GetTransform(float progress, Platform::Vector3& position, Platform::Quaternion& rotation) override;
};

// The piece on the road's last cell: a half straight from the side it was entered by to the
// centre, which grows in when the road is extended.
class EndRoadBlock : public StraightRoadBlock {
 public:
  static constexpr float ANIMATION_SPEED = 3.5f;  // scale units per second
  Platform::Handle<Platform::GameObject> scaledDisplay;
  bool isShowingAnimation = false;
  float curScale = 1;
  static void Describe(Platform::Fields<EndRoadBlock>& f) {
    f("roadType", &EndRoadBlock::roadType)("startPoint", &EndRoadBlock::startPoint)("endPoint", &EndRoadBlock::endPoint)(
        "scaledDisplay", &EndRoadBlock::scaledDisplay);
  }
  void OnCreated() override;
  void Active() override;
  void Deactive() override;
  void Update(float dt) override;
  void ShowAnimation();
  void SetScale(float scale);
  void Reset();
};

// The coin on a road cell: collected by the first touch of the car ("Player").
class BlockItem : public Platform::Component {
 public:
  float radius = 0.3f;  // trigger radius, world units
  bool hasEnded = false;
  static void Describe(Platform::Fields<BlockItem>& f) { f("radius", &BlockItem::radius); }
  void Update(float dt) override;

 private:
  bool TouchesPlayer();
  Platform::Handle<Platform::BoxCollider> player;
  int searchWait = 0;  // frames until the next look for the player's collider
};

// The car: turns on the spot in quarter turns until a road leaves the start, then drives it piece
// by piece at `speed`.
class Car : public LevelItem {
 public:
  enum class State { IDLE = 0, RUN = 1, FINISH = 2 };
  static constexpr float ROTATE_WAIT_TIME = 0.1f;  // seconds between quarter turns while idle
  static constexpr float ROTATE_SPEED = 360;       // degrees per second
  Platform::GameObject* cachedTransform = nullptr;
  float speed = 4;  // world units per second
  int segmentId = 0;
  float segmentProgress = 0;
  std::vector<RoadBlock*>* roadBlocks = nullptr;  // the level's own list
  int lockDir = -1;
  int dir = -1;
  bool isRotating = false;
  float rotateWaitTimer = 0;
  float rotateAngle = 0;
  State state = State::IDLE;
  Platform::Handle<EngineSound> engineSound;

  static void Describe(Platform::Fields<Car>& f) { f("speed", &Car::speed)("engineSound", &Car::engineSound); }
  void OnCreated() override;
  void BeginLevel() override;
  void UpdateLevel(float dt) override;
  void Init(std::vector<RoadBlock*>& blocks);
  void SetState(State newState);
  void SetLockDir(int value);
  void UpdateTransform();
  void SetPosition(Platform::Vector3 p) { cachedTransform->localPosition = p; }
  void SetRotation(Platform::Quaternion r) { cachedTransform->localRotation = r; }
  void SetSegmentProgress(float p) { segmentProgress = p; }
  float GetSegmentProgress() const { return segmentProgress; }
};

// A decoration car that turns on the spot like the idle car; nothing in the level refers to it.
class Target : public LevelItem {
 public:
  static constexpr float ROTATE_WAIT_TIME = 0.1f;  // seconds
  static constexpr float ROTATE_SPEED = 360;       // degrees per second
  Platform::Handle<Platform::GameObject> animator;
  int lockDir = -1;
  int dir = -1;
  bool isRotating = false;
  float rotateWaitTimer = 0;
  float rotateAngle = 0;
  Platform::GameObject* cachedTransform = nullptr;

  static void Describe(Platform::Fields<Target>& f) { f("animator", &Target::animator); }
  void OnCreated() override;
  void BeginLevel() override;
  void UpdateLevel(float dt) override;
  void SetLockDir(int value);
  void SetPosition(Platform::Vector3 p) { cachedTransform->localPosition = p; }
  void SetRotation(Platform::Quaternion r) { cachedTransform->localRotation = r; }
};

class Level : public Base::LevelGeneric<Level, LevelItem> {
 public:
  enum class State { WORKING = 0, RUN = 1, END = 2 };
  enum class Anchor { BOTTOM_LEFT = 0, TOP_LEFT = 1, TOP_RIGHT = 2, BOTTOM_RIGHT = 3, LEFT = 4, TOP = 5, RIGHT = 6, BOTTOM = 7 };
  static constexpr float BARRIER_OFFSET = 0.1f;
  static constexpr int dx[4] = {0, 1, 0, -1};
  static constexpr int dy[4] = {1, 0, -1, 0};
  static constexpr int op[4] = {2, 3, 0, 1};

  struct PathEntry {
    Puzzle::Cell cell;
    int dir = -1;  // the direction the road entered the cell by, -1 for the start cell
  };

  std::vector<std::string> blockItemNames;
  Platform::Handle<Platform::Camera> gameCamera;
  Platform::Handle<Car> car;
  Puzzle::Grid grid;  // the board as the level data reads; the bot solves it
  int width = 0, height = 0;
  State state = State::WORKING;
  std::vector<std::vector<int>> blockPathIds;  // [x][y]: -1 empty, 0 road off the path, k >= 1 path entry k - 1
  std::vector<PathEntry> path;
  Puzzle::Cell startPos, endPos{-1, -1}, curPos;
  int curDir = -1;
  Platform::TemplateRef barrierTemplate;
  Platform::Handle<Platform::GameObject> barrierRoot;
  Platform::TemplateRef emptyBlockTemplate, blockEvenTemplate, blockOddTemplate, endBlockTemplate;
  Platform::Handle<Platform::GameObject> blockRoot, objectRoot, itemRoot;
  std::vector<Platform::TemplateRef> roadTemplates;
  std::vector<std::unique_ptr<Base::TemplatePool<RoadBlock>>> roadTemplatePools;
  EndRoadBlock* endRoadBlock = nullptr;
  std::vector<RoadBlock*> roadBlocks;
  int totalBlocks = 0;
  Base::SoundLoop ambience;

  static void Describe(Platform::Fields<Level>& f) {
    DescribeLevel(f);
    f("blockItemNames", &Level::blockItemNames)("gameCamera", &Level::gameCamera)("car", &Level::car)(
        "barrierTemplate", &Level::barrierTemplate)("barrierRoot", &Level::barrierRoot)(
        "emptyBlockTemplate", &Level::emptyBlockTemplate)("blockEvenTemplate", &Level::blockEvenTemplate)(
        "blockOddTemplate", &Level::blockOddTemplate)("endBlockTemplate", &Level::endBlockTemplate)(
        "blockRoot", &Level::blockRoot)("objectRoot", &Level::objectRoot)("itemRoot", &Level::itemRoot)(
        "roadTemplates", &Level::roadTemplates);
  }
  void OnCreated() override;
  void LoadData(const std::vector<std::string>& words, int numTokens) override;
  // The board with its edge pieces, which the camera frames between the HUD's bars.
  Base::Bounds BoardBounds() const;
  bool GetFramedContent(Platform::Camera*& camera, Base::Bounds& bounds) const override;
  void BeginLevel(bool isRefresh) override;
  void EndLevel(bool isRefresh) override;
  void ProcessPointerDown(Platform::PointerEventData& e) override;
  void ProcessDrag(Platform::PointerEventData& e) override;

  bool IsWorking() const { return state == State::WORKING; }
  void SetState(State newState);
  void NotifyCarFinish() { SetState(State::END); }
  Platform::Vector3 GetAnchorPosition(int anchor) const;
  Platform::Vector3 GetGroundPosition(Platform::Vector2 screenPosition) const;
  void SpawnBarrier(float x, float y, int dir, float length);
  void SpawnEmptyBlock(int x, int y);
  void SpawnNormalBlock(int x, int y);
  void SpawnEndBlock(int x, int y);
  RoadBlock* SpawnRoadBlock(RoadBlock::RoadType roadType, int x, int y, int dir, bool reverse);
  // The drawing step for a touch at a screen point: extends the road or cuts it back.
  void CheckTouch(Platform::Vector2 screenPosition);
  int Mark(int x, int y) const { return blockPathIds[static_cast<size_t>(x)][static_cast<size_t>(y)]; }

 private:
  int& MarkRef(int x, int y) { return blockPathIds[static_cast<size_t>(x)][static_cast<size_t>(y)]; }
  void ReturnPiece(RoadBlock* piece);
  // An end piece for the road's last cell: turned to dir, driven from that side to the centre.
  EndRoadBlock* SpawnEndPiece(int x, int y, int dir);
  void ReportProgress();
};

void RegisterComponents();

}  // namespace RoadFill
