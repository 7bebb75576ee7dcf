/*
 * Builds sets of generated levels, writes them to a content folder, and runs the generate command
 * that does either that or prints a single level. Recipes only describe levels; the work happens
 * when WriteLevelSet calls them, in parallel, and collects the results by index so that play order
 * survives. Every level must be made, and the optional set check passed, before the first file is
 * written. Options parses the command's flags and reports bad input by throwing UsageError, which
 * RunGenerate turns into a message and exit code 2.
 */
#include "core/levelcheck/LevelSet.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/leveldata/LevelData.h"

namespace LevelCheck {

std::string LevelName(const std::string& game, int number) {
  std::string digits = std::to_string(number);
  // Pads to two digits only: 7 gives "07", 12 stays "12" and 100 stays "100".
  return game + "_" + (digits.size() < 2 ? "0" : "") + digits;
}

std::vector<LevelRecipe> NumberedRecipes(const std::string& game, int count, const std::function<MadeLevel(int)>& make) {
  std::vector<LevelRecipe> recipes;
  for (int i = 0; i < count; ++i) recipes.push_back({LevelName(game, i + 1), [make, i] { return make(i); }});
  return recipes;
}

const std::string& SceneInRuns(int index, int count, const std::vector<std::string>& scenes) {
  const int n = static_cast<int>(scenes.size());
  // Rounds up so the scenes always cover the whole set: 10 levels over 3 scenes give (10 + 2) / 3
  // = 4 a scene, so runs of 4, 4 and 2. The floor of 1 keeps the division below valid when count
  // is 0.
  const int perScene = std::max(1, (count + n - 1) / n);
  return scenes[static_cast<size_t>(std::clamp(index / perScene, 0, n - 1))];
}

std::vector<LevelRecipe> ShippedRecipes(const std::string& game, int count, const std::function<MadeLevel(int index)>& make,
                                        const std::vector<std::string>& scenes) {
  // Captures by copy because the recipes run after this function has returned. A scene chosen by
  // make itself wins over the shared-out one.
  return NumberedRecipes(game, count, [=](int i) {
    MadeLevel made = make(i);
    if (made.scene.empty() && !scenes.empty()) made.scene = SceneInRuns(i, count, scenes);
    return made;
  });
}

std::string LevelListJson(const std::string& game, const std::vector<std::string>& names,
                          const std::vector<std::string>& scenes) {
  std::ostringstream json;
  json << "{\n  \"items\": [\n";
  // JSON allows no comma after the last item, hence the test on i + 1. A scenes list shorter than
  // names is fine: the remaining levels get the game's name as their scene.
  for (std::size_t i = 0; i < names.size(); ++i)
    json << "    {\"name\": \"" << names[i] << "\", \"scene\": \""
         << (i < scenes.size() && !scenes[i].empty() ? scenes[i] : game) << "\", \"data\": \"Levels/" << game << "/"
         << names[i] << "\"}" << (i + 1 < names.size() ? "," : "") << '\n';
  json << "  ]\n}\n";
  return json.str();
}

namespace {
std::vector<MadeLevel> MakeAll(const std::vector<LevelRecipe>& levels) {
  // Sized up front so the threads never grow the vector; each one writes only to the elements
  // whose index it drew.
  std::vector<MadeLevel> made(levels.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    // The atomic increment hands every index to exactly one thread, and a thread that finishes a
    // quick level simply draws the next, so slow levels do not hold up the rest.
    for (std::size_t i = next++; i < levels.size(); i = next++) {
      try {
        made[i] = levels[i].make();
      } catch (const std::exception& e) {
        // An exception leaving a thread's function would end the whole program, so it becomes a
        // failed level carrying the message.
        made[i] = {false, "", "", e.what()};
      }
    }
  };
  // hardware_concurrency may answer 0 when the count is unknown; at least one thread is needed to
  // do the work.
  std::vector<std::thread> threads(std::max(1u, std::thread::hardware_concurrency()));
  for (std::thread& thread : threads) thread = std::thread(work);
  for (std::thread& thread : threads) thread.join();
  return made;
}

bool Write(const std::filesystem::path& path, const std::string& text, std::ostream& log) {
  // Binary mode keeps line ends as "\n" on every platform, so a set has the same bytes wherever it
  // is written.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  if (!file) log << "cannot write " << path.string() << '\n';
  return static_cast<bool>(file);
}

bool CreateFolder(const std::string& game, const std::filesystem::path& folder, std::ostream& log) {
  std::error_code error;
  // A folder that already exists is not an error here, so a set can be written over an earlier
  // one.
  std::filesystem::create_directories(folder, error);
  if (error) log << game << ": cannot create " << folder.string() << ": " << error.message() << '\n';
  return !error;
}
}  // namespace

bool WriteLevelSet(const std::string& game, const std::vector<LevelRecipe>& levels,
                   const std::filesystem::path& contentDir, std::ostream& log, const SetCheck& check) {
  const std::vector<MadeLevel> made = MakeAll(levels);
  // Stops at the first failed level in play order, whichever thread finished first. The set check
  // below can therefore rely on every level being ok.
  for (std::size_t i = 0; i < levels.size(); ++i)
    if (!made[i].ok) {
      log << game << ": " << levels[i].name << ": " << made[i].error << '\n';
      return false;
    }
  if (check) {
    const std::vector<std::string> problems = check(made);
    for (const std::string& problem : problems) log << game << ": " << problem << '\n';
    if (!problems.empty()) return false;
  }
  const std::filesystem::path levelDir = contentDir / "Levels" / game;
  if (!CreateFolder(game, levelDir, log)) return false;
  std::vector<std::string> names, scenes;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (!Write(levelDir / (levels[i].name + ".txt"), made[i].text, log)) return false;
    log << levels[i].name << ": " << made[i].summary << '\n';
    names.push_back(levels[i].name);
    scenes.push_back(made[i].scene);
  }
  // Written after all the level texts, so a failure among those leaves an existing list untouched.
  // Files already written stay in place when a later one fails.
  if (!Write(contentDir / (game + "Levels.json"), LevelListJson(game, names, scenes), log)) return false;
  for (const MadeLevel& level : made)
    for (const ExtraFile& extra : level.files) {
      const std::filesystem::path path = contentDir / extra.path;
      if (!CreateFolder(game, path.parent_path(), log) || !Write(path, extra.text, log)) return false;
    }
  return true;
}

Options::Options(const std::vector<std::string>& args, const std::vector<std::string>& known) {
  for (std::size_t i = 0; i < args.size(); i += 2) {
    // Tested before the missing value, so an unknown flag at the end of the line is reported as
    // unknown.
    if (std::find(known.begin(), known.end(), args[i]) == known.end())
      throw UsageError("unknown option '" + args[i] + "'");
    if (i + 1 >= args.size()) throw UsageError(args[i] + " needs a value");
    // A flag given twice keeps its last value.
    values_[args[i]] = args[i + 1];
  }
}

int Options::Int(const std::string& flag, int fallback, int min, int max) const {
  auto it = values_.find(flag);
  if (it == values_.end()) return fallback;
  const std::string& text = it->second;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // On overflow from_chars still consumes all the digits, so "99999999999" passes this test and
  // gets the range message below, while "7x" and "-" are refused here as no integer.
  if (text.empty() || end != text.data() + text.size())
    throw UsageError(flag + " expects an integer, got '" + text + "'");
  if (error != std::errc() || value < min || value > max)
    throw UsageError(flag + " expects an integer from " + std::to_string(min) + " to " + std::to_string(max) +
                     ", got '" + text + "'");
  return value;
}

std::uint32_t Options::Seed(const std::string& flag, std::uint32_t fallback) const {
  auto it = values_.find(flag);
  if (it == values_.end()) return fallback;
  const std::string& text = it->second;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "-1" is a number out of range; "six" or "7x" is none.
  const bool negative = !text.empty() && text[0] == '-';
  // An unsigned from_chars takes no minus sign and reports "-1" as an invalid argument, the same
  // as "six", so the sign is looked at separately. "-1" and "4294967296" then go on to the range
  // message, while "six" and "7x" stop here.
  if (text.empty() || (error == std::errc() && end != text.data() + text.size()) ||
      (error == std::errc::invalid_argument && !negative))
    throw UsageError(flag + " expects an integer, got '" + text + "'");
  if (error != std::errc()) throw UsageError(flag + " expects an integer from 0 to 4294967295, got '" + text + "'");
  return value;
}

double Options::Decimal(const std::string& flag, double fallback) const {
  auto it = values_.find(flag);
  if (it == values_.end()) return fallback;
  double value = 0;
  if (!Base::ParseDouble(it->second, value))
    throw UsageError(flag + " expects a decimal number, got '" + it->second + "'");
  return value;
}

double Options::PositiveDecimal(const std::string& flag, double fallback) const {
  const double value = Decimal(flag, fallback);
  // Only a value given on the command line is tested; a fallback of 0 or below passes through, so
  // a caller can use one to mean "not given".
  if (Has(flag) && value <= 0.0)
    throw UsageError(flag + " expects a positive decimal number, got '" + Text(flag, "") + "'");
  return value;
}

std::string Options::Text(const std::string& flag, const std::string& fallback) const {
  auto it = values_.find(flag);
  return it == values_.end() ? fallback : it->second;
}

bool Options::YesNo(const std::string& flag, bool fallback) const {
  auto it = values_.find(flag);
  if (it == values_.end()) return fallback;
  if (it->second != "yes" && it->second != "no")
    throw UsageError(flag + " expects yes or no, got '" + it->second + "'");
  return it->second == "yes";
}

int RunGenerate(const std::string& game, const Generator& generator, const std::vector<std::string>& args,
                std::ostream& out, std::ostream& err) {
  const std::string usage = "usage: levels generate --game " + game + " " + generator.usage +
                            "\n   or: levels generate --game " + game + " --write-set CONTENT_DIR\n";
  try {
    std::vector<std::string> known = generator.flags;
    // The arguments still contain the flags the command itself uses, so they must be known here or
    // Options would refuse them.
    known.insert(known.end(), {"--game", "--write-set"});
    const Options options(args, known);
    if (options.Has("--game") && options.Text("--game", "") != game)
      throw UsageError("this generator makes " + game + " levels, not '" + options.Text("--game", "") + "'");
    // The shipped set comes from its own recipes, so the game's other options are accepted here
    // but have no effect on it.
    if (options.Has("--write-set"))
      return WriteLevelSet(game, generator.shippedLevels(), options.Text("--write-set", ""), err, generator.checkSet)
                 ? 0
                 : 1;
    const MadeLevel level = generator.make(options);
    if (!level.ok) {
      err << game << ": " << level.error << '\n';
      return 1;
    }
    // The data text goes alone to out, which can then be redirected into a level file; the report
    // goes to err.
    out << level.text;
    err << game << ": " << level.summary << '\n';
    return 0;
  } catch (const UsageError& error) {
    // Also catches a UsageError thrown while generator.make reads its options. The usage is shown
    // only for these, not for well-formed options that describe no playable level. Both handlers
    // fall through to the 2 below.
    err << game << ": " << error.what() << '\n' << usage;
  } catch (const std::invalid_argument& error) {
    err << game << ": " << error.what() << '\n';
  }
  return 2;
}

}  // namespace LevelCheck
