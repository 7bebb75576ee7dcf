// DriveGame: parsing the longest song's beatmap, one headless frame at the busiest moment of the
// fastest song (the bot steering, the most targets and scenery alive), and in the window (built
// as bench_drive_window) how far the track clock strays from the audio clock while a song plays
// through the SDL output.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/Play.h"
#include "minigames/DriveGame/DriveGame.h"
#include "minigames/Music/beatmap/Beatmap.h"

namespace {
using namespace Platform;

#ifndef MINICARS_DRIVE_WINDOW
std::string ReadSong(const std::string& name) {
  std::ifstream file(std::string(MINICARS_CONTENT_DIR) + "/Songs/" + name + "/beatmap.txt");
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void BM_BeatmapParseLongest(benchmark::State& state) {
  // The song with the most notes, whichever it is.
  std::string text;
  size_t most = 0;
  for (const char* song : {"cruise", "neon", "highway", "sunset", "turbo"}) {
    std::string t = ReadSong(song);
    size_t n = Music::ParseBeatmap(t, song).hits.size();
    if (n > most) most = n, text = t;
  }
  size_t notes = 0;
  for (auto _ : state) {
    Music::Beatmap m = Music::ParseBeatmap(text, "beatmap.txt");
    notes = m.hits.size();
    benchmark::DoNotOptimize(m.hits.data());
  }
  state.counters["notes"] = static_cast<double>(notes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BeatmapParseLongest)->Unit(benchmark::kMicrosecond);

void BM_DriveFrameBusiest(benchmark::State& state) {
  App::PlayOptions o;
  o.headless = true;
  o.level = "Drive_turbo";
  o.autoplay = true;
  App::PlaySession s(o);
  s.GetEngine().GetLog().SetSink([](LogLevel, const std::string&) {});
  if (!s.Start()) {
    state.SkipWithError(s.Error().c_str());
    return;
  }
  // Half-way through the song every kind of object is alive and the bot steers.
  for (int i = 0; i < 2500; ++i) s.Frame();
  auto* level = dynamic_cast<DriveGame::DriveLevel*>(s.GetGame()->GetLevel());
  size_t items = 0;
  for (auto _ : state) {
    s.Frame();
    items = level ? level->levelItems.size() : 0;
  }
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_DriveFrameBusiest)->Unit(benchmark::kMicrosecond)->Iterations(2000);
#else
// A song played in the window, paced in real time, its music through the SDL output (SDL's
// silent "dummy" driver when the machine has no sound card), to its last note (at most the
// argument in seconds). Counters: the mean and largest
// distance between the track clock and the audio clock (ms), and the resynchronisations.
void BM_DriveAudioDriftInWindow(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  App::PlayOptions o;
  o.window = true;
  o.level = "Drive_sunset";
  o.autoplay = true;
  double seconds = static_cast<double>(state.range(0));
  for (auto _ : state) {
    App::PlaySession s(o);
    s.GetEngine().GetLog().SetSink([](LogLevel, const std::string&) {});
    if (!s.Start()) {
      state.SkipWithError(s.Error().c_str());
      return;
    }
    double sum = 0, worst = 0;
    int samples = 0, resyncs = 0;
    double lastStart = 0;
    while (s.Frame()) {
      auto* l = dynamic_cast<DriveGame::DriveLevel*>(s.GetGame() ? s.GetGame()->GetLevel() : nullptr);
      if (!l || !l->hasMusic || l->GetAudioTime() <= 0.5) continue;
      if (lastStart != 0 && l->gameStartTime != lastStart) ++resyncs;
      lastStart = l->gameStartTime;
      // The track clock before the output offset, against what the audio clock says.
      double drift = (l->currentTrackTime + l->audioUserOffset / 1000.0) - l->GetAudioTime();
      sum += std::fabs(drift);
      worst = std::max(worst, std::fabs(drift));
      ++samples;
      if (l->GetAudioTime() > seconds || l->HasEnded()) break;
    }
    state.counters["meanDriftMs"] = samples ? 1000 * sum / samples : 0;
    state.counters["maxDriftMs"] = 1000 * worst;
    state.counters["resyncs"] = resyncs;
    state.counters["frames"] = samples;
    state.counters["audioDevice"] = std::string(Audio(s.GetEngine()).Device().Name()) == "sdl" ? 1 : 0;
  }
}
BENCHMARK(BM_DriveAudioDriftInWindow)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);
#endif
}  // namespace
