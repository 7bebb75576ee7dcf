/*
 * Builds the fixed set of RoadFill levels from a table of sizes, hole ranges and seeds.
 * ShippedLevelSpecs turns the table into named specs, GenerateAll searches their boards in
 * parallel, and WriteLevelSet decorates the results and writes one text per level plus a JSON
 * list. Each level depends on its own spec alone, so thread timing does not affect which board it
 * gets. GenerateLevelText takes the same steps for a single spec.
 */
#include "minigames/RoadFill/puzzle/LevelSet.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace RoadFill::Puzzle {

namespace {

// The table below fills these by position, so the field order must match its columns.
struct Row {
  int width;
  int height;
  int minHoles;
  int maxHoles;
  bool unique;
  std::uint32_t seed;
};

// Board sizes grow in play order; within a size the holes, which steer the road, get fewer.
// Up to 7x7 every board has exactly one road; the largest boards have several but far more
// ways to strand a corner.
constexpr Row ROWS[] = {
    {3, 3, 1, 1, true, 1},   {3, 4, 1, 2, true, 2},   {4, 4, 0, 0, true, 3},   {4, 4, 1, 2, true, 4},
    {4, 5, 1, 2, true, 5},   {4, 5, 0, 1, true, 6},   {5, 5, 2, 3, true, 7},   {5, 5, 1, 2, true, 8},
    {5, 5, 0, 1, true, 9},   {5, 6, 2, 3, true, 10},  {5, 6, 1, 3, true, 11},  {6, 6, 3, 5, true, 12},
    {6, 6, 2, 4, true, 13},  {6, 6, 1, 3, true, 14},  {6, 7, 3, 6, true, 15},  {6, 7, 2, 5, true, 16},
    {7, 7, 5, 9, true, 17},  {7, 7, 5, 9, true, 18},  {7, 7, 4, 8, true, 19},  {7, 8, 4, 8, false, 20},
    {7, 8, 2, 5, false, 21}, {7, 9, 3, 6, false, 22}, {8, 8, 2, 5, false, 23}, {8, 9, 2, 4, false, 24},
};

// Decorations: one above the board (anchor TOP) and one below it (anchor BOTTOM), in turn.
constexpr const char* TOP_DECORATIONS[] = {"Decor/TreesTop", "Decor/HousesTop"};
constexpr const char* BOTTOM_DECORATIONS[] = {"Decor/LampsBottom", "Decor/BushesBottom"};
constexpr int ANCHOR_TOP = 5;
constexpr int ANCHOR_BOTTOM = 7;

}  // namespace

const std::vector<LevelSpec>& ShippedLevelSpecs() {
  // Built once, on the first call; later calls return the same vector, so references to it stay
  // valid.
  static const std::vector<LevelSpec> specs = [] {
    std::vector<LevelSpec> list;
    int number = 1;
    for (const Row& row : ROWS) {
      char name[32];
      // Names follow the table position, from RoadFill_01 on. Inserting a row renames every level
      // after it.
      std::snprintf(name, sizeof name, "RoadFill_%02d", number++);
      // Fields not set below keep their defaults: fov stays 0, so Generate fits the camera to the
      // board, and maxBoards stays 20000.
      LevelSpec spec;
      spec.name = name;
      spec.options.width = row.width;
      spec.options.height = row.height;
      spec.options.minHoles = row.minHoles;
      spec.options.maxHoles = row.maxHoles;
      spec.options.seed = row.seed;
      spec.options.requireUnique = row.unique;
      list.push_back(spec);
    }
    return list;
  }();
  return specs;
}

namespace {

Grid Decorated(const LevelSpec& spec, Grid grid) {
  // The seed, not the list position, picks the scenery. The top changes with each seed and the
  // bottom with every second one, so four seeds in a row show all four pairs: seed 1 gives
  // HousesTop with LampsBottom, seed 2 gives TreesTop with BushesBottom.
  const auto number = static_cast<int>(spec.options.seed);
  grid.decorations.push_back({ANCHOR_TOP, TOP_DECORATIONS[number % 2]});
  grid.decorations.push_back({ANCHOR_BOTTOM, BOTTOM_DECORATIONS[(number / 2) % 2]});
  return grid;
}

// Levels are independent searches, so they run on all cores; each keeps its own seed.
std::vector<GenerateResult> GenerateAll(const std::vector<LevelSpec>& specs) {
  // Sized up front so that each thread writes to its own element and the vector never reallocates
  // while they run.
  std::vector<GenerateResult> results(specs.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    // The atomic increment hands each index to one thread alone. A thread that draws an index past
    // the end stops, so long searches do not hold up the other threads.
    for (std::size_t i = next++; i < specs.size(); i = next++) {
      results[i] = Generate(specs[i].options);
    }
  };
  // hardware_concurrency may return 0 when the count is unknown; the clamp still starts one thread
  // then, and six at most.
  std::vector<std::thread> threads(std::clamp(std::thread::hardware_concurrency(), 1u, 6u));
  for (std::thread& thread : threads) {
    thread = std::thread(work);
  }
  // The threads use this function's locals by reference, so all of them must finish before it
  // returns.
  for (std::thread& thread : threads) {
    thread.join();
  }
  return results;
}

}  // namespace

std::string GenerateLevelText(const LevelSpec& spec) {
  const GenerateResult result = Generate(spec.options);
  if (!result.found) {
    // The caller gets text or an exception, never a partial level.
    throw std::runtime_error(spec.name + ": " + result.message);
  }
  return FormatGrid(Decorated(spec, result.grid));
}

std::string LevelListJson(const std::vector<LevelSpec>& specs) {
  std::ostringstream json;
  // Names are inserted without escaping, so they must not hold quotes or backslashes.
  json << "{\n  \"items\": [\n";
  for (std::size_t i = 0; i < specs.size(); ++i) {
    // The data path is the level file's path under the content directory without ".txt", so it
    // must change together with WriteLevelSet. The last item gets no comma, as JSON requires.
    json << "    {\"name\": \"" << specs[i].name << "\", \"scene\": \"RoadFill\", \"data\": \"Levels/RoadFill/"
         << specs[i].name << "\"}" << (i + 1 < specs.size() ? "," : "") << '\n';
  }
  json << "  ]\n}\n";
  return json.str();
}

bool WriteLevelSet(const std::filesystem::path& contentDir, std::ostream& log) {
  const std::filesystem::path levelDir = contentDir / "Levels" / "RoadFill";
  std::error_code error;
  // A directory that already exists is not an error.
  std::filesystem::create_directories(levelDir, error);
  if (error) {
    log << "RoadFill: cannot create " << levelDir.string() << ": " << error.message() << '\n';
    return false;
  }
  const auto write = [&](const std::filesystem::path& path, const std::string& text) {
    // Binary mode keeps '\n' as written on every platform; trunc replaces the old content.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file) {
      log << "RoadFill: cannot write " << path.string() << '\n';
    }
    return static_cast<bool>(file);
  };
  const std::vector<LevelSpec>& specs = ShippedLevelSpecs();
  // All searches finish before the first level is written, and the results come back in the order
  // of the specs.
  const std::vector<GenerateResult> results = GenerateAll(specs);
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const LevelSpec& spec = specs[i];
    const GenerateResult& result = results[i];
    if (!result.found) {
      log << "RoadFill: " << spec.name << ": " << result.message << '\n';
      // Stops at the first level without a board. Files written for earlier levels stay in place,
      // and the JSON list is left as it was.
      return false;
    }
    if (!write(levelDir / (spec.name + ".txt"), FormatGrid(Decorated(spec, result.grid)))) {
      return false;
    }
    log << spec.name << ": " << spec.options.width << 'x' << spec.options.height << ", "
        << spec.options.width * spec.options.height - result.grid.RoadCount() << " holes, " << result.solve.moves
        << " moves, " << result.solve.positionsVisited << " positions, " << result.boardsTried << " boards tried\n";
  }
  // Written last, so the list is renewed only after the loop has got through every level it names.
  return write(contentDir / "RoadFillLevels.json", LevelListJson(specs));
}

}  // namespace RoadFill::Puzzle
