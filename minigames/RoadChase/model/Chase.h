#pragma once
// RoadChase without the engine: the three-token level text and its reader, the rule that says
// from which side road a chaser may come out, and the estimate of how soon the first chaser
// shows behind the player's car in a scene. The game, its checker, its bot and the tests share it.
#include <string>
#include <string_view>
#include <vector>

#include "core/leveldata/LevelData.h"

namespace RoadChase::Model {

// The most chasers a level may ask to wreck.
inline constexpr int MAX_HIT_TARGETS = 99;
// The seconds an angry chaser waits before it attacks: above 0 (the face grows over that time),
// at most a minute.
inline constexpr double MIN_ANGRY_TIME = 0.1;
inline constexpr double MAX_ANGRY_TIME = 60;

// One level's data: the three tokens.
struct LevelText {
  bool attackable = false;     // token 0: non-zero, angry chasers attack
  int numHitTargets = 1;       // token 1: chasers to wreck
  float chaseAngryTime = 2;    // token 2: seconds, from a full angry face to the attack
};

// Reads the three tokens and nothing more; throws LevelData::ParseError naming the token.
LevelText ReadLevel(LevelData::Reader& reader);
// The level as the game plays it, read alike by the game, its checker and its bot.
LevelText ReadPlayableLevel(LevelData::Reader& reader);
// Tokenises and reads a level text; `source` names it in messages.
LevelText LoadLevelText(std::string_view text, const std::string& source = "");
// The text as the generator writes it (one line, the angry time with two places).
std::string FormatLevelText(const LevelText& level);

// A side road may send a chaser while the player is this far past its turn point (exclusive).
inline constexpr float MIN_SPAWN_Z = 50;
inline constexpr float MAX_SPAWN_Z = 80;
// Whether a side road whose turn point lies at `turnZ` may send a chaser to a player at `playerZ`.
bool CanSpawn(float turnZ, float playerZ);

// A chaser this close behind the player's car (along the road) is in plain view on the screen.
inline constexpr float VIEW_BEHIND = 20;
// Longest a level may open before its first chaser is in view, seconds.
inline constexpr float MAX_FIRST_CHASER_SECONDS = 3;

// A side road of a scene: where its chaser starts and the point on the main road it turns at.
struct TurnRoadFacts {
  float startX = 0, startZ = 0;
  float turnX = 0, turnZ = 0;
};

// What a scene sets that decides when its first chaser arrives.
struct SceneFacts {
  float playerSpeed = 0;   // units per second (the car keeps it from the start)
  float startZ = 0;        // where the player's car starts
  float activeTime = 0;    // seconds until chasers come without a tap
  float chaserSpeed = 0;   // a chaser's top speed
  float chaserAccel = 0, chaserDeaccel = 0;  // units per second squared
  float chaseDistance = 0;                   // the first slot's distance behind the player
  // The side roads in the order the level searches them (segments from the last to the first,
  // each segment's roads from its last to its first).
  std::vector<TurnRoadFacts> turnRoads;
};

// The side road the level sends its next chaser from: the first of `roads` (in search order)
// that CanSpawn for the player at `playerZ`; -1 when none.
int FindTurnRoad(const std::vector<TurnRoadFacts>& roads, float playerZ);

// Seconds from the start until the first chaser is within VIEW_BEHIND of the player when nobody
// taps: the level turns active at activeTime, the chaser comes out of the first side road the
// spawn rule finds, drives to its turn point and then follows at the slot's distance with the
// level's speed rule. -1 when none comes within `limit` seconds.
float FirstChaserInViewSeconds(const SceneFacts& scene, float limit = 20);

}  // namespace RoadChase::Model
