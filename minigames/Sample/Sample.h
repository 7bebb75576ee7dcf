#pragma once
// The sample level: a small level that exercises the framework end to end. Beacons placed in
// the scene are adopted, more are spawned from the data text, a tap on a beacon removes it, and
// the level reports its result after a set time.
//
// Data tokens: tutorial name or "none"; seconds until the result (decimal); "win" or "lose";
// then beacon records of two decimals each (x, z on the ground).
#include "core/game/Game.h"
#include "core/level/Level.h"

namespace Sample {

class Level;
class LevelItem : public Base::LevelItemGeneric<Level, LevelItem> {};

class Level : public Base::LevelGeneric<Level, LevelItem> {
 public:
  float resultSeconds = 2;
  bool resultIsWin = true;
  float elapsed = 0;
  int spawnedBeacons = 0;
  static void Describe(Platform::Fields<Level>& f) { DescribeLevel(f); }
  void OnCreated() override;
  void LoadData(const std::vector<std::string>& words, int numTokens) override;
  void BeginLevel(bool isRefresh) override;
  void UpdateLevel(float dt) override;
};

class Beacon : public LevelItem {
 public:
  float spinSpeed = 90;     // degrees per second
  float lifeSeconds = 0;    // removes itself after this long; 0 keeps it
  float age = 0;
  int taps = 0;
  static void Describe(Platform::Fields<Beacon>& f) {
    f("spinSpeed", &Beacon::spinSpeed)("lifeSeconds", &Beacon::lifeSeconds);
  }
  void UpdateLevel(float dt) override;
  void ProcessPointerDown(Platform::PointerEventData& e) override;
};

void RegisterComponents();

}  // namespace Sample
