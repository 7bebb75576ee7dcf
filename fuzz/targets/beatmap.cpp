// Beatmaps: the reader, the song rules and the tempo lookups the track clock makes, as the
// rhythm level and the song checker use them. A refusal is a BeatmapError with a short message.
#include <cstdlib>

#include "fuzz/targets/FuzzSupport.h"
#include "minigames/Music/beatmap/Beatmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = Fuzz::Bytes(data, size);
  // Event kinds 0 .. 2 move earlier by beats and seconds, as a level's template may set them.
  static const std::vector<double> beatsEarlier{0, 4, 1e9}, secondsEarlier{0.25, 0, -1e9};
  Music::Beatmap m;
  try {
    m = Music::ParseBeatmap(text, "Songs/fuzz/beatmap.txt", beatsEarlier, secondsEarlier);
  } catch (const Music::BeatmapError& e) {
    // A message quotes at most 64 bytes of any field, whatever the line held.
    if (std::string(e.what()).size() > 512) std::abort();
    return 0;
  }
  if (m.hits.size() > Music::MAX_NOTES || m.events.size() > Music::MAX_EVENTS || m.beats.size() > Music::MAX_TEMPO_POINTS)
    std::abort();
  for (double length : {-1.0, 95000.0}) {
    try {
      Music::CheckBeatmap(m, {length, 3});
    } catch (const Music::BeatmapError& e) {
      if (std::string(e.what()).size() > 512) std::abort();
      continue;
    }
    // A song that passes ends: every note inside it, ten a second at most.
    for (size_t i = 0; i < m.hits.size(); ++i)
      if (m.hits[i].Time < 0 || m.hits[i].Time > Music::MAX_SONG_MS ||
          (i > 0 && m.hits[i].Time - m.hits[i - 1].Time < Music::MIN_NOTE_GAP_MS))
        std::abort();
  }
  for (int32_t t : {INT32_MIN, -1, 0, 1, 1000, 65536, INT32_MAX}) {
    double b = Music::GetBeatLength(m.beats, t);
    (void)b;
    for (size_t upper = 0; upper <= m.beats.size(); ++upper) (void)Music::BeatLengthAgainst(m.beats, upper, t);
  }
  return 0;
}
