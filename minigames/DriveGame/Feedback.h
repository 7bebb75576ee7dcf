#pragma once
// What the player of the bonus level sees besides the track: the score and the combo at the
// top, a pop of text over the car for each judged note (Good, Normal or Miss in its own colour),
// and at the end of the song a result card with the score, the rank, the accuracy and the best
// score of the song. It sits on a canvas of the level's scene, so it goes with the level.
#include <string>

#include "minigames/Music/Music.h"
#include "platform/ui/UI.h"

namespace DriveGame {

// The facts the result card shows.
struct SongResult {
  int score = 0;
  std::string rank;   // "SS" .. "D"
  double accuracy = 0;  // 0 .. 1
  int best = 0;       // the song's best score, this one included
  bool isBestScore = false;
};

class PlayFeedback : public Platform::Component {
 public:
  static constexpr float POP_TIME = 0.6f;  // seconds a judgement stays up
  static constexpr int SORTING_ORDER = 5;  // under the HUD's canvas, over the track

  Platform::Handle<Platform::Text> scoreText, comboText, popText;
  Platform::Handle<Platform::GameObject> card;
  Platform::Handle<Platform::Text> cardTitle, cardRank, cardScore, cardAccuracy, cardBest;
  float popTimer = POP_TIME;
  Music::HitResult lastPop = Music::HitResult::None;
  int pops = 0;  // judgements shown so far

  // Builds the canvas and its labels under the object this component sits on.
  void Build();
  // Back to the start of a song: score 0, no combo, no judgement, no card.
  void Reset();
  void SetScore(int score, int combo);
  // A judgement pop in the grade's colour (Bad shows as a miss).
  void Pop(Music::HitResult result);
  void ShowResult(const SongResult& result);
  bool IsShowingResult() const;
  // The colour a grade pops in.
  static Platform::Color ColorOf(Music::HitResult result);
  // The text id a grade pops with ("DRIVE_GOOD", "DRIVE_NORMAL", "DRIVE_MISS").
  static const char* TextIdOf(Music::HitResult result);
  void Update(float dt) override;
};

}  // namespace DriveGame
