#include "minigames/GetOut/puzzle/LevelSet.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace GetOut::Puzzle {

namespace {

// One row of the level table; moves is the exact count for the early levels (min = max) and
// a floor for the later ones (max = 0).
struct Row {
    int width;
    int height;
    int exitRow;
    int targetColumn;
    int cars;
    int minMoves;
    int maxMoves;
    std::uint32_t seed;
};

constexpr Row kRows[] = {
    {5, 5, 2, 0, 1, 1, 1, 1},
};

}  // namespace

const std::vector<LevelSpec>& ShippedLevelSpecs() {
    static const std::vector<LevelSpec> specs = [] {
        std::vector<LevelSpec> list;
        int number = 1;
        for (const Row& row : kRows) {
            char name[16];
            std::snprintf(name, sizeof name, "GetOut_%02d", number);
            LevelSpec spec;
            spec.name = name;
            GenerateOptions& o = spec.options;
            o.width = row.width;
            o.height = row.height;
            o.exitRow = row.exitRow;
            o.targetColumn = row.targetColumn;
            o.cars = row.cars;
            o.minMoves = row.minMoves;
            o.maxMoves = row.maxMoves;
            o.seed = row.seed;
            // The first two levels carry the introductory tutorials.
            o.tutorial = number <= 2 ? "GetOut_" + std::to_string(number) : "none";
            list.push_back(spec);
            ++number;
        }
        return list;
    }();
    return specs;
}

std::string GenerateLevelText(const LevelSpec& spec) {
    const GenerateResult result = Generate(spec.options);
    if (!result.found) {
        throw std::runtime_error(spec.name + ": " + result.message);
    }
    return FormatBoard(result.board);
}

std::string LevelListJson(const std::vector<LevelSpec>& specs) {
    std::ostringstream json;
    json << "[\n";
    for (std::size_t i = 0; i < specs.size(); ++i) {
        json << "  {\"name\": \"" << specs[i].name << "\", \"scene\": \"GetOut\", \"data\": \"Levels/GetOut/"
             << specs[i].name << "\"}" << (i + 1 < specs.size() ? "," : "") << '\n';
    }
    json << "]\n";
    return json.str();
}

bool WriteLevelSet(const std::filesystem::path& contentDir, std::ostream& log) {
    const std::filesystem::path levelDir = contentDir / "Levels" / "GetOut";
    std::error_code error;
    std::filesystem::create_directories(levelDir, error);
    if (error) {
        log << "GetOut: cannot create " << levelDir.string() << ": " << error.message() << '\n';
        return false;
    }
    const auto write = [&](const std::filesystem::path& path, const std::string& text) {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << text;
        if (!file) {
            log << "GetOut: cannot write " << path.string() << '\n';
        }
        return static_cast<bool>(file);
    };
    for (const LevelSpec& spec : ShippedLevelSpecs()) {
        const GenerateResult result = Generate(spec.options);
        if (!result.found) {
            log << "GetOut: " << spec.name << ": " << result.message << '\n';
            return false;
        }
        if (!write(levelDir / (spec.name + ".txt"), FormatBoard(result.board))) {
            return false;
        }
        log << spec.name << ": " << spec.options.width << 'x' << spec.options.height << ", "
            << result.board.cars.size() << " cars, " << result.moves << " moves, " << result.boardsTried
            << " boards tried\n";
    }
    return write(contentDir / "GetOutLevels.json", LevelListJson(ShippedLevelSpecs()));
}

}  // namespace GetOut::Puzzle
