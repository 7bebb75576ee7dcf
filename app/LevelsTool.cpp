#include "app/LevelsTool.h"

#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "app/Registry.h"
#include "core/application/LevelCollection.h"
#include "core/leveldata/LevelData.h"
#include "core/levelcheck/LevelCheck.h"
#include "platform/storage/Files.h"

namespace App {

namespace {
using Json = nlohmann::json;

std::string GameNames() {
  std::string names;
  for (auto& [name, game] : LevelCheck::Games()) names += (names.empty() ? "" : "|") + name;
  return names;
}

int Check(Args& a, std::ostream& out, std::ostream& err) {
  bool json = a.Flag("--json");
  std::string contentDir = a.Value("--content-dir").value_or(DefaultContentDir());
  Platform::Resources resources(contentDir);
  std::shared_ptr<LevelCollection> collection;
  try {
    collection = LoadLevelCollection(resources, "LevelCollection");
  } catch (const std::exception& e) {
    err << "minicars levels check: " << e.what() << "\n";
    return 2;
  }
  if (!collection) {
    err << "minicars levels check: no level collection at " << resources.FilePath("LevelCollection.json") << "\n";
    return 2;
  }
  int broken = 0, checked = 0;
  auto report = [&](const std::string& name, const std::string& scene, const LevelCheck::Result& c) {
    if (!c.ok) ++broken;
    if (json) {
      Json j{{"level", name}, {"scene", scene}, {"ok", c.ok}};
      if (c.ok) j["moves"] = c.moves;
      else j["error"] = c.error;
      if (c.details.is_object()) j.update(c.details);
      out << j.dump() << "\n";
    } else if (c.ok) {
      out << name << ": ok";
      if (c.moves >= 0) out << ", " << c.moves << " moves";
      if (c.details.is_object())
        for (auto& [key, value] : c.details.items()) out << ", " << key << " " << value.dump();
      out << "\n";
    } else {
      out << name << ": BROKEN: " << c.error << "\n";
    }
  };
  for (auto& item : collection->items) {
    const LevelCheck::Game* game = LevelCheck::GameForScene(item.scene);
    if (!game || !game->check) continue;  // a mini-game without a checker
    ++checked;
    report(item.name, item.scene,
           item.data ? game->check(resources, item.data.asset->text)
                     : LevelCheck::Result{false, -1, "the level has no data text", {}});
  }
  // Every name of the shipped order must be a level of the collection.
  if (auto order = resources.LoadText("LevelList")) {
    std::vector<std::string> names;
    Base::Tokenize(order->text, names);
    for (auto& n : names)
      if (!collection->GetItem(n))
        report(n, "", {false, -1, order->file + ": \"" + n + "\" is not in the level collection", {}});
  }
  if (!json) out << checked << " levels checked, " << broken << " broken\n";
  return broken ? 1 : 0;
}

// The registered game that --game names and that has the given command, or null (usage printed).
const LevelCheck::Game* GameOf(Args& a, const char* command, bool has(const LevelCheck::Game&), std::ostream& err) {
  auto name = a.Value("--game");
  auto it = name ? LevelCheck::Games().find(*name) : LevelCheck::Games().end();
  if (it == LevelCheck::Games().end() || !has(it->second)) {
    std::string names;
    for (auto& [n, g] : LevelCheck::Games())
      if (has(g)) names += (names.empty() ? "" : "|") + n;
    err << "usage: minicars levels " << command << " --game " << names
        << (std::string(command) == "solve" ? " FILE [--json]\n" : " [options]\n");
    return nullptr;
  }
  return &it->second;
}

int Solve(Args& a, std::ostream& out, std::ostream& err) {
  bool json = a.Flag("--json");
  auto* game = GameOf(a, "solve", [](const LevelCheck::Game& g) { return bool(g.solve); }, err);
  auto rest = a.Rest();
  if (!game) return 2;
  if (rest.size() != 1) {
    err << "usage: minicars levels solve --game NAME FILE [--json]\n";
    return 2;
  }
  auto text = Platform::ReadFile(rest[0]);
  if (!text) {
    err << "minicars levels solve: cannot read " << rest[0] << "\n";
    return 2;
  }
  return game->solve(rest[0], *text, json, out, err);
}
}  // namespace

int RunLevels(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  RegisterAllComponents();  // the mini-games register their level tools with their components
  if (args.empty() || args[0] == "--help") {
    out << "usage: minicars levels check [--json] | solve --game " << GameNames() << " FILE [--json] | generate --game "
        << GameNames() << " ...\n";
    return args.empty() ? 2 : 0;
  }
  Args a({args.begin() + 1, args.end()});
  if (args[0] == "check") return Check(a, out, err);
  if (args[0] == "solve") return Solve(a, out, err);
  if (args[0] == "generate") {
    auto* game = GameOf(a, "generate", [](const LevelCheck::Game& g) { return bool(g.generate); }, err);
    if (!game) return 2;
    return game->generate(a.Rest(), out, err);
  }
  err << "minicars levels: unknown command " << args[0] << "\n";
  return 2;
}

}  // namespace App
