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
// One row of the level table. A lot needs at least one swipe per car; the first levels ask for
// no more, from level 5 on some cars must first be moved out of another's way (`extra` swipes
// beyond one per car), and every level asks for one swipe more than the one before.
struct Row {
  int width, height, cars, obstacles, longCarPercent, extra;
  std::uint32_t seed;
};

constexpr Row ROWS[] = {
    {3, 4, 1, 0, 0, 0, 1},      {3, 4, 2, 0, 0, 0, 2},      {4, 4, 3, 0, 0, 0, 3},
    {4, 5, 4, 1, 0, 0, 4},      {5, 7, 4, 4, 0, 1, 5},      {5, 7, 5, 4, 20, 1, 6},
    {6, 7, 6, 5, 20, 1, 7},     {6, 7, 6, 5, 20, 2, 103},     {7, 8, 8, 6, 20, 1, 9},
    {7, 8, 8, 8, 25, 2, 10},    {7, 8, 9, 8, 25, 2, 11},    {7, 9, 9, 8, 25, 3, 12},
    {7, 9, 10, 9, 25, 3, 13},   {8, 9, 11, 9, 25, 3, 14},   {8, 9, 11, 9, 25, 4, 15},
    {8, 9, 12, 10, 25, 4, 16},  {8, 10, 13, 10, 25, 4, 17}, {8, 10, 14, 10, 25, 4, 18},
    {8, 10, 14, 10, 30, 5, 19}, {9, 10, 15, 11, 30, 5, 20}, {9, 10, 16, 11, 30, 5, 21},
    {9, 11, 17, 12, 30, 5, 22}, {9, 11, 18, 12, 30, 5, 105}, {9, 11, 19, 13, 30, 5, 107},
};
}  // namespace

const std::vector<LevelSpec>& ShippedLevelSpecs() {
  static const std::vector<LevelSpec> specs = [] {
    std::vector<LevelSpec> list;
    int number = 1;
    for (const Row& row : ROWS) {
      char name[24];
      std::snprintf(name, sizeof name, "ParkingJam_%02d", number++);
      LevelSpec spec;
      spec.name = name;
      GenerateOptions& o = spec.options;
      o.width = row.width;
      o.height = row.height;
      o.cars = row.cars;
      o.obstacles = row.obstacles;
      o.longCarPercent = row.longCarPercent;
      o.minMoves = o.maxMoves = row.cars + row.extra;
      o.minExtra = row.extra;
      o.seed = row.seed;
      o.maxBoards = 20000;
      o.climbs = row.extra > 0 ? 1 : 3;  // a lot that needs room-making swipes is rare: take the first
      list.push_back(spec);
    }
    return list;
  }();
  return specs;
}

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
  std::vector<std::thread> threads(std::max(1u, std::min(6u, std::thread::hardware_concurrency())));
  for (std::thread& t : threads)
    t = std::thread([&] {
      for (std::size_t i = next++; i < specs.size(); i = next++) results[i] = Generate(specs[i].options);
    });
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < specs.size(); ++i) {
    if (!results[i].found) {
      log << "ParkingJam: " << specs[i].name << ": " << results[i].message << '\n';
      return false;
    }
    if (!write(dir / (specs[i].name + ".txt"), FormatLot(results[i].lot))) return false;
    log << specs[i].name << ": " << specs[i].options.width << 'x' << specs[i].options.height << ", "
        << results[i].lot.Cars().size() << " cars, " << results[i].moves << " swipes, "
        << results[i].positionsVisited << " positions, " << results[i].boardsTried << " lots tried\n";
  }
  return write(contentDir / "ParkingJamLevels.json", LevelListJson(specs));
}

namespace {
constexpr const char* USAGE =
    "usage: levels generate --game ParkingJam [--width W] [--height H] [--cars N] [--obstacles N]\n"
    "       [--long-cars PERCENT] [--min-moves M] [--max-moves M] [--min-extra E] [--seed S] [--max-boards N]\n"
    "       [--climbs N] [--fov DEGREES]\n"
    "   or: levels generate --game ParkingJam --write-set CONTENT_DIR\n";

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

long long ToInteger(const std::string& flag, const std::string& text) {
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    throw UsageError(flag + " expects an integer, got '" + text + "'");
  return value;
}
}  // namespace

int RunGenerateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    static const std::vector<std::string> known{"--game",      "--width", "--height",     "--cars",
                                                "--obstacles", "--long-cars", "--min-moves", "--max-moves", "--min-extra", "--climbs",
                                                "--seed",      "--max-boards", "--fov",      "--write-set"};
    std::map<std::string, std::string> flags;
    for (std::size_t i = 0; i < args.size(); i += 2) {
      if (std::find(known.begin(), known.end(), args[i]) == known.end())
        throw UsageError("unknown option '" + args[i] + "'");
      if (i + 1 >= args.size()) throw UsageError(args[i] + " needs a value");
      flags[args[i]] = args[i + 1];
    }
    if (flags.contains("--game") && flags["--game"] != "ParkingJam")
      throw UsageError("this generator makes ParkingJam levels, not '" + flags["--game"] + "'");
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
    o.minExtra = static_cast<int>(integer("--min-extra", o.minExtra));
    o.climbs = static_cast<int>(integer("--climbs", o.climbs));
    o.seed = static_cast<std::uint32_t>(integer("--seed", o.seed));
    o.maxBoards = static_cast<int>(integer("--max-boards", o.maxBoards));
    if (flags.contains("--fov")) {
      const std::string& t = flags["--fov"];
      const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), o.fov);
      if (t.empty() || ec != std::errc() || end != t.data() + t.size() || o.fov <= 0)
        throw UsageError("--fov expects a positive decimal number, got '" + t + "'");
    }
    const GenerateResult r = Generate(o);
    if (!r.found) {
      err << "ParkingJam: " << r.message << '\n';
      return 1;
    }
    out << FormatLot(r.lot);
    err << "ParkingJam: " << o.width << 'x' << o.height << " lot, " << r.lot.Cars().size() << " cars, " << r.moves
        << " swipes, " << r.positionsVisited << " positions, " << r.boardsTried << " lots tried (seed " << o.seed << ")\n";
    return 0;
  } catch (const UsageError& e) {
    err << "ParkingJam: " << e.what() << '\n' << USAGE;
  } catch (const std::invalid_argument& e) {
    err << "ParkingJam: " << e.what() << '\n';
  }
  return 2;
}

}  // namespace ParkingJam::Puzzle
