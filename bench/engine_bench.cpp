// Engine costs that must grow with what changes, not with what exists: a frame of a scene of
// 2,000 objects where 200 components run (20 of them ask for the main camera, as positional
// sounds do), and whole headless autoplay runs from a fresh data folder: the slowest frame, the
// slowest level load, the template parses, the fsyncs, and the boot's work.
#include <benchmark/benchmark.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "app/Play.h"
#include "app/Registry.h"
#include "platform/engine/Engine.h"
#include "platform/storage/Files.h"
#include "platform/storage/SaveWriter.h"

namespace {
using namespace Platform;

struct Spinner : Component {
  bool asksForCamera = false;
  float angle = 0;
  void Update(float dt) override {
    angle += dt;
    GetGameObject()->localPosition.x = angle;
    if (asksForCamera) benchmark::DoNotOptimize(Camera::Main());
  }
};

void BM_FrameOf2000ObjectsWith200Running(benchmark::State& state) {
  EngineOptions o;
  o.contentDir = MINICARS_CONTENT_DIR;
  Engine engine(std::move(o));
  GameObject* cam = engine.CreateGameObject("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  engine.CreateGameObject("Other Camera")->AddComponent<Camera>()->depth = -1;
  int running = 0;
  for (int i = 0; i < 400; ++i) {  // 400 roots of 5 objects: 2,000 objects
    GameObject* root = engine.CreateGameObject("item");
    GameObject* parent = root;
    for (int k = 0; k < 4; ++k) parent = engine.CreateGameObject("part", parent);
    for (GameObject* x = parent; x; x = x->GetParent()) {
      auto* s = x->AddComponent<Spinner>();
      bool runs = (i % 2 == 0) && x == root;  // one running component in ten objects
      s->SetEnabled(runs);
      if (runs) s->asksForCamera = running++ % 10 == 0;
    }
  }
  engine.StepFrames(2);
  for (auto _ : state) engine.StepFrames(1);
  state.counters["objects"] = 2002;
  state.counters["running"] = running;
}
BENCHMARK(BM_FrameOf2000ObjectsWith200Running)->Unit(benchmark::kMicrosecond);

struct FreshFolder {
  std::string path;
  explicit FreshFolder(const std::string& name)
      : path((std::filesystem::temp_directory_path() / ("minicars-bench-" + name + "-" + std::to_string(::getpid())))
                 .string()) {
    std::filesystem::remove_all(path);
  }
  ~FreshFolder() { std::filesystem::remove_all(path); }
};

// Counts the flushes of every atomic write while it lives, and the writes of each file (by the
// name of the temporary file a write creates: "tracking.bin.tmp.<pid>.<n>").
struct CountedFsyncs {
  long count = 0;
  long commitsBefore = SaveWriter::Commits();
  std::map<std::string, long> writes;
  ScopedFileOps ops{[this] {
    FileOps f = FileOps::System();
    auto realSync = f.fsync;
    f.fsync = [this, realSync](int fd) {
      ++count;
      return realSync(fd);
    };
    auto realOpen = f.open;
    f.open = [this, realOpen](const char* path, int flags, int mode) {
      if (flags & O_CREAT) {
        std::string name = std::filesystem::path(path).filename().string();
        ++writes[name.substr(0, name.find(".tmp."))];
      }
      return realOpen(path, flags, mode);
    };
    return f;
  }()};
};
// Per file, its commits ("game.bin") and its pending copies ("game.bin.pending", no fsync).
void ReportFileWork(benchmark::State& state, long fsyncs, const std::map<std::string, long>& writes, long commits) {
  state.counters["fsyncs"] = static_cast<double>(fsyncs);
  state.counters["commits"] = static_cast<double>(commits);
  for (auto& [name, n] : writes) state.counters["writes:" + name] = static_cast<double>(n);
}

// The whole level sequence played by the bots, headless, from a fresh data folder.
void BM_AutoplayRun(benchmark::State& state) {
  double worstFrame = 0, worstLoad = 0, worstPlay = 0, worstLoading = 0;
  long slowPlay = 0;
  long fsyncs = 0, frames = 0, levels = 0, parses = 0, commits = 0;
  std::map<std::string, long> writes;
  const char* slowSetting = std::getenv("MINICARS_BENCH_SLOW");
  double slowMicros = slowSetting ? std::atof(slowSetting) : 0;
  if (slowSetting && slowMicros <= 1) slowMicros = 1000;
  for (auto _ : state) {
    FreshFolder data("run");
    CountedFsyncs counted;
    App::PlayOptions o;
    o.headless = true;
    o.autoplay = true;
    o.dataDir = data.path;
    App::PlaySession s(o);
    s.GetEngine().GetLog().SetSink([](LogLevel, const std::string&) {});
    if (!s.Start()) {
      state.SkipWithError(s.Error().c_str());
      return;
    }
    bool booted = false;
    worstFrame = worstLoad = worstPlay = worstLoading = 0;
    slowPlay = 0;
    for (;;) {
      size_t scenesBefore = s.GetEngine().Scenes().GetLoadedScenes().size();
      bool loadingBefore = s.GetGame() && s.GetGame()->IsLoading();
      size_t liveBefore = s.GetEngine().LiveComponentCount();
      size_t parsesBefore = s.GetEngine().GetResources().TemplateParses();
      bool more = s.Frame();
      double us = s.GetEngine().LastStepMicros();  // the bots' thinking is not the game's
      if (!booted) {
        booted = s.GetGame() && s.GetGame()->IsRunning();
      } else {
        worstFrame = std::max(worstFrame, us);
        // Which frames are slow, and where: MINICARS_BENCH_SLOW=1 lists those over 1 ms, a larger
        // number those over that many microseconds.
        if (slowMicros > 0 && us > slowMicros) {
          std::string names;
          for (Scene* sc : s.GetEngine().Scenes().GetLoadedScenes()) names += sc->name + " ";
          bool load = s.GetEngine().Scenes().GetLoadedScenes().size() != scenesBefore;
          bool loading = loadingBefore || s.GetGame()->IsLoading();
          std::fprintf(stderr, "slow frame %d: %.0f us%s, live %zu -> %zu, %zu template parses, scenes %s\n",
                       s.FramesRun(), us, load ? " (load)" : (loading ? " (loading)" : ""), liveBefore,
                       s.GetEngine().LiveComponentCount(),
                       s.GetEngine().GetResources().TemplateParses() - parsesBefore, names.c_str());
        }
        // The load frame builds the level's scene; the other frames of the change (the old
        // level's teardown, the request) run while the game shows its loading background.
        if (s.GetEngine().Scenes().GetLoadedScenes().size() != scenesBefore) {
          worstLoad = std::max(worstLoad, us);
        } else if (loadingBefore || s.GetGame()->IsLoading()) {
          worstLoading = std::max(worstLoading, us);
        } else {
          worstPlay = std::max(worstPlay, us);
          slowPlay += us > 167;
        }
      }
      if (!more) break;
    }
    s.GetEngine().FlushSaves();  // what the end of the session commits is part of the run
    fsyncs = counted.count;
    writes = counted.writes;
    commits = SaveWriter::Commits() - counted.commitsBefore;
    frames = s.FramesRun();
    levels = static_cast<long>(s.Results().size());
    parses = static_cast<long>(s.GetEngine().GetResources().TemplateParses());
  }
  ReportFileWork(state, fsyncs, writes, commits);
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["levels"] = static_cast<double>(levels);
  state.counters["template_parses"] = static_cast<double>(parses);
  state.counters["worst_frame_us"] = worstFrame;
  state.counters["worst_load_frame_us"] = worstLoad;
  state.counters["worst_loading_frame_us"] = worstLoading;
  state.counters["worst_other_frame_us"] = worstPlay;
  state.counters["other_frames_over_167us"] = static_cast<double>(slowPlay);
}
BENCHMARK(BM_AutoplayRun)->Unit(benchmark::kMillisecond)->Iterations(1);

// The boot with a fresh data folder: setting the session up and every frame's work until the
// first level runs (the splash's floor of real time passes on the fake clock, so it costs none).
void BM_BootFreshFolder(benchmark::State& state) {
  long fsyncs = 0, commits = 0;
  std::map<std::string, long> writes;
  for (auto _ : state) {
    state.PauseTiming();
    FreshFolder data("boot");
    CountedFsyncs counted;
    state.ResumeTiming();
    App::PlayOptions o;
    o.headless = true;
    o.autoplay = true;
    o.dataDir = data.path;
    App::PlaySession s(o);
    s.GetEngine().GetLog().SetSink([](LogLevel, const std::string&) {});
    if (!s.Start()) {
      state.SkipWithError(s.Error().c_str());
      return;
    }
    for (int i = 0; i < 2000 && !(s.GetGame() && s.GetGame()->IsRunning()); ++i) s.Frame();
    state.PauseTiming();
    s.GetEngine().FlushSaves();
    fsyncs = counted.count;
    writes = counted.writes;
    commits = SaveWriter::Commits() - counted.commitsBefore;
    state.ResumeTiming();
  }
  ReportFileWork(state, fsyncs, writes, commits);
}
BENCHMARK(BM_BootFreshFolder)->Unit(benchmark::kMillisecond)->Iterations(10);
}  // namespace
