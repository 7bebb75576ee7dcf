#include "app/LevelsTool.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "app/Play.h"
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

// One level played headless by its bot, as `minicars play --headless --level NAME --autoplay`.
struct Playtest {
  std::string result;  // "win", "lose", "unfinished" (no result within the frame limit), "no bot", "error"
  int frames = 0;
  std::string error;
  bool scored = false;  // a rhythm level: its rank and accuracy
  std::string rank = "";
  double accuracy = 0;
};

Playtest PlayOneLevel(const std::string& contentDir, const std::string& level, uint64_t seed, int maxFrames) {
  PlayOptions o;
  o.headless = true;
  o.autoplay = true;
  o.contentDir = contentDir;
  o.level = level;
  o.seed = seed;
  o.frames = maxFrames;
  PlaySession session(o);
  if (!session.Start()) return {"error", 0, session.Error()};
  bool botSeen = false, wasRunning = false;
  while (session.Frame()) {
    // The bot takes over in the first frame that starts with the level running.
    botSeen = botSeen || session.HasBot();
    if (wasRunning && !botSeen) return {"no bot", session.FramesRun(), ""};
    Game* game = session.GetGame();
    wasRunning = game && game->IsRunning();
  }
  if (!session.Error().empty()) return {"error", session.FramesRun(), session.Error()};
  if (session.Results().empty()) return {"unfinished", session.FramesRun(), ""};
  const LevelResultInfo& r = session.Results().back();
  return {r.won ? "win" : "lose", r.frames, "", r.scored, r.rank, r.accuracy};
}

int Check(Args& a, std::ostream& out, std::ostream& err) {
  bool json = a.Flag("--json");
  bool playtest = a.Flag("--playtest");
  std::vector<std::string> only;  // --levels A,B: check just these
  if (auto v = a.Value("--levels")) {
    std::string names = *v;
    for (char& ch : names)
      if (ch == ',') ch = ' ';
    Base::Tokenize(names, only);
  }
  uint64_t seed = 1;
  int maxFrames = 36000;  // ten minutes of game time
  try {
    if (auto v = a.Value("--seed")) seed = std::stoull(*v);
    if (auto v = a.Value("--max-frames")) maxFrames = std::stoi(*v);
  } catch (const std::exception&) {
    err << "minicars levels check: --seed and --max-frames take a number\n";
    return 2;
  }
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
  int played = 0, lost = 0;
  auto report = [&](const std::string& name, const std::string& scene, const LevelCheck::Result& c,
                    const Playtest* p = nullptr) {
    if (!c.ok) ++broken;
    if (json) {
      Json j{{"level", name}, {"scene", scene}, {"ok", c.ok}};
      if (c.ok) j["moves"] = c.moves;
      else j["error"] = c.error;
      if (c.details.is_object()) j.update(c.details);
      if (p) {
        j["playtest"] = p->result;
        j["frames"] = p->frames;
        if (!p->error.empty()) j["playtestError"] = p->error;
        if (p->scored) {
          j["rank"] = p->rank;
          j["accuracy"] = std::round(p->accuracy * 10000) / 10000;
        }
      }
      out << j.dump() << "\n";
    } else if (c.ok) {
      out << name << ": ok";
      if (c.moves >= 0) out << ", " << c.moves << " moves";
      if (c.details.is_object())
        for (auto& [key, value] : c.details.items()) out << ", " << key << " " << value.dump();
      if (p) out << ", playtest: " << p->result << (p->frames ? " after " + std::to_string(p->frames) + " frames" : "");
      if (p && p->scored) out << ", rank " << p->rank << ", accuracy " << std::lround(p->accuracy * 100) << " %";
      if (p && !p->error.empty()) out << " (" << p->error << ")";
      out << "\n";
    } else {
      out << name << ": BROKEN: " << c.error << "\n";
    }
    out.flush();
  };
  for (auto& item : collection->items) {
    const LevelCheck::Game* game = LevelCheck::GameForScene(item.scene);
    if (!game || !game->check) continue;  // a mini-game without a checker
    if (!only.empty() && std::find(only.begin(), only.end(), item.name) == only.end()) continue;
    ++checked;
    LevelCheck::Result c = item.data ? game->check(resources, item.data.asset->text)
                                     : LevelCheck::Result{false, -1, "the level has no data text", {}};
    std::optional<Playtest> p;
    if (playtest && c.ok) {
      // The bot plays the level through pointer input; a level it cannot win is reported.
      p = PlayOneLevel(contentDir, item.name, seed, maxFrames);
      if (p->result != "no bot") {
        ++played;
        if (p->result != "win") ++lost;
      }
    }
    report(item.name, item.scene, c, p ? &*p : nullptr);
  }
  // Every name of the shipped order must be a level of the collection.
  if (auto order = only.empty() ? resources.LoadText("LevelList") : nullptr) {
    std::vector<std::string> names;
    Base::Tokenize(order->text, names);
    for (auto& n : names)
      if (!collection->GetItem(n))
        report(n, "", {false, -1, order->file + ": \"" + n + "\" is not in the level collection", {}});
  }
  if (!json) {
    out << checked << " levels checked, " << broken << " broken";
    if (playtest) out << "; " << played << " played by their bots, " << played - lost << " won, " << lost << " not won";
    out << "\n";
  }
  return broken || lost ? 1 : 0;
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
    out << "usage: minicars levels check [--json] [--levels A,B] [--playtest [--seed N] [--max-frames N]] | solve --game " << GameNames() << " FILE [--json] | generate --game "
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
