#include "minigames/RoadFill/puzzle/LevelSet.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "minigames/RoadFill/puzzle/Similarity.h"

namespace RoadFill::Puzzle {

namespace {

struct Row {
  int width;
  int height;
  int blocked;  // cells closed before the road is walked
  int minHoles;
  int maxHoles;
  std::uint32_t seed;
};

// Play order is the order of the positions the solver visits to find the one road and rule out
// every other, each level at least a tenth above the one before; no two boards share more than
// 68 % of their cells under any turn, mirror or shift (the level set refuses more than 70 %).
// Every board has exactly one road. The seeds were picked from a wide pool of generated boards.
constexpr Row ROWS[] = {
    {3, 3, 2, 2, 3, 1},  // 9 positions
    {3, 4, 3, 3, 4, 2},  // 12 positions
    {3, 4, 1, 1, 2, 1},  // 17 positions
    {4, 5, 3, 3, 4, 8},  // 23 positions
    {5, 6, 9, 9, 11, 7},  // 32 positions
    {4, 4, 0, 0, 1, 6},  // 43 positions
    {5, 7, 6, 6, 8, 4},  // 59 positions
    {5, 5, 0, 0, 2, 4},  // 81 positions
    {6, 8, 7, 7, 10, 8},  // 111 positions
    {6, 7, 8, 8, 11, 9},  // 125 positions
    {6, 6, 8, 8, 10, 6},  // 140 positions
    {7, 8, 8, 8, 11, 13},  // 158 positions
    {4, 6, 0, 0, 1, 1},  // 186 positions
    {7, 7, 7, 7, 10, 16},  // 235 positions
    {6, 7, 9, 9, 12, 1},  // 269 positions
    {8, 8, 9, 9, 13, 63},  // 388 positions
    {7, 7, 7, 7, 10, 7},  // 597 positions
    {5, 6, 0, 0, 2, 3},  // 791 positions
    {6, 8, 3, 3, 6, 33},  // 983 positions
    {7, 8, 6, 6, 9, 12},  // 1665 positions
    {7, 9, 6, 6, 10, 47},  // 3297 positions
    {7, 8, 8, 8, 11, 11},  // 3921 positions
    {6, 7, 0, 0, 3, 7},  // 6631 positions
    {8, 8, 6, 6, 10, 56},  // 12124 positions
};

// Decorations: one above the board (anchor TOP) and one below it (anchor BOTTOM), in turn.
constexpr const char* TOP_DECORATIONS[] = {"Decor/TreesTop", "Decor/HousesTop"};
constexpr const char* BOTTOM_DECORATIONS[] = {"Decor/LampsBottom", "Decor/BushesBottom"};
constexpr int ANCHOR_TOP = 5;
constexpr int ANCHOR_BOTTOM = 7;

}  // namespace

const std::vector<LevelSpec>& ShippedLevelSpecs() {
  static const std::vector<LevelSpec> specs = [] {
    std::vector<LevelSpec> list;
    int number = 1;
    for (const Row& row : ROWS) {
      char name[32];
      std::snprintf(name, sizeof name, "RoadFill_%02d", number++);
      LevelSpec spec;
      spec.name = name;
      spec.options.width = row.width;
      spec.options.height = row.height;
      spec.options.minHoles = row.minHoles;
      spec.options.maxHoles = row.maxHoles;
      spec.options.blocked = row.blocked;
      spec.options.seed = row.seed;
      spec.options.requireUnique = true;
      list.push_back(spec);
    }
    return list;
  }();
  return specs;
}

namespace {

Grid Decorated(const LevelSpec& spec, Grid grid) {
  const auto number = static_cast<int>(spec.options.seed);
  grid.decorations.push_back({ANCHOR_TOP, TOP_DECORATIONS[number % 2]});
  grid.decorations.push_back({ANCHOR_BOTTOM, BOTTOM_DECORATIONS[(number / 2) % 2]});
  return grid;
}

// Levels are independent searches, so they run on all cores; each keeps its own seed.
std::vector<GenerateResult> GenerateAll(const std::vector<LevelSpec>& specs) {
  std::vector<GenerateResult> results(specs.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < specs.size(); i = next++) {
      results[i] = Generate(specs[i].options);
    }
  };
  std::vector<std::thread> threads(std::clamp(std::thread::hardware_concurrency(), 1u, 6u));
  for (std::thread& thread : threads) {
    thread = std::thread(work);
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  return results;
}

}  // namespace

std::vector<std::string> SetProblems(const std::vector<Grid>& boards) {
  std::vector<std::string> problems;
  std::int64_t last = -1;
  for (std::size_t i = 0; i < boards.size(); ++i) {
    const std::int64_t positions = Solve(boards[i]).positionsVisited;
    if (positions <= last) {
      problems.push_back("board " + std::to_string(i + 1) + ": " + std::to_string(positions) +
                         " solver positions, not above the " + std::to_string(last) + " of the board before");
    }
    last = positions;
    for (std::size_t j = 0; j < i; ++j) {
      const double shared = SharedCells(boards[i], boards[j]);
      if (shared > MAX_SHARED_CELLS) {
        problems.push_back("boards " + std::to_string(j + 1) + " and " + std::to_string(i + 1) + " share " +
                           std::to_string(static_cast<int>(shared * 100)) + " % of their cells");
      }
    }
  }
  return problems;
}

std::string GenerateLevelText(const LevelSpec& spec) {
  const GenerateResult result = Generate(spec.options);
  if (!result.found) {
    throw std::runtime_error(spec.name + ": " + result.message);
  }
  return FormatGrid(Decorated(spec, result.grid));
}

std::string LevelListJson(const std::vector<LevelSpec>& specs) {
  std::ostringstream json;
  json << "{\n  \"items\": [\n";
  for (std::size_t i = 0; i < specs.size(); ++i) {
    json << "    {\"name\": \"" << specs[i].name << "\", \"scene\": \"RoadFill\", \"data\": \"Levels/RoadFill/"
         << specs[i].name << "\"}" << (i + 1 < specs.size() ? "," : "") << '\n';
  }
  json << "  ]\n}\n";
  return json.str();
}

bool WriteLevelSet(const std::filesystem::path& contentDir, std::ostream& log) {
  const std::filesystem::path levelDir = contentDir / "Levels" / "RoadFill";
  std::error_code error;
  std::filesystem::create_directories(levelDir, error);
  if (error) {
    log << "RoadFill: cannot create " << levelDir.string() << ": " << error.message() << '\n';
    return false;
  }
  const auto write = [&](const std::filesystem::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file) {
      log << "RoadFill: cannot write " << path.string() << '\n';
    }
    return static_cast<bool>(file);
  };
  const std::vector<LevelSpec>& specs = ShippedLevelSpecs();
  const std::vector<GenerateResult> results = GenerateAll(specs);
  std::vector<Grid> boards;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    if (!results[i].found) {
      log << "RoadFill: " << specs[i].name << ": " << results[i].message << '\n';
      return false;
    }
    boards.push_back(results[i].grid);
  }
  if (const std::vector<std::string> problems = SetProblems(boards); !problems.empty()) {
    for (const std::string& problem : problems) log << "RoadFill: " << problem << '\n';
    return false;
  }
  double mostShared = 0;
  for (std::size_t i = 0; i < boards.size(); ++i)
    for (std::size_t j = 0; j < i; ++j) mostShared = std::max(mostShared, SharedCells(boards[i], boards[j]));
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const LevelSpec& spec = specs[i];
    const GenerateResult& result = results[i];
    if (!write(levelDir / (spec.name + ".txt"), FormatGrid(Decorated(spec, result.grid)))) {
      return false;
    }
    log << spec.name << ": " << spec.options.width << 'x' << spec.options.height << ", "
        << spec.options.width * spec.options.height - result.grid.RoadCount() << " holes, " << result.solve.moves
        << " moves, " << result.solve.positionsVisited << " positions, " << result.boardsTried << " boards tried\n";
  }
  log << "RoadFill: at most " << static_cast<int>(mostShared * 1000) / 10.0 << " % of cells shared by two boards\n";
  return write(contentDir / "RoadFillLevels.json", LevelListJson(specs));
}

}  // namespace RoadFill::Puzzle
