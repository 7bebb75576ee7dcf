/*
 * Builds the shipped set of levels and runs the command that generates them. A constant table is
 * expanded once into named generator settings; WriteLevelSet searches for a lot for each of them
 * on several threads, then writes the lots as text files, followed by the JSON list that names
 * them. RunGenerateCommand parses option and value pairs and either hands over to WriteLevelSet or
 * generates one lot from the given options. Failures are reported as text on a stream together
 * with a false or non-zero result.
 */
#include "minigames/ParkingJam/puzzle/LevelSet.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace ParkingJam::Puzzle {

namespace {
// One row of the level table. A lot needs at least one swipe per car, and the generator keeps
// the lots where the fewest cars can drive straight out at the start; every level asks for an
// exact number of swipes, so more cars, larger lots and more obstacles make later levels harder.
struct Row {
  int width, height, cars, obstacles, longCarPercent, moves;
  std::uint32_t seed;
};

// In each row the swipe target equals the car count, the lowest number possible when all the cars
// are placed: each car must then be able to leave in a single swipe, given the right order. Keep
// sides within 2 to 14 and cars within 1 to 16, because Generate throws outside those ranges.
constexpr Row ROWS[] = {
    {3, 4, 1, 0, 0, 1, 1},      {3, 4, 2, 0, 0, 2, 2},      {4, 4, 3, 0, 0, 3, 3},
    {4, 4, 4, 1, 0, 4, 4},      {4, 5, 5, 1, 20, 5, 5},     {4, 5, 6, 1, 20, 6, 6},
    {5, 5, 7, 1, 20, 7, 7},     {5, 5, 8, 2, 20, 8, 8},     {5, 5, 9, 1, 20, 9, 9},
    {5, 6, 9, 2, 25, 9, 10},    {5, 6, 10, 2, 25, 10, 11},  {5, 6, 11, 2, 20, 11, 12},
    {6, 6, 11, 2, 25, 11, 13},  {6, 6, 12, 3, 25, 12, 14},  {6, 6, 13, 2, 25, 13, 15},
    {6, 6, 14, 2, 20, 14, 16},  {6, 7, 14, 3, 25, 14, 17},  {6, 7, 15, 3, 25, 15, 18},
    {6, 7, 16, 2, 20, 16, 19},  {7, 7, 15, 4, 30, 15, 20},  {7, 7, 16, 3, 25, 16, 21},
    {7, 7, 16, 4, 30, 16, 22},  {7, 7, 16, 5, 30, 16, 23},  {7, 7, 16, 5, 40, 16, 24},
};
}  // namespace

const std::vector<LevelSpec>& ShippedLevelSpecs() {
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid.
  static const std::vector<LevelSpec> specs = [] {
    std::vector<LevelSpec> list;
    int number = 1;
    for (const Row& row : ROWS) {
      char name[24];
      // Numbers are padded to two digits, so the first row becomes ParkingJam_01. The longest
      // possible int still fits: 11 characters of prefix, 11 of number and the terminator make 23.
      std::snprintf(name, sizeof name, "ParkingJam_%02d", number++);
      LevelSpec spec;
      spec.name = name;
      GenerateOptions& o = spec.options;
      o.width = row.width;
      o.height = row.height;
      o.cars = row.cars;
      o.obstacles = row.obstacles;
      o.longCarPercent = row.longCarPercent;
      // Equal bounds ask the generator for exactly this number of swipes.
      o.minMoves = o.maxMoves = row.moves;
      o.seed = row.seed;
      o.maxBoards = 20000;
      list.push_back(spec);
    }
    return list;
  }();
  return specs;
}

// Names go into the JSON unescaped, so they must not contain quotes or backslashes. The last item
// gets no comma, since JSON does not allow a trailing one.
std::string LevelListJson(const std::vector<LevelSpec>& specs) {
  std::ostringstream json;
  json << "{\n  \"items\": [\n";
  for (std::size_t i = 0; i < specs.size(); ++i)
    json << "    {\"name\": \"" << specs[i].name << "\", \"scene\": \"ParkingJam\", \"data\": \"Levels/ParkingJam/"
         << specs[i].name << "\"}" << (i + 1 < specs.size() ? "," : "") << '\n';
  json << "  ]\n}\n";
  return json.str();
}

bool WriteLevelSet(const std::filesystem::path& contentDir, std::ostream& log) {
  const std::filesystem::path dir = contentDir / "Levels" / "ParkingJam";
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    log << "ParkingJam: cannot create " << dir.string() << ": " << error.message() << '\n';
    return false;
  }
  // Binary mode keeps '\n' as a single byte on every platform. A failed open also leaves the
  // stream in a failed state, so the test after the output covers it.
  const auto write = [&](const std::filesystem::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file) log << "ParkingJam: cannot write " << path.string() << '\n';
    return static_cast<bool>(file);
  };
  const std::vector<LevelSpec>& specs = ShippedLevelSpecs();
  // Levels are independent searches with their own seeds, so they run side by side.
  std::vector<GenerateResult> results(specs.size());
  std::atomic<std::size_t> next{0};
  // hardware_concurrency may return 0 when the count is unknown; the outer max still gives one
  // thread then. With 16 hardware threads the inner min gives 6.
  std::vector<std::thread> threads(std::max(1u, std::min(6u, std::thread::hardware_concurrency())));
  for (std::thread& t : threads)
    t = std::thread([&] {
      // The atomic counter hands each index to one worker, and a worker writes just that slot of
      // the presized vector, so no lock is needed. An exception leaving a thread would end the
      // program, which is why the table must satisfy the limits Generate checks.
      for (std::size_t i = next++; i < specs.size(); i = next++) results[i] = Generate(specs[i].options);
    });
  // Joining makes the workers' results visible here. Files and log lines then follow level order,
  // whichever search finished first.
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < specs.size(); ++i) {
    if (!results[i].found) {
      log << "ParkingJam: " << specs[i].name << ": " << results[i].message << '\n';
      return false;
    }
    if (!write(dir / (specs[i].name + ".txt"), FormatLot(results[i].lot))) return false;
    log << specs[i].name << ": " << specs[i].options.width << 'x' << specs[i].options.height << ", "
        << results[i].lot.Cars().size() << " cars, " << results[i].moves << " swipes, " << results[i].boardsTried
        << " lots tried\n";
  }
  // Written last, so the list is replaced only after all the level files have been written; an
  // earlier failure leaves the previous list as it was.
  return write(contentDir / "ParkingJamLevels.json", LevelListJson(specs));
}

namespace {
constexpr const char* USAGE =
    "usage: levels generate --game ParkingJam [--width W] [--height H] [--cars N] [--obstacles N]\n"
    "       [--long-cars PERCENT] [--min-moves M] [--max-moves M] [--seed S] [--max-boards N] [--fov DEGREES]\n"
    "   or: levels generate --game ParkingJam --write-set CONTENT_DIR\n";

// Marks mistakes in the options themselves, which are answered with the usage text. Limits refused
// by Generate arrive as std::invalid_argument and print just their message.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

long long ToInteger(const std::string& flag, const std::string& text) {
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that doesn't fit, so the end must be checked as well:
  // "12x" yields 12 but stops one character early and is refused. Overflow is reported through ec.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    throw UsageError(flag + " expects an integer, got '" + text + "'");
  return value;
}
}  // namespace

int RunGenerateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    static const std::vector<std::string> known{"--game",      "--width", "--height",     "--cars",
                                                "--obstacles", "--long-cars", "--min-moves", "--max-moves",
                                                "--seed",      "--max-boards", "--fov",      "--write-set"};
    std::map<std::string, std::string> flags;
    // Arguments are taken in pairs, an option and its value; when an option is repeated, the last
    // value wins.
    for (std::size_t i = 0; i < args.size(); i += 2) {
      if (std::find(known.begin(), known.end(), args[i]) == known.end())
        throw UsageError("unknown option '" + args[i] + "'");
      if (i + 1 >= args.size()) throw UsageError(args[i] + " needs a value");
      flags[args[i]] = args[i + 1];
    }
    if (flags.contains("--game") && flags["--game"] != "ParkingJam")
      throw UsageError("this generator makes ParkingJam levels, not '" + flags["--game"] + "'");
    // Takes precedence over the options for a single lot, whose values are not even parsed in this
    // case.
    if (flags.contains("--write-set")) return WriteLevelSet(flags["--write-set"], err) ? 0 : 1;
    const auto integer = [&](const std::string& flag, long long fallback) {
      return flags.contains(flag) ? ToInteger(flag, flags[flag]) : fallback;
    };
    GenerateOptions o;
    o.width = static_cast<int>(integer("--width", o.width));
    o.height = static_cast<int>(integer("--height", o.height));
    o.cars = static_cast<int>(integer("--cars", o.cars));
    o.obstacles = static_cast<int>(integer("--obstacles", o.obstacles));
    o.longCarPercent = static_cast<int>(integer("--long-cars", o.longCarPercent));
    o.minMoves = static_cast<int>(integer("--min-moves", o.minMoves));
    o.maxMoves = static_cast<int>(integer("--max-moves", o.maxMoves));
    o.seed = static_cast<std::uint32_t>(integer("--seed", o.seed));
    o.maxBoards = static_cast<int>(integer("--max-boards", o.maxBoards));
    if (flags.contains("--fov")) {
      const std::string& t = flags["--fov"];
      const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), o.fov);
      // Zero is refused because a fov of 0 means "pick the default" to the generator; leaving the
      // option out has that effect.
      if (t.empty() || ec != std::errc() || end != t.data() + t.size() || o.fov <= 0)
        throw UsageError("--fov expects a positive decimal number, got '" + t + "'");
    }
    const GenerateResult r = Generate(o);
    if (!r.found) {
      err << "ParkingJam: " << r.message << '\n';
      return 1;
    }
    // Only the level text goes to out, so it can be redirected straight into a level file while
    // the summary stays on err.
    out << FormatLot(r.lot);
    err << "ParkingJam: " << o.width << 'x' << o.height << " lot, " << r.lot.Cars().size() << " cars, " << r.moves
        << " swipes, " << r.boardsTried << " lots tried (seed " << o.seed << ")\n";
    return 0;
  } catch (const UsageError& e) {
    err << "ParkingJam: " << e.what() << '\n' << USAGE;
  } catch (const std::invalid_argument& e) {
    err << "ParkingJam: " << e.what() << '\n';
  }
  return 2;
}

}  // namespace ParkingJam::Puzzle
