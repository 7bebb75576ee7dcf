#include "minigames/DriveGame/Check.h"

#include <filesystem>

#include "core/leveldata/LevelData.h"
#include "minigames/DriveGame/DriveGame.h"
#include "minigames/Music/beatmap/Beatmap.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Resources.h"

namespace DriveGame {

LevelCheck::Result CheckSong(Platform::Resources& resources, const std::string& songPath) {
  auto text = resources.LoadText(songPath + "/beatmap");
  if (!text) return {false, -1, "no beatmap \"" + songPath + "/beatmap\" (" + resources.FilePath(songPath + "/beatmap.txt") + ")", {}};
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
  double bpm = 60000.0 / m.beats.front().BeatLength;
  return {true, -1, "",
          nlohmann::json{{"song", songPath}, {"notes", m.hits.size()}, {"bpm", std::round(bpm * 10) / 10},
                         {"seconds", std::round(seconds * 10) / 10}}};
}

namespace {
LevelCheck::Result Check(Platform::Resources& resources, const std::string& text) {
  std::vector<std::string> words;
  Base::Tokenize(text, words);
  if (words.empty()) return {false, -1, "the level data names no song folder (or \"equipped\")", {}};
  // The bonus level plays the equipped song; the shop's first song is what a new player has.
  return CheckSong(resources, words[0] == "equipped" ? "Songs/cruise" : words[0]);
}
}  // namespace

void RegisterLevelTools() { LevelCheck::Games()["DriveGame"] = {{"DriveGame"}, Check, nullptr, nullptr}; }

}  // namespace DriveGame
