/*
 * Runs a timed level: LoadData reads the duration, the outcome and the beacons to spawn,
 * BeginLevel restarts the clock, and UpdateLevel moves progress along until the time is up and
 * then reports the outcome. Beacons spin on their own and go away when tapped or when their life
 * runs out, without affecting the result.
 */
#include "minigames/Sample/Sample.h"

namespace Sample {

void Level::OnCreated() {
  SetTemplatePath("Prefabs/Sample");
  LevelGeneric::OnCreated();
}

void Level::LoadData(const std::vector<std::string>& words, int numTokens) {
  LevelData::Reader r(words, data.path, numTokens);
  const std::string& tutorialName = r.Word("tutorial name");
  if (tutorialName != "none") LoadTutorial(tutorialName);
  resultSeconds = r.Float("seconds until the result");
  const std::string& result = r.Word("result");
  if (result != "win" && result != "lose")
    throw std::runtime_error(data.path + ": token 2 '" + result + "': expected win or lose");
  resultIsWin = result == "win";
  while (!r.AtEnd()) {
    // Each pass takes two tokens, so whatever follows the result must come in pairs.
    float x = r.Float("beacon x");
    float z = r.Float("beacon z");
    SpawnItem("Beacon", {x, 0, z}, Platform::Quaternion::Identity(), nullptr);
    ++spawnedBeacons;
  }
}

void Level::BeginLevel(bool isRefresh) {
  elapsed = 0;
  LevelGeneric::BeginLevel(isRefresh);
  // Each retry counts in a level variable, which survives the reload.
  if (game) game->SetLevelVariable("attempts", game->GetLevelIntVariable("attempts", 0) + 1);
}

void Level::UpdateLevel(float dt) {
  LevelGeneric::UpdateLevel(dt);
  elapsed += dt;
  // A duration of 0 cannot be divided by, so progress goes straight to full; with 2 seconds, 0.5
  // elapsed gives 0.25.
  if (game) game->SetProgress(resultSeconds > 0 ? Platform::Clamp01(elapsed / resultSeconds) : 1);
  if (elapsed >= resultSeconds) {
    if (resultIsWin) SetWin();
    else SetLose();
  }
}

void Beacon::UpdateLevel(float dt) {
  GetGameObject()->RotateLocal({0, 1, 0}, spinSpeed * dt);
  age += dt;
  if (lifeSeconds > 0 && age >= lifeSeconds) Delete();
}

void Beacon::ProcessPointerDown(Platform::PointerEventData&) {
  ++taps;
  Services::PlayGroup("ITEM");
  Delete();
}

void RegisterComponents() {
  auto& r = Platform::TypeRegistry::Global();
  r.Register<Level>("Sample.Level");
  r.Register<Beacon>("Sample.Beacon");
}

}  // namespace Sample
