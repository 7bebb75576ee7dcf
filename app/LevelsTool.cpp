/*
 * Implements the `levels` subcommands: dispatches to checking, solving or generating through the
 * tools that each mini-game registers. A check runs in passes over the level collection: the
 * checkers first, then the optional playtests with one report line per level, then totals per
 * kind, the rise in difficulty within each game and the rules of the shipped order. Playtests run
 * in this process or in child copies of the program, whose JSON lines are read back, so the JSON
 * written by the report and the JSON parsed from a child must keep the same keys. Component
 * registration has to come before any look at the games.
 */
#include "app/LevelsTool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Options.h"
#include "app/Play.h"
#include "app/Registry.h"
#include "core/application/LevelCollection.h"
#include "core/leveldata/LevelData.h"
#include "core/levelcheck/LevelCheck.h"
#include "core/levelcheck/Sequence.h"
#include "platform/storage/Files.h"

// Handed to posix_spawn, so a playtest child runs with the same environment as its parent.
extern char** environ;

namespace App {

namespace {
using Json = nlohmann::json;

// Joins the registered names with "|" for the usage text; the result is empty until the components
// are registered.
std::string GameNames() {
  std::string names;
  for (auto& [name, game] : LevelCheck::Games()) names += (names.empty() ? "" : "|") + name;
  return names;
}

// One level played headless by its bot, as `minicars play --headless --level NAME --autoplay`.
struct Playtest {
  std::string result;  // "win", "lose", "unfinished" (no result within the frame limit), "no bot", "error"
  // For a win or a loss this is the count in the level's own result; for the other outcomes it is
  // the frames the session ran, or 0 if it never started.
  int frames = 0;
  std::string error;
  bool scored = false;  // a rhythm level: its rank and accuracy
  std::string rank = "";
  double accuracy = 0;
  double seconds = 0;  // of game time until the result
};

// Naming a level makes the session a single-level one: it ends by itself at the first result, and
// with no data folder given it leaves the player's save alone. Otherwise it stops at the frame
// limit or on an error.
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
  // Frame picks the bot before it runs the engine, so a level that starts running during frame 40
  // gets its bot at the start of frame 41. That is why the test below looks at the state left by
  // the previous frame; testing the current one would report "no bot" a frame too early.
  while (session.Frame()) {
    // The bot takes over in the first frame that starts with the level running.
    botSeen = botSeen || session.HasBot();
    if (wasRunning && !botSeen) return {"no bot", session.FramesRun(), ""};
    Game* game = session.GetGame();
    wasRunning = game && game->IsRunning();
  }
  // The error is looked at before the results, because a session can hold a result and still have
  // ended on an error.
  if (!session.Error().empty()) return {"error", session.FramesRun(), session.Error()};
  if (session.Results().empty()) return {"unfinished", session.FramesRun(), ""};
  const LevelResultInfo& r = session.Results().back();
  // Filled by position, so the values must follow the order of Playtest's fields.
  return {r.won ? "win" : "lose", r.frames, "", r.scored, r.rank, r.accuracy, r.seconds};
}

// Plays the levels in child processes of this program, at most `jobs` at a time, so a long
// playtest uses every core; each child is `levels check --playtest --json --levels NAME`.
std::map<std::string, Playtest> PlayInProcesses(const std::vector<std::string>& levels, const std::string& contentDir,
                                                uint64_t seed, int maxFrames, int jobs) {
  // Keyed by level name. A level may be left without an entry if waiting for the children fails;
  // Check then plays it in its own process.
  std::map<std::string, Playtest> results;
  struct Child {
    pid_t pid;
    std::string level, outFile;
  };
  std::vector<Child> running;
  // Turns an ended child's output file into a Playtest, then deletes the file and frees the
  // child's slot. It starts from "error", which stays if the child wrote no line for its level.
  auto finish = [&](pid_t pid, int status) {
    auto it = std::find_if(running.begin(), running.end(), [pid](const Child& c) { return c.pid == pid; });
    if (it == running.end()) return;
    Playtest p{"error", 0, ""};
    auto text = Platform::ReadFile(it->outFile);
    std::istringstream lines(text.value_or(""));
    for (std::string line; std::getline(lines, line);) {
      // With exceptions turned off, a line cut short parses to a value that is not an object and
      // is skipped. The child's per-kind totals line is skipped too, as it has no "level".
      Json j = Json::parse(line, nullptr, false);
      if (!j.is_object() || j.value("level", "") != it->level || !j.contains("playtest")) continue;
      p.result = j.value("playtest", "error");
      p.frames = j.value("frames", 0);
      p.error = j.value("playtestError", "");
      // The report writes "rank" for scored levels only, so its presence stands for the flag.
      p.scored = j.contains("rank");
      p.rank = j.value("rank", "");
      p.accuracy = j.value("accuracy", 0.0);
      p.seconds = j.value("playSeconds", 0.0);
    }
    // The exit status explains only a missing answer: a child also exits with 1 when its bot
    // merely fails to win, and that result has been read above.
    if (p.result == "error" && p.error.empty())
      p.error = "the playtest process " +
                (WIFSIGNALED(status) ? "was killed by signal " + std::to_string(WTERMSIG(status))
                                     : "exited with " + std::to_string(WEXITSTATUS(status))) +
                "; minicars play --headless --autoplay --level " + it->level + " shows why";
    results[it->level] = p;
    Platform::DeleteFile(it->outFile);
    // Comes last, since erasing invalidates the iterator whose level and file name are used above.
    running.erase(it);
  };
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // Starts children while levels remain and a slot is free, otherwise waits for one to end. With 5
  // levels and 2 jobs, two start at once and each of the other three starts as a slot frees up.
  for (size_t next = 0; next < levels.size() || !running.empty();) {
    if (next < levels.size() && static_cast<int>(running.size()) < jobs) {
      // Advances before anything can fail, so a level that cannot be started gets its error entry
      // and is not tried again.
      const std::string& level = levels[next++];
      // A writable array, because mkstemp replaces the X's in place; afterwards it holds the path
      // of this child's own output file.
      char name[] = "/tmp/minicars-playtest-XXXXXX";
      int fd = ::mkstemp(name);
      if (fd < 0) {
        results[level] = {"error", 0, "cannot make a temporary file for the playtest"};
        continue;
      }
      // Leaves out --jobs, so the child falls back to one job and plays the level itself instead
      // of starting more processes. Seed, frame limit and content folder are passed on so that it
      // plays under the same conditions.
      std::vector<std::string> args{self, "levels", "check", "--playtest", "--json", "--levels", level,
                                    "--seed", std::to_string(seed), "--max-frames", std::to_string(maxFrames),
                                    "--content-dir", contentDir};
      // Holds pointers into the strings of `args`, which must stay alive and unchanged until the
      // spawn call returns; the list ends with a null pointer.
      std::vector<char*> argv;
      for (auto& x : args) argv.push_back(x.data());
      argv.push_back(nullptr);
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      // The child's standard output goes to the file and its error output is dropped, which is why
      // a failure message names a command to run by hand.
      posix_spawn_file_actions_adddup2(&actions, fd, 1);
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
      pid_t pid = -1;
      int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
      posix_spawn_file_actions_destroy(&actions);
      ::close(fd);
      // posix_spawn returns the error number itself, with 0 for success.
      if (rc != 0) {
        results[level] = {"error", 0, "cannot start the playtest process"};
        Platform::DeleteFile(name);
        continue;
      }
      running.push_back({pid, level, name});
      continue;
    }
    int status = 0;
    // Takes whichever child ends first, so one long level does not hold up the other slots.
    pid_t pid = ::waitpid(-1, &status, 0);
    if (pid < 0) break;
    finish(pid, status);
  }
  return results;
}

// Returns 0 when nothing is broken and no played level was lost, 1 when something is, and 2 when
// the check could not run.
int Check(Args& a, std::ostream& out, std::ostream& err) {
  bool json = a.Flag("--json");
  bool playtest = a.Flag("--playtest");
  std::vector<std::string> only;  // --levels A,B: check just these
  if (auto v = a.Value("--levels")) {
    std::string names = *v;
    // "A,B" becomes "A B" before it is split into names.
    for (char& ch : names)
      if (ch == ',') ch = ' ';
    Base::Tokenize(names, only);
  }
  uint64_t seed = 1;
  int maxFrames = 36000;  // ten minutes of game time
  int jobs = 1;           // levels played at once, each in a process of its own
  // The conversions throw both for text that is no number and for one out of range. A job count
  // below 1 is raised to 1.
  try {
    if (auto v = a.Value("--seed")) seed = std::stoull(*v);
    if (auto v = a.Value("--max-frames")) maxFrames = std::stoi(*v);
    if (auto v = a.Value("--jobs")) jobs = std::max(1, std::stoi(*v));
  } catch (const std::exception&) {
    err << "minicars levels check: --seed, --max-frames and --jobs take a number\n";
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
  // `broken` also counts order problems and unknown names in the shipped order, so it can exceed
  // `checked`.
  int broken = 0, checked = 0;
  // `lost` covers every played outcome but a win, so "unfinished" and "error" are in it; "no bot"
  // counts in neither.
  int played = 0, lost = 0;
  // Writes the line for one level and counts it if broken. `p` is null for a level that was not
  // played.
  auto report = [&](const std::string& name, const std::string& scene, const LevelCheck::Result& c,
                    const Playtest* p = nullptr) {
    if (!c.ok) ++broken;
    const LevelCheck::Game* game = LevelCheck::GameForScene(scene);
    // The measure is shown only if the game grades by one and the checker filled it in; NaN marks
    // a level without one.
    const bool graded = c.ok && game && !game->grading.measure.empty() && !std::isnan(c.measure);
    if (json) {
      Json j{{"level", name}, {"scene", scene}, {"ok", c.ok}};
      if (c.ok) j["moves"] = c.moves;
      else j["error"] = c.error;
      if (graded) j["measure"] = c.measure;
      // Overwrites keys of the same name, so the playtest's keys are added afterwards and win over
      // a checker's detail.
      if (c.details.is_object()) j.update(c.details);
      if (p) {
        j["playtest"] = p->result;
        j["frames"] = p->frames;
        // Kept to thousandths: 12.34567 is written as 12.346. Totals built from child processes
        // add up these rounded values.
        j["playSeconds"] = std::round(p->seconds * 1000) / 1000;
        if (!p->error.empty()) j["playtestError"] = p->error;
        if (p->scored) {
          j["rank"] = p->rank;
          j["accuracy"] = std::round(p->accuracy * 10000) / 10000;
        }
      }
      out << j.dump() << "\n";
    } else if (c.ok) {
      out << name << ": ok";
      // A negative count means the checker gave none; the text leaves it out, while JSON carries
      // the number as it is.
      if (c.moves >= 0) out << ", " << c.moves << " moves";
      if (graded) out << ", " << game->grading.measure << " " << c.measure;
      if (c.details.is_object())
        for (auto& [key, value] : c.details.items()) out << ", " << key << " " << value.dump();
      if (p) out << ", playtest: " << p->result << (p->frames ? " after " + std::to_string(p->frames) + " frames" : "");
      if (p && p->scored) out << ", rank " << p->rank << ", accuracy " << std::lround(p->accuracy * 100) << " %";
      if (p && !p->error.empty()) out << " (" << p->error << ")";
      out << "\n";
    } else {
      out << name << ": BROKEN: " << c.error << "\n";
    }
    // Shows each level at once during a long playtest, and puts a child's line in its file before
    // the child goes on.
    out.flush();
  };
  struct Checked {
    std::string name, scene;
    LevelCheck::Result result;
  };
  // Kept in collection order for the later passes, which need the scenes and measures again.
  std::vector<Checked> levels;
  std::vector<std::string> toPlay;
  for (auto& item : collection->items) {
    const LevelCheck::Game* game = LevelCheck::GameForScene(item.scene);
    if (!game || !game->check) continue;  // a mini-game without a checker
    if (!only.empty() && std::find(only.begin(), only.end(), item.name) == only.end()) continue;
    ++checked;
    // Stands as the result when the item carries no data, so such a level is reported as broken
    // instead of being skipped.
    LevelCheck::Result result{false, -1, "the level has no data text", {}};
    if (item.data) result = game->check(resources, item.data.path, item.data.asset->text);
    levels.push_back({item.name, item.scene, result});
    if (playtest && levels.back().result.ok) toPlay.push_back(item.name);
  }
  // The bots play the levels through pointer input; a level a bot cannot win is reported.
  std::map<std::string, Playtest> plays;
  // Child processes only from the minicars program itself (a test binary plays in-process).
  std::error_code ec;
  // If the link cannot be read the path is empty, the name does not match and the levels are
  // played in this process.
  bool isMinicars = std::filesystem::read_symlink("/proc/self/exe", ec).filename() == "minicars";
  if (jobs > 1 && toPlay.size() > 1 && isMinicars) plays = PlayInProcesses(toPlay, contentDir, seed, maxFrames, jobs);
  struct Tally {
    int played = 0, won = 0;
    long frames = 0;
    double seconds = 0;
  };
  std::map<std::string, Tally> byKind;  // the playtest per kind of level
  for (auto& c : levels) {
    std::optional<Playtest> p;
    if (std::find(toPlay.begin(), toPlay.end(), c.name) != toPlay.end()) {
      // Levels already played by child processes are looked up; any other is played here, just
      // before its line is printed.
      p = plays.count(c.name) ? plays[c.name] : PlayOneLevel(contentDir, c.name, seed, maxFrames);
      if (p->result != "no bot") {
        ++played;
        if (p->result != "win") ++lost;
        Tally& t = byKind[LevelCheck::GameNameForScene(c.scene)];
        ++t.played;
        t.won += p->result == "win";
        t.frames += p->frames;
        t.seconds += p->seconds;
      }
    }
    report(c.name, c.scene, c.result, p ? &*p : nullptr);
  }
  for (const auto& [kind, t] : byKind) {
    if (json) {
      out << Json{{"kind", kind}, {"played", t.played}, {"won", t.won}, {"frames", t.frames},
                  {"playSeconds", std::round(t.seconds * 10) / 10}}
                 .dump()
          << "\n";
    } else {
      // A stream of its own, so that fixed notation and the single decimal do not stick to `out`.
      std::ostringstream line;
      line.setf(std::ios::fixed);
      line.precision(1);
      line << kind << ": " << t.won << " of " << t.played << " won, " << t.frames << " frames, " << t.seconds
           << " s of play\n";
      out << line.str();
    }
  }
  // Each game's levels rise in the measure it grades by, in play order (the whole set only).
  for (auto& [gameName, game] : LevelCheck::Games()) {
    // With --levels the set has gaps, so neither this order nor the shipped one below is judged.
    if (game.grading.measure.empty() || !only.empty()) continue;
    std::vector<LevelCheck::Graded> graded;
    // Compares registry entries and not scene names, so scenes that share a game are graded as one
    // set. A broken level keeps its place, with NaN for its measure.
    for (auto& c : levels)
      if (LevelCheck::GameForScene(c.scene) == &game) graded.push_back({c.name, c.result.ok ? c.result.measure : NAN});
    std::string problems = LevelCheck::OrderProblems(graded, game.grading);
    if (problems.empty()) continue;
    // Counts once per game, however many problems the text lists.
    ++broken;
    std::string what = "the levels do not rise in " + game.grading.measure + ":\n" + problems;
    if (json) out << Json{{"game", gameName}, {"ok", false}, {"error", what}}.dump() << "\n";
    else out << gameName << ": BROKEN: " << what;
  }
  // Every name of the shipped order must be a level of the collection, and the order keeps the
  // sequence's rules over every kind that has levels there.
  if (auto order = only.empty() ? resources.LoadText("LevelList") : nullptr) {
    std::vector<std::string> names;
    Base::Tokenize(order->text, names);
    std::map<std::string, int> rankOf;  // each level's place in its kind's set
    std::map<std::string, int> setSize;
    std::vector<std::string> kinds;
    for (auto& item : collection->items) {
      const std::string kind = LevelCheck::GameNameForScene(item.scene);
      const LevelCheck::Game* game = LevelCheck::GameForScene(item.scene);
      // The kind is tested first, as a scene without a registered game has no entry to ask about
      // bonus. Bonus levels get no rank and do not make their kind one the sequence is judged on.
      if (kind.empty() || game->bonus) continue;
      // Must come before the count below, which creates the entry; this way a kind is listed once,
      // in order of first appearance.
      if (!setSize.contains(kind)) kinds.push_back(kind);
      // Ranks start at 0 within each kind: if the collection holds A1, B1, A2, they get 0, 0 and
      // 1.
      rankOf[item.name] = setSize[kind]++;
    }
    std::vector<LevelCheck::SequenceLevel> sequence;
    for (auto& n : names) {
      const LevelItem* item = collection->GetItem(n);
      if (!item) {
        // Counted as broken but not as checked, and left out of the sequence judged below.
        report(n, "", {false, -1, order->file + ": \"" + n + "\" is not in the level collection", {}});
        continue;
      }
      const std::string kind = LevelCheck::GameNameForScene(item->scene);
      // A scene without a registered game stands as its own kind, and a level without a rank gets
      // 0.
      sequence.push_back({n, kind.empty() ? item->scene : kind, rankOf.contains(n) ? rankOf[n] : 0});
    }
    for (const std::string& problem : LevelCheck::SequenceProblems(sequence, kinds, order->file)) {
      ++broken;
      if (json) out << Json{{"ok", false}, {"error", problem}}.dump() << "\n";
      else out << "BROKEN: " << problem << "\n";
    }
  }
  // JSON output has no summary line; its reader has the exit code.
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
  // A missing --game takes the same path as an unknown name, ending in the usage text below.
  auto it = name ? LevelCheck::Games().find(*name) : LevelCheck::Games().end();
  if (it == LevelCheck::Games().end() || !has(it->second)) {
    std::string names;
    // Lists only the games that have this command, so the usage offers no name that would be
    // refused.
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
  // Read after --json and --game have been looked up, so that only the file should remain; an
  // unknown option left here makes the count wrong and brings up the usage.
  auto rest = a.Rest();
  if (!game) return 2;
  if (rest.size() != 1) {
    err << "usage: minicars levels solve --game NAME FILE [--json]\n";
    return 2;
  }
  std::string readError;
  auto text = Platform::ReadInputFile(rest[0], MAX_LEVEL_FILE_BYTES, "a level file", &readError);
  if (!text) {
    err << "minicars levels solve: cannot read " << readError << "\n";
    return 2;
  }
  // The game's own solver writes the answer and decides the exit code.
  return game->solve(rest[0], *text, json, out, err);
}
}  // namespace

int RunLevels(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  RegisterAllComponents();  // the mini-games register their level tools with their components
  if (args.empty() || args[0] == "--help") {
    out << "usage: minicars levels check [--json] [--levels A,B] [--playtest [--seed N] [--max-frames N] [--jobs N]] | solve --game " << GameNames() << " FILE [--json] | generate --game "
        << GameNames() << " ...\n";
    // Asking for help succeeds, while giving no command prints the same text but counts as a usage
    // error.
    return args.empty() ? 2 : 0;
  }
  Args a({args.begin() + 1, args.end()});
  if (args[0] == "check") return Check(a, out, err);
  if (args[0] == "solve") return Solve(a, out, err);
  if (args[0] == "generate") {
    auto* game = GameOf(a, "generate", [](const LevelCheck::Game& g) { return bool(g.generate); }, err);
    if (!game) return 2;
    // Options other than --game are passed on unread; the game's generator interprets them.
    return game->generate(a.Rest(), out, err);
  }
  err << "minicars levels: unknown command " << args[0] << "\n";
  return 2;
}

}  // namespace App
