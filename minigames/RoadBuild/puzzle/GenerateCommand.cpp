#include "minigames/RoadBuild/puzzle/GenerateCommand.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <stdexcept>

#include "minigames/RoadBuild/puzzle/Generator.h"
#include "minigames/RoadBuild/puzzle/LevelSet.h"

namespace RoadBuild::Puzzle {

namespace {

constexpr const char* USAGE =
    "usage: levels generate --game RoadBuild [--width W] [--height H] [--colors N] [--min-moves M]\n"
    "       [--max-moves M] [--min-route N] [--decoys PERCENT] [--tees PERCENT] [--double-curves PERCENT]\n"
    "       [--crossings PERCENT] [--require KIND,KIND...] [--seed S] [--max-boards N] [--tutorial NAME]\n"
    "       [--fov DEGREES]\n"
    "   or: levels generate --game RoadBuild --write-set CONTENT_DIR\n";

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::int64_t ToInteger(const std::string& flag, const std::string& text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    throw UsageError(flag + " expects an integer, got '" + text + "'");
  return value;
}

}  // namespace

int RunGenerateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  static const std::vector<std::string> known{"--game",      "--width", "--height", "--colors",     "--min-moves",
                                              "--max-moves", "--min-route", "--decoys", "--tees", "--seed",
                                              "--max-boards", "--tutorial", "--fov",    "--write-set", "--double-curves",
                                              "--crossings", "--require"};
  try {
    std::map<std::string, std::string> flags;
    for (std::size_t i = 0; i < args.size(); i += 2) {
      if (std::find(known.begin(), known.end(), args[i]) == known.end()) throw UsageError("unknown option '" + args[i] + "'");
      if (i + 1 >= args.size()) throw UsageError(args[i] + " needs a value");
      flags[args[i]] = args[i + 1];
    }
    if (flags.contains("--game") && flags["--game"] != "RoadBuild")
      throw UsageError("this generator makes RoadBuild levels, not '" + flags["--game"] + "'");
    if (flags.contains("--write-set")) return WriteLevelSet(flags["--write-set"], err) ? 0 : 1;
    const auto integer = [&](const std::string& flag, std::int64_t fallback) {
      return flags.contains(flag) ? ToInteger(flag, flags[flag]) : fallback;
    };
    GenerateOptions o;
    o.width = static_cast<int>(integer("--width", o.width));
    o.height = static_cast<int>(integer("--height", o.height));
    o.colors = static_cast<int>(integer("--colors", o.colors));
    o.minMoves = static_cast<int>(integer("--min-moves", o.minMoves));
    o.maxMoves = static_cast<int>(integer("--max-moves", o.maxMoves));
    o.minRoute = static_cast<int>(integer("--min-route", o.minRoute));
    o.decoyPercent = static_cast<int>(integer("--decoys", o.decoyPercent));
    o.teePercent = static_cast<int>(integer("--tees", o.teePercent));
    o.doubleCurvePercent = static_cast<int>(integer("--double-curves", o.doubleCurvePercent));
    o.crossPercent = static_cast<int>(integer("--crossings", o.crossPercent));
    if (flags.contains("--require")) {
      std::string list = flags["--require"];
      for (std::size_t at = 0; at <= list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        if (comma > at) o.requiredKinds.push_back(list.substr(at, comma - at));
        at = comma + 1;
      }
    }
    o.seed = static_cast<std::uint32_t>(integer("--seed", o.seed));
    o.maxBoards = static_cast<int>(integer("--max-boards", o.maxBoards));
    if (flags.contains("--tutorial")) o.tutorial = flags["--tutorial"];
    if (flags.contains("--fov")) {
      const std::string& text = flags["--fov"];
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), o.fov);
      if (text.empty() || error != std::errc() || end != text.data() + text.size() || o.fov <= 0.0)
        throw UsageError("--fov expects a positive decimal number, got '" + text + "'");
    }
    const GenerateResult r = Generate(o);
    if (!r.found) {
      err << "RoadBuild: " << r.message << '\n';
      return 1;
    }
    out << FormatBoard(r.board);
    err << "RoadBuild: " << o.width << 'x' << o.height << " board, " << o.colors << " colours, " << r.board.blocks.size()
        << " blocks, " << r.solve.moves << " taps, " << r.boardsTried << " boards tried (seed " << o.seed << ")\n";
    return 0;
  } catch (const UsageError& e) {
    err << "RoadBuild: " << e.what() << '\n' << USAGE;
  } catch (const std::invalid_argument& e) {
    err << "RoadBuild: " << e.what() << '\n';
  }
  return 2;
}

}  // namespace RoadBuild::Puzzle
