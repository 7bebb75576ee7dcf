#include "minigames/RoadFill/puzzle/GenerateCommand.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <stdexcept>

#include "minigames/RoadFill/puzzle/Generator.h"
#include "minigames/RoadFill/puzzle/LevelSet.h"

namespace RoadFill::Puzzle {

namespace {

constexpr const char* USAGE =
    "usage: levels generate --game RoadFill [--width W] [--height H] [--min-holes N] [--max-holes N]\n"
    "       [--blocked N] [--unique yes|no] [--seed S] [--max-boards N] [--fov DEGREES]\n"
    "   or: levels generate --game RoadFill --write-set CONTENT_DIR\n";

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::int64_t ToInteger(const std::string& flag, const std::string& text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    throw UsageError(flag + " expects an integer, got '" + text + "'");
  }
  return value;
}

std::map<std::string, std::string> ReadFlags(const std::vector<std::string>& args) {
  static const std::vector<std::string> known{"--game", "--width",      "--height", "--min-holes", "--max-holes",
                                              "--unique", "--seed", "--max-boards", "--fov", "--write-set", "--blocked"};
  std::map<std::string, std::string> flags;
  for (std::size_t i = 0; i < args.size(); i += 2) {
    if (std::find(known.begin(), known.end(), args[i]) == known.end()) {
      throw UsageError("unknown option '" + args[i] + "'");
    }
    if (i + 1 >= args.size()) {
      throw UsageError(args[i] + " needs a value");
    }
    flags[args[i]] = args[i + 1];
  }
  if (flags.contains("--game") && flags["--game"] != "RoadFill") {
    throw UsageError("this generator makes RoadFill levels, not '" + flags["--game"] + "'");
  }
  return flags;
}

GenerateOptions ReadOptions(std::map<std::string, std::string>& flags) {
  const auto integer = [&](const std::string& flag, std::int64_t fallback) {
    return flags.contains(flag) ? ToInteger(flag, flags[flag]) : fallback;
  };
  GenerateOptions o;
  o.width = static_cast<int>(integer("--width", o.width));
  o.height = static_cast<int>(integer("--height", o.height));
  o.minHoles = static_cast<int>(integer("--min-holes", o.minHoles));
  o.maxHoles = static_cast<int>(integer("--max-holes", std::max(o.minHoles, o.maxHoles)));
  o.blocked = static_cast<int>(integer("--blocked", o.blocked));
  o.seed = static_cast<std::uint32_t>(integer("--seed", o.seed));
  o.maxBoards = static_cast<int>(integer("--max-boards", o.maxBoards));
  if (flags.contains("--unique")) {
    const std::string& u = flags["--unique"];
    if (u != "yes" && u != "no") {
      throw UsageError("--unique expects yes or no, got '" + u + "'");
    }
    o.requireUnique = u == "yes";
  }
  if (flags.contains("--fov")) {
    const std::string& text = flags["--fov"];
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), o.fov);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || o.fov <= 0.0) {
      throw UsageError("--fov expects a positive decimal number, got '" + text + "'");
    }
  }
  return o;
}

}  // namespace

int RunGenerateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    std::map<std::string, std::string> flags = ReadFlags(args);
    if (flags.contains("--write-set")) {
      return WriteLevelSet(flags["--write-set"], err) ? 0 : 1;
    }
    const GenerateOptions options = ReadOptions(flags);
    const GenerateResult result = Generate(options);
    if (!result.found) {
      err << "RoadFill: " << result.message << '\n';
      return 1;
    }
    out << FormatGrid(result.grid);
    err << "RoadFill: " << options.width << 'x' << options.height << " board, "
        << options.width * options.height - result.grid.RoadCount() << " holes, " << result.solve.moves << " moves, "
        << (result.solve.unique ? "one road" : "several roads") << ", " << result.boardsTried
        << " boards tried (seed " << options.seed << ")\n";
    return 0;
  } catch (const UsageError& error) {
    err << "RoadFill: " << error.what() << '\n' << USAGE;
  } catch (const std::invalid_argument& error) {
    err << "RoadFill: " << error.what() << '\n';
  }
  return 2;
}

}  // namespace RoadFill::Puzzle
