#pragma once
// RoadBuild: the road-block puzzle. Tapping a road block turns it a quarter turn; after every
// turn the road is searched from each coloured source and painted in its colour. Once every
// sink is reached by road of its own colour the board locks, the cars drive from their sources
// to the sinks, and the level is won when all have arrived.
#include <memory>
#include <string>
#include <vector>

#include "core/game/Game.h"
#include "core/level/Level.h"
#include "minigames/RoadBuild/puzzle/Board.h"

namespace RoadBuild {

class Level;
class LevelItem : public Base::LevelItemGeneric<Level, LevelItem> {};

// One key of a height curve: progress 0..1, height offset, slopes on either side.
struct HeightKey {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
  static void Describe(Platform::Fields<HeightKey>& f) {
    f("time", &HeightKey::time)("value", &HeightKey::value)("inTangent", &HeightKey::inTangent)("outTangent",
                                                                                                 &HeightKey::outTangent);
  }
};

// A keyframed curve (cubic Hermite between keys, constant outside them); no keys is flat 0.
struct HeightCurve {
  std::vector<HeightKey> keys;
  float Evaluate(float t) const;
  float Slope(float t) const;  // d value / d t
  static void Describe(Platform::Fields<HeightCurve>& f) { f("keys", &HeightCurve::keys); }
};

// One road piece inside a block.
class Path : public Platform::Component {
 public:
  std::vector<Platform::Handle<Platform::MeshRenderer>> renderers;
  std::vector<Platform::Handle<Platform::MeshRenderer>> materials;  // the renderers whose colour is marked
  std::vector<Platform::Color> baseColors;
  std::vector<float> baseHeights;  // each marked renderer's local height, unmarked
  HeightCurve heightCurve;
  // How far a marked path's road rises over the block's other roads (world units): the roads of
  // a junction overlap in one plane, so a coloured road drawn at the same height would flicker
  // with the grey one it crosses.
  static constexpr float MARK_LIFT = 0.004f;
  float pathLength = 0;  // world units

  void OnCreated() override;
  void Mark(Platform::Color color);
  void Unmark();
  float GetHeight(float progress) const { return heightCurve.Evaluate(progress); }
  float GetPitch(float progress) const;  // degrees
  virtual float GetPathLength() = 0;
  // Advances progress by dt x speed; true when the end was passed, dt then holds the time left.
  bool Move(float speed, float& dt, float& progress) const;
  // World pose at progress (0..1) driven forwards or from the end; rotation is the yaw in degrees.
  virtual void GetTransform(float progress, bool reverse, Platform::Vector3& position, float& rotation) const = 0;

 protected:
  template <class C>
  static void DescribePath(Platform::Fields<C>& f) {
    f("renderers", &Path::renderers)("heightCurve", &Path::heightCurve);
  }
};

class StraightPath : public Path {
 public:
  Platform::Handle<Platform::GameObject> startPoint, endPoint;
  static void Describe(Platform::Fields<StraightPath>& f) {
    DescribePath(f);
    f("startPoint", &StraightPath::startPoint)("endPoint", &StraightPath::endPoint);
  }
  float GetPathLength() override;
  void GetTransform(float progress, bool reverse, Platform::Vector3& position, float& rotation) const override;
};

// A quarter circle about centerPoint, from leftPoint clockwise to rightPoint.
class CurvePath : public Path {
 public:
  Platform::Handle<Platform::GameObject> centerPoint, leftPoint, rightPoint;
  float radius = 0;
  static void Describe(Platform::Fields<CurvePath>& f) {
    DescribePath(f);
    f("centerPoint", &CurvePath::centerPoint)("leftPoint", &CurvePath::leftPoint)("rightPoint", &CurvePath::rightPoint);
  }
  float GetPathLength() override;
  void GetTransform(float progress, bool reverse, Platform::Vector3& position, float& rotation) const override;
};

class BlockItem : public LevelItem {
 public:
  enum class BlockType { ROAD = 0, SOURCE = 1, SINK = 2 };
  // A way through the block: a car enters through side `start` and leaves through `end`.
  struct Link {
    int start = 0;
    int end = 0;
    int pathId = 0;
    bool reverse = false;  // the path is driven from its end to its start
    Platform::Handle<BlockItem> block;
    Path* GetPath() const;
    static void Describe(Platform::Fields<Link>& f) {
      f("start", &Link::start)("end", &Link::end)("pathId", &Link::pathId)("reverse", &Link::reverse);
    }
  };

  Platform::GameObject* cachedTransform = nullptr;
  std::vector<Platform::Handle<Path>> paths;
  std::vector<Link> links;
  int neighbourMask = 0;  // bit s: a car may enter through side s
  int x = 0, y = 0, dir = 0;

  virtual BlockType GetBlockType() const = 0;
  void OnCreated() override;
  void SetGridPosition(int gx, int gy, int gdir);
  void Turn(int num);
  void Mark(int pathId, Platform::Color color);
  void Mark(Platform::Color color);
  void Unmark();
  void GetLinks(int side, std::vector<Link>& result) const;
  const Link* GetFirstLink(int side) const;
  void GetEndLinks(int side, std::vector<Link>& result) const;
  int GetLinkCount() const { return static_cast<int>(links.size()); }
  int GetX() const { return x; }
  int GetY() const { return y; }
  int GetDirection() const { return dir; }

 protected:
  template <class C>
  static void DescribeBlock(Platform::Fields<C>& f) {
    f("paths", &BlockItem::paths)("links", &BlockItem::links)("neighbourMask", &BlockItem::neighbourMask);
  }
};

class RoadBlock : public BlockItem {
 public:
  bool isTurning = false;
  float turnSpeed = 360;  // degrees per second
  float turnAngle = 0;
  static void Describe(Platform::Fields<RoadBlock>& f) {
    DescribeBlock(f);
    f("turnSpeed", &RoadBlock::turnSpeed);
  }
  BlockType GetBlockType() const override { return BlockType::ROAD; }
  void ProcessPointerDown(Platform::PointerEventData& e) override;
  void UpdateLevel(float dt) override;
};

class Source : public BlockItem {
 public:
  int id = 0;
  float headStart = 0.25f;  // world units along the source's road where its first car waits
  static void Describe(Platform::Fields<Source>& f) {
    DescribeBlock(f);
    f("headStart", &Source::headStart);
  }
  BlockType GetBlockType() const override { return BlockType::SOURCE; }
  bool GetCarStartProgress(float length, Link& link, float& frontProgress, float& backProgress) const;
  bool GetStartTranform(Platform::Vector3& position, float& rotation, float& startProgress) const;
};

class Sink : public BlockItem {
 public:
  int id = 0;
  static void Describe(Platform::Fields<Sink>& f) { DescribeBlock(f); }
  BlockType GetBlockType() const override { return BlockType::SINK; }
};

class Car : public LevelItem {
 public:
  static constexpr float WHEEL_ROTATE_SCALE = 50;
  Platform::GameObject* cachedTransform = nullptr;
  float speed = 2.5f;        // world units per second
  float checkLength = 0.5f;  // distance between the front and back sample points
  std::vector<BlockItem::Link> links;
  int segmentFrontId = 0;
  float segmentFrontProgress = 0;
  int segmentBackId = 0;
  float segmentBackProgress = 0;
  float startProgress = 0;
  bool isRunning = false;
  std::vector<Platform::Handle<Platform::GameObject>> wheels;
  Platform::Handle<Platform::GameObject> engineSound;

  static void Describe(Platform::Fields<Car>& f) {
    f("speed", &Car::speed)("checkLength", &Car::checkLength)("wheels", &Car::wheels)("engineSound", &Car::engineSound);
  }
  void OnCreated() override;
  void Init(const std::vector<BlockItem::Link>& route);
  void UpdateLevel(float dt) override;
  // Poses the car from two points of one link's path (progress along it).
  void SetPose(const BlockItem::Link& front, float frontProgress, const BlockItem::Link& back, float backProgress);

 private:
  // Moves one sample point along the route; true when it ran past the last link.
  bool Advance(int& id, float& progress, float dt) const;
  void UpdatePose();
  Services::IEngineSound* EngineLoop() const;
};

class Level : public Base::LevelGeneric<Level, LevelItem> {
 public:
  enum class State { WORKING = 0, RUN = 1, END = 2 };
  struct SearchState {
    int x = 0, y = 0, dir = 0;
  };
  static constexpr float BARRIER_OFFSET = 0.1f;
  static constexpr float CAR_WAIT_TIME = 0.5f;  // seconds between two cars of one source
  static constexpr int dx[4] = {0, 1, 0, -1};
  static constexpr int dy[4] = {1, 0, -1, 0};
  static constexpr int op[4] = {2, 3, 0, 1};

  std::vector<Platform::Color> colors;
  std::vector<std::string> carNames;
  Platform::TemplateRef blockEvenTemplate, blockOddTemplate;
  Platform::Handle<Platform::GameObject> blockRoot;
  Platform::TemplateRef barrierTemplate;
  Platform::Handle<Platform::GameObject> barrierRoot, objectRoot, roadRoot;
  Platform::Handle<Platform::Camera> gameCamera;
  Puzzle::Board board;  // the board as the level data reads it; the bot solves it
  int width = 0, height = 0;
  int turnCount = 0;
  std::vector<Platform::Handle<BlockItem>> blocks;   // [x * height + y]
  std::vector<int> markers;                          // [(x * height + y) * 4 + side], -1 none
  std::vector<BlockItem::Link> backtrackLinks;       // same index; block unset = none
  std::vector<Platform::Handle<Source>> sources;
  std::vector<Platform::Handle<Sink>> sinks;
  std::vector<Platform::Handle<RoadBlock>> roadBlocks;
  std::vector<BlockItem::Link> links;
  State state = State::WORKING;
  int numCars = 0, numFinishedCars = 0, numStartCars = 0;
  std::vector<std::vector<BlockItem::Link>> carPaths;
  std::vector<Platform::Handle<Car>> startSourceCars;
  std::vector<std::vector<int>> sourceCarIds;
  std::vector<float> sourceWaitingTimers;
  std::vector<SearchState> stack;
  Base::SoundLoop ambience;

  static void Describe(Platform::Fields<Level>& f) {
    DescribeLevel(f);
    f("colors", &Level::colors)("carNames", &Level::carNames)("blockEvenTemplate", &Level::blockEvenTemplate)(
        "blockOddTemplate", &Level::blockOddTemplate)("blockRoot", &Level::blockRoot)(
        "barrierTemplate", &Level::barrierTemplate)("barrierRoot", &Level::barrierRoot)("objectRoot", &Level::objectRoot)(
        "roadRoot", &Level::roadRoot)("gameCamera", &Level::gameCamera);
  }
  void OnCreated() override;
  void LoadData(const std::vector<std::string>& words, int numTokens) override;
  // The board with its edge pieces, which the camera frames between the HUD's bars.
  Base::Bounds BoardBounds() const;
  bool GetFramedContent(Platform::Camera*& camera, Base::Bounds& bounds) const override;
  void BeginLevel(bool isRefresh) override;
  void EndLevel(bool isRefresh) override;
  void UpdateLevel(float dt) override;
  std::unique_ptr<Base::TutorialWaitCommand> CreateTutorialWaitCommand(const std::vector<std::string>& words,
                                                                      int& pos) override;
  Platform::Vector2 GetTutorialScreenPosition(const std::vector<std::string>& words, int& pos) override;

  bool IsWorking() const { return state == State::WORKING; }
  void AddSource(int gx, int gy, Source* source);
  void AddSink(int gx, int gy, Sink* sink);
  void AddRoadBlocker(int gx, int gy, RoadBlock* roadBlock);
  int GetBlockDirection(int gx, int gy) const;
  BlockItem* GetBlock(int gx, int gy) const;
  void NotifyBeginTurn(RoadBlock* block);
  void NotifyEndTurn(RoadBlock* block);
  void NotifyCarFinish(Car* car);
  void Run();
  void Search();

 private:
  std::size_t Cell(int gx, int gy) const { return static_cast<std::size_t>(gx) * static_cast<std::size_t>(height) + static_cast<std::size_t>(gy); }
  void SetState(State s);
  void BacktrackCarPath(std::vector<BlockItem::Link>& route, int gx, int gy, const BlockItem::Link& sinkLink);
  Car* SpawnCar();
  void SpawnBarrier(float bx, float bz, int bdir, float length);
};

// Waits until the block at (x, y) shows direction dir.
class TutorialWaitBlockCommand : public Base::TutorialWaitCommand {
 public:
  TutorialWaitBlockCommand(Base::Tutorial* t, Level* l, int gx, int gy, int gdir)
      : TutorialWaitCommand(t), level(l), x(gx), y(gy), dir(gdir) {}
  bool Step(float dt) override;
  Level* level;
  int x, y, dir;
};

void RegisterComponents();

}  // namespace RoadBuild
