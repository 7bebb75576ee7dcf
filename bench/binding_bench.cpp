// Template expansions per second for typical screen templates, and a language switch (every
// "s" string rewritten) with 500 bound labels. Run: build/bench/bench_binding
#include <benchmark/benchmark.h>

#include "app/Registry.h"
#include "binding/components/ContextBinders.h"
#include "binding/components/ContextServices.h"
#include "binding/context/ContextLeaves.h"
#include "platform/engine/Engine.h"
#include "platform/engine/HeadlessBackend.h"

namespace {
using namespace Binding;

// Must not drop below LABELS, because label i reads KEY_i and each label needs a string that gets
// rewritten.
constexpr int STRINGS = 600;
constexpr int LABELS = 500;

std::string Key(int i) {
  std::string k = "KEY_";
  k += std::to_string(i);
  return k;
}

// A root with level values, a player record and a language's worth of strings.
void FillTree(int language) {
  // Tearing the old tree down before Init keeps values of an earlier fill out of this one. Callers
  // take Context::Root only after this function returns.
  Context::Shutdown();
  Context::Init();
  ContextMap& root = *Context::Root;
  root.SetData("lvl_id", 42);
  root.SetData("lvl_name", "GetOut_42");
  root.SetData("player.cash", 1234567);
  root.SetData("player.name", "Player One");
  root.SetData("hud.progress", 0.375f);
  root.SetData("s.LEVEL_TITLE", "Level [/lvl_id]");
  // Holds the name of a key, not display text: in "[/s.[/s.PICK]]" the inner group gives
  // LEVEL_TITLE, so the outer one becomes "[/s.LEVEL_TITLE]".
  root.SetData("s.PICK", "LEVEL_TITLE");
  root.SetData("s.CASH_FMT", "{0} coins, {1} gems");
  for (int i = 0; i < STRINGS; ++i) root.SetData("s." + Key(i), (language ? "Texte " : "Text ") + std::to_string(i));
}

void Expand(benchmark::State& state, const char* templ) {
  FillTree(0);
  Context& root = *Context::Root;
  size_t bytes = 0;
  for (auto _ : state) {
    std::string s = root.Process(templ);
    // Summed over all passes and divided by the iteration count below, which gives the average
    // length of one expansion.
    bytes += s.size();
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["chars"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
  Context::Shutdown();
}

void BM_ExpandPlainGroup(benchmark::State& state) { Expand(state, "Level [lvl_id]"); }
void BM_ExpandNestedGroups(benchmark::State& state) { Expand(state, "[/s.[/s.PICK]] - [/s.LEVEL_TITLE]"); }
void BM_ExpandFormatCodes(benchmark::State& state) {
  Expand(state, "[cash@/player:,] [/hud.progress:%] [name@/player:U] [missing:E=none] [/s.CASH_FMT:/(3,4)]");
}
void BM_ExpandNoGroups(benchmark::State& state) { Expand(state, "Tap to continue"); }

// Rewrites every "s" string, alternating two languages, as a language load does.
void WriteLanguage(int language) {
  ContextMap& root = *Context::Root;
  const char* prefix = language ? "Texte " : "Text ";
  for (int i = 0; i < STRINGS; ++i) root.SetData("s." + Key(i), prefix + std::to_string(i));
}

void BM_LanguageSwitchLabels(benchmark::State& state) {
  App::RegisterAllComponents();
  Platform::EngineOptions o;
  o.contentDir = MINICARS_CONTENT_DIR;
  o.backend = std::make_unique<Platform::HeadlessBackend>();
  auto engine = std::make_unique<Platform::Engine>(std::move(o));
  InstallContextServices(*engine);
  // Has to run before any label exists: it replaces the whole tree, and binders attached to the
  // old one would be left behind.
  FillTree(0);
  Platform::GameObject* canvas = engine->CreateGameObject("Canvas");
  for (int i = 0; i < LABELS; ++i) {
    Platform::GameObject* label = engine->CreateGameObject("label", canvas);
    // The label stays inactive until sourceText is set, so the binder does not come alive with an
    // empty template.
    label->SetActive(false);
    label->AddComponent<Platform::Text>();
    auto* text = label->AddComponent<ContextText>();
    // One string per label: label 7 shows "[/s.KEY_7]". KEY_500 to KEY_599 have no label, so a
    // switch also includes 100 writes that no label is bound to.
    text->sourceText = "[/s." + Key(i) + "]";
    label->SetActive(true);
  }
  engine->StepFrames(1);  // binders start and attach
  int language = 0;
  for (auto _ : state) {
    // Flips between 0 and 1. Starting from the 0 that FillTree wrote, the first pass turns "Text
    // 7" into "Texte 7", and no pass writes back the text already there.
    language ^= 1;
    WriteLanguage(language);
  }
  // An item is one bound label, so a pass counts as 500 items although it writes 600 strings.
  state.SetItemsProcessed(state.iterations() * LABELS);
  state.counters["labels"] = LABELS;
  state.counters["strings"] = STRINGS;
  // The engine goes first, so that the bound components are destroyed while the tree still exists.
  engine.reset();
  Context::Shutdown();
}

// The same switch with plain observers instead of components (the tree's own cost).
struct Observer : ContextBindable {
  std::string templ;
  int draws = 0;
  std::string GetBindString() override { return templ; }
  // Expands the template afresh from the current root, and adds one to draws only when the result
  // is not empty.
  void UpdateBind() override {
    std::string s = Context::Root->Process(templ);
    draws += static_cast<int>(s.size() > 0);
  }
};

void BM_LanguageSwitchObservers(benchmark::State& state) {
  FillTree(0);
  std::vector<std::unique_ptr<Observer>> observers;
  for (int i = 0; i < LABELS; ++i) {
    auto ob = std::make_unique<Observer>();
    ob->templ = "[/s." + Key(i) + "]";
    // Comes after templ is set, because GetBindString returns templ as the text to bind.
    ob->RecreateBinds();
    observers.push_back(std::move(ob));
  }
  int language = 0;
  for (auto _ : state) {
    language ^= 1;
    WriteLanguage(language);
  }
  state.SetItemsProcessed(state.iterations() * LABELS);
  // Destroys the observers while the tree they are bound to is still up.
  observers.clear();
  Context::Shutdown();
}
}  // namespace

BENCHMARK(BM_ExpandNoGroups);
BENCHMARK(BM_ExpandPlainGroup);
BENCHMARK(BM_ExpandNestedGroups);
BENCHMARK(BM_ExpandFormatCodes);
BENCHMARK(BM_LanguageSwitchLabels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LanguageSwitchObservers)->Unit(benchmark::kMicrosecond);
