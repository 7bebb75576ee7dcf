/*
 * Holds the level, the two kinds of car and the tutorial wait, which work on one grid. A car keeps
 * two places: its cell, which the rules use, and its world position, which the player sees and
 * which can differ from the cell during a drag or glide. The level owns the grid and the play
 * state; cars ask it what is free and tell it when they are released or have driven out.
 */
#pragma once
// GetOut: the sliding-car puzzle. Parked cars slide along their length; once a released car
// leaves the exit row in front of the target car free, the target car drives out and the level
// is won.
#include <memory>
#include <string>
#include <vector>

#include "core/game/Game.h"
#include "core/level/Level.h"
#include "minigames/GetOut/puzzle/Board.h"

namespace GetOut {

// Declared ahead because the items name their level type before it is defined.
class Level;
class LevelItem : public Base::LevelItemGeneric<Level, LevelItem> {};

using CarGroupEntry = Base::CarGroupEntry;

class Car : public LevelItem {
 public:
  int width = 1, height = 2;  // footprint in the unrotated pose, cells
  bool isDragging = false;
  Platform::GameObject* cachedTransform = nullptr;
  // Quarter turns about y: 0 and 2 lie along z, 1 and 3 along x.
  int dir = 0;
  bool isVertical = true;
  // position is the footprint's centre and offsetVector half its size; the two start values are
  // taken at the press as the base of the drag.
  Platform::Vector3 position, offsetVector, startPosition, startGroundPosition;
  // Lowest cell and turned size. During a drag x and y still hold the old cell; the release
  // changes them.
  int x = 0, y = 0, w = 1, h = 2;
  // Free cells toward lower and higher coordinates, counted at the press; the drag is clamped to
  // them.
  int lowRange = 0, highRange = 0;
  float snapSpeed = 12;  // world units per second
  bool isSnapping = false;
  float snapTarget = 0;
  // Hands over the three tunable members; the rest is state the code sets itself.
  static void Describe(Platform::Fields<Car>& f) {
    f("width", &Car::width)("height", &Car::height)("snapSpeed", &Car::snapSpeed);
  }
  void OnCreated() override;
  void UpdateLevel(float dt) override;
  void ProcessPointerDown(Platform::PointerEventData& e) override;
  void ProcessDrag(Platform::PointerEventData& e) override;
  void ProcessPointerUp(Platform::PointerEventData& e) override;
  void SetGridPosition(int gx, int gy, int gdir);
  int GetW() const { return w; }
  int GetH() const { return h; }
  void UpdateMoveRange();
  // x and y already hold the new cell while the car glides, so the two flags are needed to tell
  // rest from motion.
  bool IsStayingAtPosition(int gx, int gy) const { return !isDragging && !isSnapping && x == gx && y == gy; }

 private:
  void Apply() { cachedTransform->localPosition = position; }
};

class TargetCar : public LevelItem {
 public:
  static constexpr float WARM_UP_ENGINE_SOUND_SCALE = 0.05f;
  // Extra world units driven once the tail has passed the board's edge.
  float runOffset = 1;
  float speed = 6;
  float wheelRotateSpeed = 720;
  std::vector<Platform::Handle<Platform::GameObject>> wheels;
  int width = 1, height = 2;
  Platform::GameObject* cachedTransform = nullptr;
  // moveVector is the forward direction of the turned car; UpdateLevel scales it by speed.
  Platform::Vector3 moveVector, position;
  bool isRunning = false;
  int x = 0, y = 0, w = 2, h = 1, dir = 1;
  float maxRunDistance = 0, runDistance = 0;
  // The engine loop: a component on the car that offers Services::IEngineSound.
  Platform::Handle<Platform::GameObject> engineSound;
  Platform::Handle<Platform::GameObject> emojiRoot;
  std::vector<std::string> emojiNames;
  // The HUD bubble, made in BeginLevel and destroyed in EndLevel.
  Platform::Handle<Platform::GameObject> emoji;
  static void Describe(Platform::Fields<TargetCar>& f) {
    f("runOffset", &TargetCar::runOffset)("speed", &TargetCar::speed)("wheelRotateSpeed", &TargetCar::wheelRotateSpeed)(
        "wheels", &TargetCar::wheels)("width", &TargetCar::width)("height", &TargetCar::height)(
        "engineSound", &TargetCar::engineSound)("emojiRoot", &TargetCar::emojiRoot)("emojiNames", &TargetCar::emojiNames);
  }
  void OnCreated() override;
  void BeginLevel() override;
  void EndLevel() override;
  void UpdateLevel(float dt) override;
  void SetGridPosition(int gx, int gy, int gdir);
  int GetW() const { return w; }
  int GetH() const { return h; }
  void UpdateRunDistance(int gridWidth, int gridHeight);
  bool HasPath() const;
  void Run();

 private:
  Services::IEngineSound* EngineLoop() const;
};

class Level : public Base::LevelGeneric<Level, LevelItem> {
 public:
  // Goes from WORKING, where cars take input, to RUN when a release leaves the exit free, and to
  // END when the target car is out, which wins.
  enum class State { WORKING = 0, RUN = 1, END = 2 };
  // Added to each barrier's length; the piece before the exit takes it off first, so it does not
  // reach into the exit row.
  static constexpr float BARRIER_OFFSET = 0.1f;
  int width = 0, height = 0;
  Puzzle::Board board;  // the level as read; the cars' places in play are on the cars
  Platform::Handle<Platform::Camera> gameCamera;
  Platform::Handle<Platform::GameObject> road;
  Platform::TemplateRef blockEvenTemplate, blockOddTemplate;
  Platform::Handle<Platform::GameObject> blockRoot;
  Platform::TemplateRef barrierTemplate;
  Platform::Handle<Platform::GameObject> barrierRoot, objectRoot;
  // Scenery around the board, authored about the board's centre (moved there with the camera).
  Platform::Handle<Platform::GameObject> sceneryRoot;
  Platform::Handle<TargetCar> targetCar;
  std::vector<CarGroupEntry> carGroup;
  // Same order and indices as board.cars, which the bot and the tutorial waits rely on.
  std::vector<Platform::Handle<Car>> cars;
  // True where a car stands; a car being dragged has no cells here.
  std::vector<std::vector<bool>> markers;  // [column][row]
  State state = State::WORKING;
  Base::SoundLoop ambience;
  Platform::TemplateRef emojiTemplate;

  static void Describe(Platform::Fields<Level>& f) {
    DescribeLevel(f);
    f("gameCamera", &Level::gameCamera)("road", &Level::road)("blockEvenTemplate", &Level::blockEvenTemplate)(
        "blockOddTemplate", &Level::blockOddTemplate)("blockRoot", &Level::blockRoot)(
        "barrierTemplate", &Level::barrierTemplate)("barrierRoot", &Level::barrierRoot)("objectRoot", &Level::objectRoot)(
        "sceneryRoot", &Level::sceneryRoot)(
        "carGroup", &Level::carGroup)("emojiTemplate", &Level::emojiTemplate);
  }
  void OnCreated() override;
  void LoadData(const std::vector<std::string>& words, int numTokens) override;
  void BeginLevel(bool isRefresh) override;
  void EndLevel(bool isRefresh) override;
  std::unique_ptr<Base::TutorialWaitCommand> CreateTutorialWaitCommand(const std::vector<std::string>& words,
                                                                      int& pos) override;
  Platform::Vector2 GetTutorialScreenPosition(const std::vector<std::string>& words, int& pos) override;

  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  Car* GetCar(int index) const;
  bool IsWorking() const { return state == State::WORKING; }
  Platform::Vector3 GetGroundPosition(Platform::Vector2 screen) const;
  // The board with its barriers, which the camera frames between the HUD's bars.
  Base::Bounds BoardBounds() const;
  bool GetFramedContent(Platform::Camera*& camera, Base::Bounds& bounds) const override;
  bool HasOccupiedCells(int cx, int cy, int cw, int ch) const;
  void MarkCells(int cx, int cy, int cw, int ch) { SetCells(cx, cy, cw, ch, true); }
  void UnmarkCells(int cx, int cy, int cw, int ch) { SetCells(cx, cy, cw, ch, false); }
  void CheckFinish();
  void SetState(State s);
  void NotifyCarExit();
  void CreateTargetCarEmoji(TargetCar& car);

 private:
  void SetCells(int cx, int cy, int cw, int ch, bool value);
  void SpawnBarrier(float bx, float bz, int bdir, float length);
};

// Waits until a car rests on a grid cell.
class TutorialWaitCarCommand : public Base::TutorialWaitCommand {
 public:
  TutorialWaitCarCommand(Base::Tutorial* t, Level* l, int carId, int gx, int gy)
      : TutorialWaitCommand(t), level(l), id(carId), x(gx), y(gy) {}
  bool Step(float dt) override;
  // Not owned; it must be set and outlive the command, since Step asks it for the car.
  Level* level;
  int id, x, y;
};

// Also registers the bot and the level tools, so this one call sets up all three.
void RegisterComponents();

}  // namespace GetOut
