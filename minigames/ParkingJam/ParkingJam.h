#pragma once
// ParkingJam: a parking lot seen from above, ringed by a one-way road. A swiped car drives along
// its length until it bumps into something or leaves the lot; then it follows the road clockwise
// to the exit at the top of the left-hand road. The level is won when every car has left.
#include <string>
#include <vector>

#include "core/game/Game.h"
#include "core/level/Level.h"

namespace ParkingJam {

class Level;
class LevelItem : public Base::LevelItemGeneric<Level, LevelItem> {};

using CarGroupEntry = Base::CarGroupEntry;

// The cells x0..x1, y0..y1 (inclusive) of the occupancy grid, ring included.
struct Zone {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  bool operator==(const Zone&) const = default;
};

class Car : public LevelItem {
 public:
  enum class MoveCommand {
    NONE = -1,
    FORWARD = 0,
    BACKWARD = 1,
    TURN = 2,
    TURN2 = 3,
    TURN_REVERSE_PREPARE = 4,
    TURN_REVERSE = 5,
    FORWARD_OUT = 6,
    TURN_OUT = 7,
    EXIT = 8
  };
  static constexpr float WHEEL_ROTATE_SCALE = 50;
  static constexpr float SWIPE_LIMIT = 0.4f;  // world units the finger must travel along the car
  static constexpr float EXIT_SHRINK_CELLS = 2;  // cells before the exit's end over which a car shrinks away

  std::vector<Platform::Handle<Platform::GameObject>> wheels;
  float moveSpeed = 8;        // world units per second
  int width = 1, height = 2;  // cells across and along the heading
  int dir = 0;
  float cellSize = 1;
  Platform::GameObject* cachedTransform = nullptr;
  bool isDragging = false;
  Platform::Vector3 startDragPosition;  // ground point where the press began
  float moveTime = 0, moveTotalTime = 0;  // seconds into / length of the current step
  MoveCommand moveCommand = MoveCommand::NONE;
  Platform::Vector3 position;  // pivot: the middle of the front edge
  Platform::Vector3 rotateCenter;
  float rotateRadius0 = 0, rotateRadius1 = 0;
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;                  // the zone the car holds
  int x0Next = 0, y0Next = 0, x1Next = -1, y1Next = -1;  // the zone it holds after this step
  bool isWaiting = false;
  bool hasCollision = true;
  // Whether the car counts towards the road's load: from driving onto the road to the exit stretch.
  bool isOnRoad = false;

  static void Describe(Platform::Fields<Car>& f) {
    f("wheels", &Car::wheels)("moveSpeed", &Car::moveSpeed)("width", &Car::width)("height", &Car::height);
  }
  void OnCreated() override { cachedTransform = GetGameObject(); }
  void BeginLevel() override;
  // Places the car with its rear-left cell at (x, y) facing dir and marks its cells.
  void Init(int x, int y, int d);
  void ProcessPointerDown(Platform::PointerEventData& e) override;
  void ProcessDrag(Platform::PointerEventData& e) override;
  void ProcessPointerUp(Platform::PointerEventData& e) override;
  void Move(bool forward) { NextMove(forward ? MoveCommand::FORWARD : MoveCommand::BACKWARD); }
  void NextMove(MoveCommand command, bool automatic = true);
  void PrepareMove();
  Platform::Vector3 GetMoveVector() const;
  Platform::Vector3 GetRightVector() const;
  void UpdateLevel(float dt) override;
  bool CanResume(MoveCommand command) const {
    return command != MoveCommand::FORWARD && command != MoveCommand::BACKWARD;
  }
  // The zone the car covers with its pivot at p heading d.
  Zone ZoneAt(Platform::Vector3 p, int d) const;
  Zone HeldZone() const { return {x0, y0, x1, y1}; }
  Zone NextZone() const { return {x0Next, y0Next, x1Next, y1Next}; }
  bool IsStanding() const { return moveCommand == MoveCommand::NONE; }
  // True once the car has left the lot's cells for good (it is on the road or gone).
  bool HasLeftLot() const;

 private:
  // The steps that take a car from the lot onto the road.
  bool IsMerge(MoveCommand c) const { return c == MoveCommand::TURN || c == MoveCommand::TURN_REVERSE_PREPARE; }
  void ReserveNext();
  void Apply();
  Platform::Vector3 stepStart;
};

class Obstacle : public LevelItem {
 public:
  int width = 1, height = 1;
  int dir = 0;
  Platform::Vector3 position;  // centre
  float cellSize = 1;
  Platform::GameObject* cachedTransform = nullptr;
  static void Describe(Platform::Fields<Obstacle>& f) { f("width", &Obstacle::width)("height", &Obstacle::height); }
  void OnCreated() override { cachedTransform = GetGameObject(); }
  void BeginLevel() override;
  void Init(int x, int y, int d);
  Zone ZoneAt(Platform::Vector3 p) const;
};

class Level : public Base::LevelGeneric<Level, LevelItem> {
 public:
  static constexpr float ROAD_CURVE_OFFSET = 1;
  // Road cells the left road runs on past the exit line, so a leaving car stays on asphalt.
  static constexpr int EXIT_RUNOUT = 3;
  static constexpr int dx[4] = {0, 1, 0, -1}, dy[4] = {1, 0, -1, 0};
  static constexpr int gdx[4] = {0, 0, 1, 1}, gdy[4] = {0, 1, 1, 0};
  static constexpr int cdx[4] = {1, -1, -1, 1}, cdy[4] = {1, 1, 0, 0};
  static constexpr int op[4] = {2, 3, 0, 1};

  int width = 0, height = 0;
  std::vector<CarGroupEntry> carGroup;
  int baseExitDistance = 6;
  int exitDistance = 0;
  Platform::Handle<Platform::GameObject> objectRoot;
  float cellSize = 1, roadSize = 1.2f;
  std::vector<Platform::Handle<Car>> cars;
  std::vector<Platform::Handle<LevelItem>> markers;  // [(column + 1) + (row + 1) * (width + 2)]
  int numCars = 0, numExitedCars = 0;
  bool hasFinished = false;
  Platform::Handle<Platform::Camera> gameCamera;
  Platform::Handle<Platform::GameObject> roadRoot;
  Platform::TemplateRef roadCurveTemplate, roadStraightTemplate;
  Platform::Handle<Platform::GameObject> parkingLotObject, parkingLotTopObject;
  Platform::Handle<Platform::GameObject> obstacleRoot;
  Base::SoundLoop ambience;
  // The lot data text (its resource path) that opens with the tutorial of that name: the lot
  // data has no tutorial word of its own.
  std::string tutorialData, tutorialName;

  static void Describe(Platform::Fields<Level>& f) {
    DescribeLevel(f);
    f("carGroup", &Level::carGroup)("baseExitDistance", &Level::baseExitDistance)("objectRoot", &Level::objectRoot)(
        "cellSize", &Level::cellSize)("roadSize", &Level::roadSize)("gameCamera", &Level::gameCamera)(
        "roadRoot", &Level::roadRoot)("roadCurveTemplate", &Level::roadCurveTemplate)(
        "roadStraightTemplate", &Level::roadStraightTemplate)("parkingLotObject", &Level::parkingLotObject)(
        "parkingLotTopObject", &Level::parkingLotTopObject)("obstacleRoot", &Level::obstacleRoot)(
        "tutorialData", &Level::tutorialData)("tutorialName", &Level::tutorialName);
  }
  void OnCreated() override;
  void LoadData(const std::vector<std::string>& words, int numTokens) override;
  void BeginLevel(bool isRefresh) override;
  void EndLevel(bool isRefresh) override;
  void RegisterCar(Car* car);
  void NotifyCarExit(Car* car);
  bool HasOccupiedCells(int zx0, int zy0, int zx1, int zy1, const LevelItem* item) const;
  bool HasOccupiedCells(const Zone& z, const LevelItem* item) const { return HasOccupiedCells(z.x0, z.y0, z.x1, z.y1, item); }
  void MarkCells(int zx0, int zy0, int zx1, int zy1, LevelItem* item);
  void MarkCells(const Zone& z, LevelItem* item) { MarkCells(z.x0, z.y0, z.x1, z.y1, item); }
  // The item holding a grid cell (column -1 .. width, row -1 .. height), or null.
  LevelItem* ItemAt(int column, int row) const;
  Platform::Vector3 GetGroundPosition(Platform::Vector2 screen) const;
  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  int GetExitDistance() const { return exitDistance; }
  bool HasFinished() const { return hasFinished; }
  Platform::Vector3 GetCornerPosition(int id) const;
  Car* GetCar(int index) const;
  // Whether the road can take one more car of this length: cars wait at the lot's edge while the
  // cars on the road would fill more than half of it (width + height cells).
  bool RoadHasRoomFor(const Car& car) const;
  // The z the front of a car reaches at the end of the exit stretch (world units).
  float ExitEnd(const Car& car) const;
  // The lot with its ring road and the exit, which the camera frames between the HUD's bars.
  Base::Bounds LotBounds() const;
  bool GetFramedContent(Platform::Camera*& camera, Base::Bounds& bounds) const override;
  // Tutorial words: "Wait Car id" waits until car id drives; a screen position is two ground
  // coordinates in cells.
  std::unique_ptr<Base::TutorialWaitCommand> CreateTutorialWaitCommand(const std::vector<std::string>& words,
                                                                      int& pos) override;
  Platform::Vector2 GetTutorialScreenPosition(const std::vector<std::string>& words, int& pos) override;

 private:
  void GenerateRoads();
  void SpawnRoad(const Platform::TemplateRef& t, float a, float b, int r);
};

// A tutorial step done once the car has been sent on its way (it drives, or has already left).
class TutorialWaitCarCommand : public Base::TutorialWaitCommand {
 public:
  TutorialWaitCarCommand(Base::Tutorial* t, Level* l, int carId) : TutorialWaitCommand(t), level(l), id(carId) {}
  bool Step(float dt) override;
  Level* level;
  int id;
};

void RegisterComponents();

}  // namespace ParkingJam
