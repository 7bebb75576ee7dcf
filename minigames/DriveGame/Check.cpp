/*
 * Validates a song before play and gives a summary of it. Check takes the first word of the level
 * data as the song folder and hands it to CheckSong, which reads the beatmap, tests tempo points,
 * notes and events in turn, and measures the music clip. The first problem found ends the check,
 * so a result carries one message. Problems inside the beatmap are reported as file and line,
 * which is why the parsed entries keep their line numbers.
 */
#include "minigames/DriveGame/Check.h"

#include <filesystem>

#include "core/leveldata/LevelData.h"
#include "minigames/Music/beatmap/Beatmap.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Resources.h"

namespace DriveGame {

namespace {
constexpr double MIN_BEAT_MS = 150;   // 400 beats per minute
constexpr double MAX_BEAT_MS = 2000;  // 30 beats per minute
}  // namespace

LevelCheck::Result CheckSong(Platform::Resources& resources, const std::string& songPath) {
  auto text = resources.LoadText(songPath + "/beatmap");
  if (!text) return {false, -1, "no beatmap \"" + songPath + "/beatmap\" (" + resources.FilePath(songPath + "/beatmap.txt") + ")", {}};
  // Messages name the real file when the loader knows it, otherwise the resource path.
  const std::string file = text->file.empty() ? songPath + "/beatmap" : text->file;
  Music::Beatmap m;
  try {
    m = Music::ParseBeatmap(text->text, file);
  } catch (const std::exception& e) {
    return {false, -1, e.what(), {}};
  }
  auto at = [&](int line) { return file + ":" + std::to_string(line) + ": "; };
  for (size_t i = 0; i < m.beats.size(); ++i) {
    const Music::BeatData& b = m.beats[i];
    if (b.BeatLength < MIN_BEAT_MS || b.BeatLength > MAX_BEAT_MS)
      return {false, -1, at(b.line) + "beat length " + std::to_string(b.BeatLength) + " ms is outside 150 .. 2000 ms", {}};
    if (b.TimeSignature < 1 || b.TimeSignature > 16)
      return {false, -1, at(b.line) + "time signature " + std::to_string(b.TimeSignature) + " is outside 1 .. 16", {}};
    // Equal times are refused as well: two points at 1000 ms fail, 1000 and 1001 pass.
    if (i > 0 && b.Time <= m.beats[i - 1].Time)
      return {false, -1, at(b.line) + "tempo point times must rise", {}};
  }
  if (m.hits.empty()) return {false, -1, file + ": no notes in [Hits]", {}};
  // Looking at the first note alone is enough as long as the hits are in time order.
  if (m.hits.front().Time < 0) return {false, -1, at(m.hits.front().line) + "a note before the music starts", {}};
  std::string clipFile = resources.FilePath(songPath + "/music.ogg");
  // Tested ahead of OggDuration so that a missing clip gets its own message with the path.
  if (!std::filesystem::exists(clipFile)) return {false, -1, "no music clip " + clipFile, {}};
  double seconds = 0;
  try {
    seconds = Platform::OggDuration(clipFile);
  } catch (const std::exception& e) {
    return {false, -1, e.what(), {}};
  }
  for (auto& h : m.hits)
    if (h.Time > seconds * 1000)
      return {false, -1, at(h.line) + "note at " + std::to_string(h.Time) + " ms lies after the end of the music (" +
                             std::to_string(static_cast<int>(seconds * 1000)) + " ms)", {}};
  // An event exactly at 0 or exactly at the end of the clip passes.
  for (auto& e : m.events)
    if (e.WrittenTime < 0 || e.WrittenTime > seconds * 1000)
      return {false, -1, at(e.line) + "event at " + std::to_string(e.WrittenTime) + " ms lies outside the music", {}};
  // A beat of 487 ms gives 123.203 bpm, which the summary rounds to 123.2.
  double bpm = 60000.0 / m.beats.front().BeatLength;
  return {true, -1, "",
          nlohmann::json{{"song", songPath}, {"notes", m.hits.size()}, {"bpm", std::round(bpm * 10) / 10},
                         {"seconds", std::round(seconds * 10) / 10}}};
}

namespace {
// Words after the first are ignored. "Songs/cruise" is also what DriveLevel::BeginLevel falls back
// to when the shop names no song.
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
