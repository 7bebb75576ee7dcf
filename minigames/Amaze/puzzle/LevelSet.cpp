/*
 * Turns a fixed table of generator settings into the level files and the level list, and runs the
 * command that makes either one maze or that whole set. The table becomes specs once, on first
 * use. The set writer searches the specs on several threads, then goes back to one thread to write
 * the files in play order, with the list last. The command reads flag and value pairs, hands them
 * to the generator and turns the outcome into an exit code.
 */
#include "minigames/Amaze/puzzle/LevelSet.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace Amaze::Puzzle {

namespace {

// One level: inner size, slides carved, the exact swipe count asked for, and the seed. Counts
// grow through the set so that play order is difficulty order.
struct Row {
  int width, height, slides, moves;
  std::uint32_t seed;
};

// A row's position gives the level its number, so inserting a row renames every level after it.
// The first 21 rows ask for as many swipes as the walk has slides; the last three leave slack, as
// in {12, 16, 28, 25, 24}, where 28 slides must give a maze of exactly 25 swipes.
constexpr Row ROWS[] = {
    {4, 4, 2, 2, 1},     {5, 5, 3, 3, 2},     {5, 5, 4, 4, 3},     {5, 6, 5, 5, 4},
    {6, 6, 6, 6, 5},     {6, 7, 7, 7, 6},     {6, 8, 8, 8, 7},     {7, 8, 9, 9, 8},
    {7, 9, 10, 10, 9},   {7, 9, 11, 11, 10},  {8, 10, 12, 12, 11}, {8, 10, 13, 13, 12},
    {8, 11, 14, 14, 13}, {9, 11, 15, 15, 14}, {9, 12, 16, 16, 15}, {9, 12, 17, 17, 16},
    {10, 12, 18, 18, 17}, {10, 13, 19, 19, 18}, {10, 13, 20, 20, 19}, {11, 14, 21, 21, 20},
    {11, 14, 22, 22, 21}, {11, 15, 24, 23, 22}, {12, 15, 26, 24, 23}, {12, 16, 28, 25, 24},
};

// Kept apart from std::invalid_argument so that RunGenerateCommand prints the usage text only for
// a badly formed command line.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The whole text must be one number: "12x" stops at the x and is refused, as are an empty text, a
// leading "+" or space, and a value too large for long long. A minus sign is accepted.
long long ToInteger(const std::string& flag, const std::string& text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    throw UsageError(flag + " expects an integer, got '" + text + "'");
  return value;
}

constexpr const char* USAGE =
    "usage: levels generate --game Amaze [--width W] [--height H] [--slides N] [--min-moves M]\n"
    "       [--max-moves M] [--seed S] [--max-mazes N] [--fov DEGREES]\n"
    "   or: levels generate --game Amaze --write-set CONTENT_DIR\n";

}  // namespace

const std::vector<LevelSpec>& ShippedLevelSpecs() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid.
  static const std::vector<LevelSpec> specs = [] {
    std::vector<LevelSpec> list;
    int number = 1;
    for (const Row& row : ROWS) {
      // Pads to two digits: row 7 becomes "Amaze_07" and row 12 becomes "Amaze_12".
      const std::string digits = std::to_string(number++);
      LevelSpec spec{"Amaze_" + std::string(digits.size() < 2 ? "0" : "") + digits, {}};
      spec.options.width = row.width;
      spec.options.height = row.height;
      spec.options.slides = row.slides;
      // Equal lower and upper limits make the generator accept only the exact swipe count of the
      // row.
      spec.options.minMoves = row.moves;
      spec.options.maxMoves = row.moves;
      spec.options.seed = row.seed;
      spec.options.maxMazes = 20000;
      list.push_back(spec);
    }
    return list;
  }();
  return specs;
}

// Names go in without escaping, so they must hold no quotes or backslashes. The last item gets no
// comma, because JSON forbids a trailing one.
std::string LevelListJson(const std::vector<LevelSpec>& specs) {
  std::ostringstream json;
  json << "{\n  \"items\": [\n";
  for (std::size_t i = 0; i < specs.size(); ++i)
    json << "    {\"name\": \"" << specs[i].name << "\", \"scene\": \"Amaze\", \"data\": \"Levels/Amaze/" << specs[i].name
         << "\"}" << (i + 1 < specs.size() ? "," : "") << '\n';
  json << "  ]\n}\n";
  return json.str();
}

// Stops at the first level that fails, leaving the files already written in place. The list is
// written only after every level file has succeeded.
bool WriteLevelSet(const std::filesystem::path& contentDir, std::ostream& log) {
  const std::filesystem::path dir = contentDir / "Levels" / "Amaze";
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    log << "Amaze: cannot create " << dir.string() << ": " << error.message() << '\n';
    return false;
  }
  // Binary mode keeps line ends as a single newline on every platform, so the same maze gives the
  // same bytes.
  const auto write = [&](const std::filesystem::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file) log << "Amaze: cannot write " << path.string() << '\n';
    return static_cast<bool>(file);
  };
  const std::vector<LevelSpec>& specs = ShippedLevelSpecs();
  // Levels are independent searches, so they run side by side; each keeps its own seed.
  std::vector<GenerateResult> results(specs.size());
  // The shared counter hands each index to exactly one thread. As results already has its full
  // size, each thread fills its own elements and no lock is needed.
  std::atomic<std::size_t> next{0};
  // hardware_concurrency() may return 0 when the count is unknown; the clamp then still starts one
  // thread.
  std::vector<std::thread> threads(std::clamp(std::thread::hardware_concurrency(), 1u, 6u));
  for (std::thread& t : threads)
    t = std::thread([&] {
      for (std::size_t i = next++; i < specs.size(); i = next++) results[i] = Generate(specs[i].options);
    });
  // All searches must be finished before results is read below.
  for (std::thread& t : threads) t.join();
  // Walking the specs by index keeps the log in play order, whichever thread finished first.
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const GenerateResult& r = results[i];
    if (!r.found) {
      log << "Amaze: " << specs[i].name << ": " << r.message << '\n';
      return false;
    }
    if (!write(dir / (specs[i].name + ".txt"), FormatMaze(r.maze))) return false;
    log << specs[i].name << ": " << r.maze.width << 'x' << r.maze.height << ", " << r.maze.FloorCount() << " floor cells, "
        << r.moves << " swipes, " << r.mazesTried << " mazes tried\n";
  }
  return write(contentDir / "AmazeLevels.json", LevelListJson(specs));
}

int RunGenerateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    static const std::vector<std::string> known{"--game",      "--width", "--height",    "--slides", "--min-moves",
                                                "--max-moves", "--seed",  "--max-mazes", "--fov",    "--write-set"};
    std::map<std::string, std::string> flags;
    // Steps by two because each option takes one value. A repeated option keeps its last value.
    for (std::size_t i = 0; i < args.size(); i += 2) {
      if (std::find(known.begin(), known.end(), args[i]) == known.end()) throw UsageError("unknown option '" + args[i] + "'");
      if (i + 1 >= args.size()) throw UsageError(args[i] + " needs a value");
      flags[args[i]] = args[i + 1];
    }
    if (flags.contains("--game") && flags["--game"] != "Amaze")
      throw UsageError("this generator makes Amaze levels, not '" + flags["--game"] + "'");
    // Writing the set uses the table's own settings, so any other generator flags given with it
    // have no effect.
    if (flags.contains("--write-set")) return WriteLevelSet(flags["--write-set"], err) ? 0 : 1;
    const auto integer = [&](const std::string& flag, long long fallback) {
      return flags.contains(flag) ? ToInteger(flag, flags[flag]) : fallback;
    };
    GenerateOptions o;
    o.width = static_cast<int>(integer("--width", o.width));
    o.height = static_cast<int>(integer("--height", o.height));
    // Needs width and height read first, since the default walk length is their sum: 8 by 10 gives
    // 18 slides.
    o.slides = static_cast<int>(integer("--slides", o.width + o.height));
    o.minMoves = static_cast<int>(integer("--min-moves", o.minMoves));
    o.maxMoves = static_cast<int>(integer("--max-moves", 0));
    o.seed = static_cast<std::uint32_t>(integer("--seed", o.seed));
    o.maxMazes = static_cast<int>(integer("--max-mazes", o.maxMazes));
    // Zero is refused here because in the options it means "pick the default"; leaving the flag
    // out keeps that zero.
    if (flags.contains("--fov")) {
      const std::string& text = flags["--fov"];
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), o.fov);
      if (text.empty() || error != std::errc() || end != text.data() + text.size() || o.fov <= 0)
        throw UsageError("--fov expects a positive decimal number, got '" + text + "'");
    }
    const GenerateResult r = Generate(o);
    if (!r.found) {
      err << "Amaze: " << r.message << '\n';
      return 1;
    }
    // Only the level text goes to out, so it can be redirected straight into a level file while
    // the summary stays on err.
    out << FormatMaze(r.maze);
    err << "Amaze: " << o.width << 'x' << o.height << " maze, " << r.maze.FloorCount() << " floor cells, " << r.moves
        << " swipes, " << r.positions << " positions searched, " << r.mazesTried << " mazes tried (seed " << o.seed << ")\n";
    return 0;
  } catch (const UsageError& e) {
    err << "Amaze: " << e.what() << '\n' << USAGE;
  } catch (const std::invalid_argument& e) {
    err << "Amaze: " << e.what() << '\n';
  }
  // Reached only from the two handlers above: bad flags, or sizes the generator rejects.
  return 2;
}

}  // namespace Amaze::Puzzle
