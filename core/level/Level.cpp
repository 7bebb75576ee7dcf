/*
 * Holds the level's default behaviour: tutorial hooks that do nothing, and pause and result calls
 * passed on to the host when there is one. Pointer events go from a touch surface to the level in
 * the same scene, and the sound helpers look up their service on each call.
 */
#include "core/level/Level.h"

#include "core/services/Services.h"

namespace Base {

std::unique_ptr<TutorialWaitCommand> Level::CreateTutorialWaitCommand(const std::vector<std::string>&, int&) {
  return nullptr;
}

Platform::Vector2 Level::GetTutorialScreenPosition(const std::vector<std::string>&, int&) { return {0, 0}; }

void Level::RunTutorialCommand(const std::string&, const std::vector<std::string>&, int&) {}

void Level::PauseGame() {
  if (game) game->PauseGame();
}

void Level::ResumeGame() {
  if (game) game->ResumeGame();
}

void Level::SetWin() {
  Services::Haptic(Services::UIFeedbackType::Success);
  // Cleanup runs before the host hears of the result, and also when there is no host.
  Cleanup();
  if (game) game->SetWin();
}

void Level::SetLose() {
  Services::Haptic(Services::UIFeedbackType::Error);
  Cleanup();
  if (game) game->SetLose();
}

// Searched anew for each pointer event, so the surface never holds a pointer to a level that is
// gone.
Level* LevelTouchSurface::FindLevel() const {
  // The level of this surface's own scene.
  for (Level* l : Platform::Engine::Current().FindObjectsOfType<Level>())
    if (l->GetGameObject()->GetScene() == GetGameObject()->GetScene()) return l;
  return nullptr;
}

void LevelTouchSurface::OnPointerDown(Platform::BaseEventData& e) {
  if (Level* l = FindLevel()) l->OnPointerDown(e);
}

void LevelTouchSurface::OnPointerUp(Platform::BaseEventData& e) {
  if (Level* l = FindLevel()) l->OnPointerUp(e);
}

void LevelTouchSurface::OnDrag(Platform::BaseEventData& e) {
  if (Level* l = FindLevel()) l->OnDrag(e);
}

void RegisterLevelComponents() { Platform::TypeRegistry::Global().Register<LevelTouchSurface>("LevelTouchSurface"); }

void SoundLoop::Play(const std::string& soundId, float volume) {
  if (auto* s = Services::Get<Services::ISound>()) handle = s->PlayLoop(soundId, volume);
}

// A zero handle means no loop, so a second Stop does nothing.
void SoundLoop::Stop() {
  if (handle)
    if (auto* s = Services::Get<Services::ISound>()) s->StopLoop(handle);
  handle = 0;
}

// Matches by interface, whatever the component's class; the first match in component order is
// returned.
Services::IEngineSound* EngineSoundOf(const Platform::GameObject* o) {
  if (!o) return nullptr;
  for (auto& c : o->GetComponents())
    if (auto* e = dynamic_cast<Services::IEngineSound*>(c.get())) return e;
  return nullptr;
}

}  // namespace Base
