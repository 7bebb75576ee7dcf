#pragma once
// Test helpers every game's suite shares: its bot playing shipped levels, and its level class
// refusing a data text exactly as the level tools do.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Play.h"
#include "tests/support/RecordedSounds.h"
#include "core/level/Level.h"
#include "core/services/Services.h"
#include "tests/support/TestSupport.h"

namespace TestSupport {

// One shipped level: its name and its data text.
struct ShippedText {
  std::string name;
  std::string text;
};

// The levels of "<game>Levels" in play order, with their data texts, from the content folder.
std::vector<ShippedText> ShippedLevelTexts(const std::string& game);

// A quiet headless session, not started yet, on one data text of a level scene (written to
// `file`); `frames` -1 runs to the end.
std::unique_ptr<App::PlaySession> SessionOnText(const std::string& scene, const std::string& file,
                                                const std::string& text, bool autoplay, uint64_t seed,
                                                int frames = -1);

// The running level of a session as its game's type, or null.
template <class TLevel>
TLevel* RunningLevel(App::PlaySession& session) {
  Game* g = session.GetGame();
  return g && g->IsRunning() ? dynamic_cast<TLevel*>(g->GetLevel()) : nullptr;
}

// A headless session on one data text of a level scene, started and run until the level runs
// (at most 30 frames); a test steps it further frame by frame.
struct LevelTextSession {
  LevelTextSession(const std::string& scene, const std::string& text, bool autoplay = false, uint64_t seed = 1);
  TempDir dir;
  std::unique_ptr<App::PlaySession> session;
  Platform::Engine& E() { return session->GetEngine(); }
  // The running level as its game's type, or null.
  template <class TLevel>
  TLevel* RunningLevel() {
    return TestSupport::RunningLevel<TLevel>(*session);
  }
  // The pointer at the middle of the screen, as a one-button level's player presses it.
  Platform::Vector2 Middle() { return E().ScreenSize() * 0.5f; }
  void Press() { E().GetInput().Press(Middle()); }
  void Release() { E().GetInput().Release(Middle()); }
  // Runs n frames, or fewer when the level ends first.
  void Frames(int n) {
    for (int i = 0; i < n && session->Results().empty(); ++i) session->Frame();
  }
  // Runs until the condition holds (true) or the frames run out or the level ends (false).
  template <class F>
  bool FramesUntil(int n, F done) {
    for (int i = 0; i < n; ++i) {
      if (done()) return true;
      if (!session->Results().empty()) return done();
      session->Frame();
    }
    return done();
  }
};

// A quiet session in a real 360 x 640 window (steady clock) on one shipped level, started and run
// until the level runs (at most 60 frames): a window test's player with the real mouse.
struct WindowLevelSession {
  WindowLevelSession(const std::string& level, uint64_t seed = 3);
  TempDir dir;
  std::unique_ptr<App::PlaySession> session;
  template <class TLevel>
  TLevel* RunningLevel() {
    return TestSupport::RunningLevel<TLevel>(*session);
  }
};

// Passes everything to the real session controller and notes the HUD progress on the way
// (`level->game = &recorder` after the level runs).
struct ProgressRecorder : Base::LevelHost {
  Base::LevelHost* inner;
  std::vector<float> progress;
  explicit ProgressRecorder(Base::LevelHost* host) : inner(host) {}
  void PauseGame() override { inner->PauseGame(); }
  void ResumeGame() override { inner->ResumeGame(); }
  void SetWin() override { inner->SetWin(); }
  void SetLose() override { inner->SetLose(); }
  bool IsRunning() const override { return inner->IsRunning(); }
  float GetDeltaTime() const override { return inner->GetDeltaTime(); }
  void SetProgress(float value) override {
    progress.push_back(value);
    inner->SetProgress(value);
  }
  void ShowProgressText() override { inner->ShowProgressText(); }
  void SetProgressText(int v, int m) override { inner->SetProgressText(v, m); }
  void AddCash(Platform::Vector2 p) override { inner->AddCash(p); }
  void SetLevelVariable(const std::string& n, int v) override { inner->SetLevelVariable(n, v); }
  int GetLevelIntVariable(const std::string& n, int d) const override { return inner->GetLevelIntVariable(n, d); }
  Platform::GameObject* AddHUDAttachmentObject(const Platform::ObjectTemplate& t) override {
    return inner->AddHUDAttachmentObject(t);
  }
};

// Plays each shipped level headless with its game's bot (through pointer input, as `levels check
// --playtest` does) and adds a test failure for each that is not won within maxFrames.
void ExpectBotWins(const std::vector<std::string>& levels, int maxFrames = 20000, uint64_t seed = 1);

// Writes a save to `dataDir` in which every level of the shipped sequence ("LevelList") is
// finished, as a whole autoplay run would leave it, without playing them; false when it cannot.
bool WriteFinishedSave(const std::string& dataDir);

// A level data text and a piece of the message it must be refused with.
struct Refusal {
  std::string text;
  std::string fault;
};

// Loads each data text of the given level scene in the game and checks it as `levels check`
// does: adds a test failure unless both refuse it with the same message, naming the file, that
// holds the fault.
void ExpectRefusedAlike(const std::string& scene, const std::vector<Refusal>& refusals);

}  // namespace TestSupport
