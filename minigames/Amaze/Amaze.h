#pragma once
// Amaze: a car slides through a walled maze until the next cell is a wall, painting every cell it
// crosses; the level is won once the whole floor is painted.
#include <memory>
#include <string>
#include <vector>

#include "core/game/Game.h"
#include "core/level/Level.h"
#include "minigames/Amaze/puzzle/Maze.h"
#include "platform/engine/Components.h"

namespace Amaze {

class Level;
class LevelItem : public Base::LevelItemGeneric<Level, LevelItem> {};

// The player's car: turns towards its slide direction and spins its wheels while it runs.
class Car : public LevelItem {
 public:
  Platform::GameObject* cachedTransform = nullptr;
  float angle = 0, targetAngle = 0;  // degrees
  float rotateSpeed = 720;           // degrees per second
  std::vector<Platform::Handle<Platform::GameObject>> wheels;
  float wheelRotateSpeed = 720;  // degrees per second
  bool isRunning = false;

  static void Describe(Platform::Fields<Car>& f) {
    f("rotateSpeed", &Car::rotateSpeed)("wheels", &Car::wheels)("wheelRotateSpeed", &Car::wheelRotateSpeed);
  }
  void OnCreated() override { cachedTransform = GetGameObject(); }
  void UpdateLevel(float dt) override;
  // Local position at the cell centre, facing dir (angle and target angle dir x 90).
  void SetGridPosition(int x, int y, int dir);
  void SetRunning(bool b) { isRunning = b; }
  void SetPosition(Platform::Vector3 p) { cachedTransform->localPosition = p; }
  void SetTargetAngle(float a) { targetAngle = a; }
};

// One painted cell: its display grows from the cell's rear edge as the car drives over it.
class FillBlock : public Platform::Component {
 public:
  Platform::Handle<Platform::GameObject> fillDisplay;
  Platform::Handle<Platform::MeshRenderer> fillRenderer;
  Platform::Color material{1, 1, 1, 1};  // this block's own copy of the paint colour
  Platform::GameObject* cachedTransform = nullptr;

  static void Describe(Platform::Fields<FillBlock>& f) {
    f("fillDisplay", &FillBlock::fillDisplay)("fillRenderer", &FillBlock::fillRenderer);
  }
  void OnCreated() override { cachedTransform = GetGameObject(); }
  void SetDirection(int d);
  void SetPosition(int x, int y);
  // 0..1 of the cell painted, from the rear edge in the block's direction.
  void SetFillProgress(float v);
  void SetColor(Platform::Color c);
};

// A block placed in a level that disappears the first time the player's car drives into it.
class BlockItem : public Platform::Component {
 public:
  bool hasEnded = false;
  static void Describe(Platform::Fields<BlockItem>&) {}
  // A collider entered this block's trigger (a car tagged "Player" takes the block away).
  void OnTriggerEnter(Platform::Collider& other) override;
};

class Level : public Base::LevelGeneric<Level, LevelItem> {
 public:
  enum class State { IDLE = 0, SLIDE = 1, END = 2 };
  static constexpr int dx[4] = {0, 1, 0, -1};
  static constexpr int dy[4] = {1, 0, -1, 0};
  static constexpr float SWIPE_LIMIT = 0.4f;  // ground distance a swipe must cover

  float slideSpeed = 14;  // cells per second
  Platform::TemplateRef blockTemplate, floorBlockTemplate;
  Platform::Handle<Platform::GameObject> blockRoot, objectRoot;
  Platform::Color fillColor{1, 1, 1, 1};
  int slideDir = 0;
  int slideDistance = 0;
  bool newFill = false;
  Platform::Handle<FillBlock> curFillBlock;
  int slideBlock = 0;
  float slideBlockProgress = 0;
  Platform::TemplateRef fillBlockTemplate;
  std::vector<std::string> carNames;
  std::vector<Platform::Color> colors;
  Platform::Handle<Car> car;
  Platform::Handle<Platform::Camera> gameCamera;
  Puzzle::Maze maze;  // the maze as the level data reads it, inner coordinates; the bot solves it
  int width = 0, height = 0;
  std::vector<std::vector<bool>> markers;                              // [x][y]: wall cells
  std::vector<std::vector<Platform::Handle<FillBlock>>> fillBlocks;  // [x][y]: painted cells
  int x = 0, y = 0;
  int totalFillBlocks = 0;
  int numFillBlocks = 0;
  Platform::Handle<Platform::GameObject> itemRoot;
  State state = State::IDLE;
  bool isDragging = false;
  Platform::Vector3 startDragPosition;
  Base::SoundLoop ambience;
  // The tutorial script (`tutorialName`) the level with data `tutorialData` opens with.
  std::string tutorialData, tutorialName;

  static void Describe(Platform::Fields<Level>& f) {
    DescribeLevel(f);
    f("slideSpeed", &Level::slideSpeed)("blockTemplate", &Level::blockTemplate)(
        "floorBlockTemplate", &Level::floorBlockTemplate)("blockRoot", &Level::blockRoot)("objectRoot", &Level::objectRoot)(
        "fillBlockTemplate", &Level::fillBlockTemplate)("carNames", &Level::carNames)("colors", &Level::colors)(
        "gameCamera", &Level::gameCamera)("itemRoot", &Level::itemRoot)("tutorialData", &Level::tutorialData)(
        "tutorialName", &Level::tutorialName);
  }
  void OnCreated() override;
  void LoadData(const std::vector<std::string>& words, int numTokens) override;
  // The board with its edge pieces, which the camera frames between the HUD's bars.
  Base::Bounds BoardBounds() const;
  bool GetFramedContent(Platform::Camera*& camera, Base::Bounds& bounds) const override;
  void BeginLevel(bool isRefresh) override;
  void EndLevel(bool isRefresh) override;
  void UpdateLevel(float dt) override;
  void ProcessPointerDown(Platform::PointerEventData& e) override;
  void ProcessDrag(Platform::PointerEventData& e) override;
  void ProcessPointerUp(Platform::PointerEventData& e) override;

  // Marks a wall cell (once) and takes it off the floor count.
  void MarkObstacle(int cx, int cy);
  // Where the camera ray through a screen point (pixels) meets the ground plane y = 0.
  Platform::Vector3 GetGroundPosition(Platform::Vector2 screenPosition) const;
  // Sends the car sliding in dir (0 north, 1 east, 2 south, 3 west) until the next wall.
  void Slide(int dir);
  void SetState(State s);
  bool IsWall(int cx, int cy) const;
  bool IsPainted(int cx, int cy) const;
  // Tutorial words: "Wait Cell x y" waits until the car stands still on cell (x, y) (the walls'
  // ring included); a screen position is two ground coordinates in cells ("2.5 4.5").
  std::unique_ptr<Base::TutorialWaitCommand> CreateTutorialWaitCommand(const std::vector<std::string>& words,
                                                                     int& pos) override;
  Platform::Vector2 GetTutorialScreenPosition(const std::vector<std::string>& words, int& pos) override;

 private:
  void SpawnBlock(const Platform::TemplateRef& t, int cx, int cy);
  FillBlock* SpawnFillBlock(int cx, int cy, int dir);
  void UpdateSlide(float dt);
};

class TutorialWaitCellCommand : public Base::TutorialWaitCommand {
 public:
  TutorialWaitCellCommand(Base::Tutorial* t, Level* l, int cx, int cy) : TutorialWaitCommand(t), level(l), x(cx), y(cy) {}
  bool Step(float dt) override;
  Level* level;
  int x, y;
};

void RegisterComponents();

}  // namespace Amaze
