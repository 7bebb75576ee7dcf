#include "minigames/DriveGame/Check.h"

#include <cmath>
#include <cstdint>
#include <filesystem>

#include "core/leveldata/LevelData.h"
#include "minigames/DriveGame/DriveGame.h"
#include "minigames/Music/beatmap/Beatmap.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Resources.h"

namespace DriveGame {

namespace {
// A level keeps the player busy: the first note comes within MAX_IDLE_MS of the level's start (the
// start delay and the lead-in before the music count), and no note follows the one before it by
// more. Returns the problem ("file:line: what"), empty when there is none.
std::string CheckPace(const Music::Beatmap& m) {
  if (m.hits.empty()) return {};
  auto at = [&](const Music::HitData& h) { return m.file + ":" + std::to_string(h.line) + ": "; };
  const int64_t delay = std::llround(Music::Level::DELAY_START_TIME * 1000.0);
  const int64_t first = delay + m.leadInTime + m.hits.front().Time;
  if (first > MAX_IDLE_MS)
    return at(m.hits.front()) + "the first note comes " + std::to_string(first) + " ms after the level starts (" +
           std::to_string(delay) + " ms start delay, " + std::to_string(m.leadInTime) +
           " ms lead-in); a player gets a note within " + std::to_string(MAX_IDLE_MS) + " ms";
  for (size_t i = 1; i < m.hits.size(); ++i) {
    const int64_t wait = static_cast<int64_t>(m.hits[i].Time) - m.hits[i - 1].Time;
    if (wait > MAX_IDLE_MS)
      return at(m.hits[i]) + "note at " + std::to_string(m.hits[i].Time) + " ms comes " + std::to_string(wait) +
             " ms after the one above it; a player waits at most " + std::to_string(MAX_IDLE_MS) + " ms for a note";
  }
  return {};
}
}  // namespace

LevelCheck::Result CheckSong(Platform::Resources& resources, const std::string& songPath) {
  auto text = resources.LoadText(songPath + "/beatmap");
  if (!text)
    return {false,
            -1,
            "no beatmap \"" + songPath + "/beatmap\" (" + resources.FilePath(songPath + "/beatmap.txt") + ")",
            {}};
  const std::string file = text->file.empty() ? songPath + "/beatmap" : text->file;
  Music::Beatmap m;
  try {
    m = Music::ParseBeatmap(text->text, file);
  } catch (const std::exception& e) {
    return {false, -1, e.what(), {}};
  }
  std::string clipFile = resources.FilePath(songPath + "/music.ogg");
  if (!std::filesystem::exists(clipFile)) return {false, -1, "no music clip " + clipFile, {}};
  double seconds = 0;
  try {
    seconds = Platform::OggDuration(clipFile);
    // The same rules the level applies when it begins.
    Music::CheckBeatmap(m, {seconds * 1000, DriveLevel::EVENT_KINDS});
  } catch (const std::exception& e) {
    return {false, -1, e.what(), {}};
  }
  if (std::string pace = CheckPace(m); !pace.empty()) return {false, -1, pace, {}};
  double bpm = 60000.0 / m.beats.front().BeatLength;
  return {true, -1, "",
          nlohmann::json{{"song", songPath},
                         {"notes", m.hits.size()},
                         {"bpm", std::round(bpm * 10) / 10},
                         {"seconds", std::round(seconds * 10) / 10}}};
}

namespace {
LevelCheck::Result Check(Platform::Resources& resources, const std::string&, const std::string& text) {
  std::vector<std::string> words;
  Base::Tokenize(text, words);
  if (words.empty()) return {false, -1, "the level data names no song folder (or \"equipped\")", {}};
  // The bonus level plays the equipped song; the shop's first song is what a new player has.
  return CheckSong(resources, words[0] == "equipped" ? "Songs/cruise" : words[0]);
}
}  // namespace

void RegisterLevelTools() {
  LevelCheck::Game game;
  game.scenes = {"DriveGame"};
  game.check = Check;
  game.bonus = true;  // the home screen's bonus level
  LevelCheck::Games()["DriveGame"] = game;
}

}  // namespace DriveGame
