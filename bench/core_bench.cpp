// Frame cost of the main loop with many live level items, tokenising a data text, and saving
// and loading a save file with many finished levels. Run: build/bench/bench_core
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/Registry.h"
#include "core/application/GameApplication.h"
#include "core/level/Level.h"
#include "platform/storage/Files.h"

namespace {
// Declared ahead because the two classes name each other in their base classes' template
// arguments.
class BLevel;
class BItem : public Base::LevelItemGeneric<BLevel, BItem> {
 public:
  float angle = 0;
  // Deliberately tiny work, one addition and one position write, so that the frame time is mostly
  // the loop's own. The moving x gives each item a changed position every frame.
  void UpdateLevel(float dt) override {
    angle += dt;
    GetGameObject()->localPosition.x += dt;
  }
};
class BLevel : public Base::LevelGeneric<BLevel, BItem> {};

// Registers the components before the engine is built, and passes dataDir on as given, empty by
// default.
struct Engine {
  explicit Engine(const std::string& dataDir = "") {
    App::RegisterAllComponents();
    Platform::EngineOptions o;
    o.contentDir = MINICARS_CONTENT_DIR;
    o.dataDir = dataDir;
    engine = std::make_unique<Platform::Engine>(std::move(o));
  }
  std::unique_ptr<Platform::Engine> engine;
};

// A driver that calls the level's hooks each frame, as the session controller does.
struct Driver : Platform::Component {
  // Must be set before the first frame, since Update uses it without a check.
  BLevel* level = nullptr;
  void Update(float dt) override { level->UpdateLevel(dt); }
};

void BM_FrameWith1000LevelItems(benchmark::State& state) {
  Engine e;
  auto* level = e.engine->CreateGameObject("level")->AddComponent<BLevel>();
  // Set before BeginLevel, as the items are handed over one by one through AddItem below.
  level->autoAddLevelItems = false;
  level->BeginLevel(false);
  for (int i = 0; i < 1000; ++i) {
    Platform::GameObject* o = e.engine->CreateGameObject("item");
    // Each item is a parent with a rendered child, so 1000 items make 2000 objects besides the
    // level and the driver.
    Platform::GameObject* body = e.engine->CreateGameObject("body", o);
    body->AddComponent<Platform::MeshRenderer>();
    level->AddItem(o->AddComponent<BItem>());
  }
  e.engine->CreateGameObject("driver")->AddComponent<Driver>()->level = level;
  for (auto _ : state) e.engine->StepFrames(1);
  state.counters["items"] = 1000;
}
BENCHMARK(BM_FrameWith1000LevelItems)->Unit(benchmark::kMicrosecond);

void BM_Tokenise10kB(benchmark::State& state) {
  std::string text;
  // Each line is 12 bytes and mixes spaces, a tab and a CRLF: n = 8 gives "1 3", a tab, then "1
  // Car2". The loop stops after 854 lines, at 10248 bytes.
  for (int n = 0; text.size() < 10240; ++n) text += std::to_string(n % 7) + " " + std::to_string(n % 5) + "\t1 Car2\r\n";
  std::vector<std::string> tokens;
  for (auto _ : state) {
    // Clearing keeps the vector's capacity, so later passes do not pay for growing it again.
    tokens.clear();
    Base::Tokenize(text, tokens);
    benchmark::DoNotOptimize(tokens.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Tokenise10kB);

struct SaveFixture {
  std::string dir = (std::filesystem::temp_directory_path() / "minicars-bench").string();
  SaveFixture() { Platform::MakeFolders(dir); }
  ~SaveFixture() { std::filesystem::remove_all(dir); }
};

void BM_SaveAndLoad1000Levels(benchmark::State& state) {
  // Declared before the engine and so destroyed after it: the folder is removed only once the
  // engine has shut down.
  SaveFixture dir;
  Engine e(dir.dir);
  auto& app = GameApplication::Instance();
  for (int i = 0; i < 1000; ++i) app.savedLevelHashes.insert(LevelHash::Of("Level_" + std::to_string(i)));
  for (auto _ : state) {
    app.SaveData();
    app.LoadData();
  }
  // Read after the last LoadData, so it shows how many hashes the set holds after the round trip.
  state.counters["levels"] = static_cast<double>(app.savedLevelHashes.size());
}
BENCHMARK(BM_SaveAndLoad1000Levels)->Unit(benchmark::kMicrosecond);

void BM_EncodeDecode1000Levels(benchmark::State& state) {
  SaveContents c;
  for (int i = 0; i < 1000; ++i) c.levels.insert(LevelHash::Of("Level_" + std::to_string(i)));
  for (auto _ : state) {
    // A new target each pass, so decoding starts from an empty set. Encoding feeds decoding
    // directly, with no save or load call in between.
    SaveContents back;
    DecodeSave(EncodeSave(c), back);
    benchmark::DoNotOptimize(back.levels.size());
  }
}
BENCHMARK(BM_EncodeDecode1000Levels)->Unit(benchmark::kMicrosecond);
}  // namespace
