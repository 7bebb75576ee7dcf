/*
 * Runs the level generator from command-line words. The words are first paired into a map of
 * flags, then converted to GenerateOptions, and the generated board is written as level data text.
 * Asking for the level set takes a separate path that skips the other options. Errors in the words
 * or in the option values are thrown from below and turned into messages and an exit code in
 * RunGenerateCommand.
 */
#include "minigames/GetOut/puzzle/GenerateCommand.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <stdexcept>

#include "minigames/GetOut/puzzle/Generator.h"
#include "minigames/GetOut/puzzle/LevelSet.h"

namespace GetOut::Puzzle {

namespace {

constexpr const char* USAGE =
    "usage: levels generate --game GetOut [--width W] [--height H] [--exit-row R] [--target-column X]\n"
    "       [--cars N] [--min-moves M] [--max-moves M] [--seed S] [--long-cars PERCENT]\n"
    "       [--max-boards N] [--tutorial NAME] [--fov DEGREES]\n"
    "   or: levels generate --game GetOut --write-set CONTENT_DIR\n";

// A type of its own lets the command tell badly formed words, which are answered with the usage
// text, from well-formed values that the generator refuses.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::int64_t ToInteger(const std::string& flag, const std::string& text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: "12x" stops early and is refused, and so are an empty text
  // and a leading plus.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    throw UsageError(flag + " expects an integer, got '" + text + "'");
  }
  return value;
}

// Reads "--flag value" pairs; every flag takes exactly one value.
std::map<std::string, std::string> ReadFlags(const std::vector<std::string>& args) {
  static const std::vector<std::string> known{
      "--game",      "--width", "--height",    "--exit-row",   "--target-column", "--cars", "--min-moves",
      "--max-moves", "--seed",  "--long-cars", "--max-boards", "--tutorial",      "--fov",  "--write-set"};
  std::map<std::string, std::string> flags;
  // Steps over a flag and its value together. The value is taken as it stands, even if it looks
  // like a flag, and a repeated flag keeps its last value.
  for (std::size_t i = 0; i < args.size(); i += 2) {
    if (std::find(known.begin(), known.end(), args[i]) == known.end()) {
      throw UsageError("unknown option '" + args[i] + "'");
    }
    if (i + 1 >= args.size()) {
      throw UsageError(args[i] + " needs a value");
    }
    flags[args[i]] = args[i + 1];
  }
  // The game name may be left out, but if given it has to match.
  if (flags.contains("--game") && flags["--game"] != "GetOut") {
    throw UsageError("this generator makes GetOut levels, not '" + flags["--game"] + "'");
  }
  return flags;
}

// Fills in the options that were given and leaves defaults for the others. Range checks are left
// to the generator, which sees all values together.
GenerateOptions ReadOptions(std::map<std::string, std::string>& flags) {
  const auto integer = [&](const std::string& flag, std::int64_t fallback) {
    return flags.contains(flag) ? ToInteger(flag, flags[flag]) : fallback;
  };
  GenerateOptions o;
  o.width = static_cast<int>(integer("--width", o.width));
  o.height = static_cast<int>(integer("--height", o.height));
  // Width and height must be read before this, since the defaults depend on them: a 6x6 board gets
  // exit row (6 - 1) / 2 = 2 and up to 36 / 3 = 12 cars.
  o.exitRow = static_cast<int>(integer("--exit-row", (o.height - 1) / 2));
  o.targetColumn = static_cast<int>(integer("--target-column", 0));
  o.cars = static_cast<int>(integer("--cars", o.width * o.height / 3));
  o.minMoves = static_cast<int>(integer("--min-moves", o.minMoves));
  o.maxMoves = static_cast<int>(integer("--max-moves", 0));
  // The conversion wraps modulo 2^32, so seed -1 becomes 4294967295, and the summary prints that
  // number.
  o.seed = static_cast<std::uint32_t>(integer("--seed", o.seed));
  o.longCarPercent = static_cast<int>(integer("--long-cars", o.longCarPercent));
  o.maxBoards = static_cast<int>(integer("--max-boards", o.maxBoards));
  if (flags.contains("--tutorial")) {
    o.tutorial = flags["--tutorial"];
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
    // Tested before the options are read, so the values of other flags given alongside are not
    // even parsed.
    if (flags.contains("--write-set")) {
      return WriteLevelSet(flags["--write-set"], err) ? 0 : 1;
    }
    const GenerateOptions options = ReadOptions(flags);
    const GenerateResult result = Generate(options);
    if (!result.found) {
      err << "GetOut: " << result.message << '\n';
      return 1;
    }
    // Only level data goes to out, so it can be redirected straight into a level file; the summary
    // goes to err.
    out << FormatBoard(result.board);
    err << "GetOut: " << options.width << 'x' << options.height << " board, " << result.board.cars.size() << " cars, "
        << result.moves << " moves, " << result.positions << " connected positions, " << result.boardsTried
        << " boards tried (seed " << options.seed << ")\n";
    return 0;
  } catch (const UsageError& error) {
    err << "GetOut: " << error.what() << '\n' << USAGE;
  } catch (const std::invalid_argument& error) {
    err << "GetOut: " << error.what() << '\n';
  }
  return 2;
}

}  // namespace GetOut::Puzzle
