#pragma once
// The level benchmarks' template: a headless session on one shipped level, and the timing of
// loading a level (scene load, reading its data text, spawning its pieces) after checking that
// the level loaded is the one the benchmark names.
//
//   void BM_GetOutLoad7x7(benchmark::State& state) {
//     Bench::LevelLoad<GetOut::Level>(state, "GetOut_43", "a 7x7 board",
//                                     [](const GetOut::Level& l) { return l.width == 7 && l.height == 7; });
//   }
//   BENCHMARK(BM_GetOutLoad7x7)->Unit(benchmark::kMillisecond);
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Play.h"

namespace Bench {

// The calling thread's CPU time in microseconds: a frame the machine preempted (a shared CI
// runner) does not count as slow.
inline double ThreadMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// The CPU time of one call of `frame`, microseconds.
template <class F>
double Timed(F&& frame) {
  double start = ThreadMicros();
  frame();
  return ThreadMicros() - start;
}

// Frame times, reported as the counters "frames", "median_us", "p99_us" and "worst_us".
struct FrameTimes {
  std::vector<double> micros;
  void Add(double us) { micros.push_back(us); }
  // Times one frame and keeps it.
  template <class F>
  void Time(F&& frame) {
    Add(Timed(frame));
  }
  void Report(benchmark::State& state) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) { return micros[std::min(micros.size() - 1, static_cast<size_t>(q * micros.size()))]; };
    state.counters["frames"] = static_cast<double>(micros.size());
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["worst_us"] = micros.back();
  }
};

// A headless session over the shipped content with `level` loaded and running; null when it
// does not load. With autoplay the game's bot plays it.
inline std::unique_ptr<App::PlaySession> StartLevel(const std::string& level, bool autoplay = false,
                                                    uint64_t seed = 1) {
  App::PlayOptions o;
  o.headless = true;
  o.level = level;
  o.autoplay = autoplay;
  o.seed = seed;
  auto s = std::make_unique<App::PlaySession>(o);
  s->GetEngine().GetLog().SetSink([](Platform::LogLevel, const std::string&) {});
  if (!s->Start()) return nullptr;
  for (int i = 0; i < 30 && !(s->GetGame() && s->GetGame()->IsRunning()); ++i) s->Frame();
  if (!s->GetGame() || !s->GetGame()->IsRunning()) return nullptr;
  return s;
}

// The running level of a session as its game's type, or null.
template <class TLevel>
TLevel* LevelOf(App::PlaySession* s) {
  return s && s->GetGame() ? dynamic_cast<TLevel*>(s->GetGame()->GetLevel()) : nullptr;
}

// Times loading `level` in a fresh session each iteration. First it loads the level once and
// fails the benchmark unless it is a running TLevel for which `claim` holds (`what` says what
// the claim is, for the failure message).
template <class TLevel>
void LevelLoad(benchmark::State& state, const std::string& level, const std::string& what,
               const std::function<bool(const TLevel&)>& claim) {
  {
    auto s = StartLevel(level);
    TLevel* l = LevelOf<TLevel>(s.get());
    if (!l || !claim(*l)) {
      state.SkipWithError((level + " does not load as " + what).c_str());
      return;
    }
  }
  for (auto _ : state) {
    auto s = StartLevel(level);
    benchmark::DoNotOptimize(s.get());
  }
}

}  // namespace Bench
