/*
 * Reads one save file, decodes it as the game would load it and prints the result as JSON, with
 * notes on err and the verdict in the exit code. A whole pending copy beside the file takes
 * precedence over the file itself. The chosen bytes go through LoadSave, whose report decides
 * which fields are listed as defaults and which warnings or error are added. The exit code is 0
 * for a full read, 3 with warnings, 2 when the read stopped early and 1 for wrong usage or nothing
 * readable.
 */
#include "app/SaveTool.h"

#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "core/application/LevelProgress.h"
#include "core/application/GameApplication.h"
#include "core/application/SaveFile.h"
#include "platform/engine/Resources.h"
#include "platform/storage/Files.h"
#include "platform/storage/SaveWriter.h"

namespace App {

namespace {
nlohmann::json Hashes(const std::set<LevelHash>& hashes) {
  // Starts as an explicit array because a default json value is null: an empty set must print as
  // [], not null.
  nlohmann::json a = nlohmann::json::array();
  for (auto& h : hashes) a.push_back(h.ToHex());
  return a;
}

std::vector<std::string> SplitNames(const std::string& s) {
  std::vector<std::string> names;
  size_t start = 0;
  // The bound includes s.size(), where a trailing comma leaves start; substr is still valid there
  // and gives an empty name, which is dropped. "A,,B," gives A and B.
  while (start <= s.size()) {
    size_t c = s.find(',', start);
    std::string n = s.substr(start, c == std::string::npos ? std::string::npos : c - start);
    if (!n.empty()) names.push_back(n);
    if (c == std::string::npos) break;
    start = c + 1;
  }
  return names;
}

// The bonus stamina a file without one loads with: the shipped game parameters' value.
int FullStamina() {
  // A missing table, or an exception while loading or parsing it, must not stop the tool, so both
  // end at the built-in default below.
  try {
    Platform::Resources resources(DefaultContentDir());
    if (auto text = resources.LoadText("Data/game_params"))
      return GameApplication::ReadGameParams(
                 Ini::Reader(GameApplication::DataTableSyntax()).Parse(text->text, text->file))
          .bonusStamina;
  } catch (const std::exception&) {
  }
  return GameParams{}.bonusStamina;
}
}  // namespace

int RunSaveShow(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
  Args a(argv);
  auto levels = a.Value("--levels");
  auto rest = a.Rest();
  if (!a.error.empty() || rest.size() != 1) {
    err << "usage: minicars save show FILE [--levels NAME,NAME,...]\n";
    return 1;
  }
  const std::string& file = rest[0];
  std::string error;
  auto bytes = Platform::ReadInputFile(file, MAX_SAVE_FILE_BYTES, "a save file", &error);
  // A whole pending copy beside the file is what the game commits and loads at its next start.
  std::string pending = file + Platform::SaveWriter::PENDING_SUFFIX;
  std::string pendingError;
  bool noPending = false;
  // The limit is a save's size plus the head a pending copy carries, so the largest save still
  // fits.
  auto copy = Platform::ReadInputFile(pending, MAX_SAVE_FILE_BYTES + Platform::SaveWriter::PENDING_HEAD_BYTES,
                                      "a pending copy of a save", &pendingError, &noPending);
  auto fromCopy = copy ? Platform::SaveWriter::DecodePending(*copy) : std::nullopt;
  if (fromCopy) {
    bytes = std::move(fromCopy);
    err << "minicars save show: " << file << ": showing its pending copy " << pending
        << ", which the game commits and loads at its next start\n";
  } else if (!noPending) {
    err << "minicars save show: " << (copy ? pending + ": damaged" : pendingError) << "; the game keeps " << file
        << " as it is\n";
  }
  // With a good pending copy bytes is set even if the file itself could not be read, so the file's
  // error counts just here.
  if (!bytes) {
    err << "minicars save show: " << error << "\n";
    return 1;
  }
  // What the game loads: fields the file lacks show their defaults, listed under "defaults".
  SaveReadResult r;
  SaveContents c = LoadSave(*bytes, FullStamina(), r);
  nlohmann::json j = nlohmann::json::object();
  j["source"] = fromCopy ? pending : file;
  if (r.version >= 0) j["version"] = r.version;
  j["levels"] = Hashes(c.levels);
  j["cash"] = c.cash;
  j["items"] = Hashes(c.items);
  j["stamina"] = c.stamina;
  nlohmann::json defaults = nlohmann::json::array();
  for (auto [has, name] : {std::pair{r.hasLevels, "levels"}, std::pair{r.hasCash, "cash"},
                           std::pair{r.hasItems, "items"}, std::pair{r.hasStamina, "stamina"}})
    if (!has) defaults.push_back(name);
  if (!defaults.empty()) j["defaults"] = defaults;
  if (!r.warnings.empty()) j["warnings"] = r.warnings;
  if (levels) {
    // The same filtering and numbering the game applies to its level list.
    auto names = SplitNames(*levels);
    LevelListProgress p = FilterLevelList(names, c.levels);
    nlohmann::json finished = nlohmann::json::array();
    // One entry for each hash the filter returned, in that order.
    for (auto& h : p.hashes) finished.push_back(c.levels.count(h) != 0);
    j["finished"] = finished;
    j["levelIndices"] = p.indices;
    j["numPlayedLevels"] = p.numPlayedLevels;
    j["startLevelNumber"] = p.startLevelNumber;
  }
  // A read that stopped early still prints what LoadSave returned, with the reason and the byte
  // offset added.
  if (!r.complete) {
    j["error"] = r.error;
    j["stoppedAt"] = r.stoppedAt;
  }
  out << j.dump(2) << "\n";
  if (!r.complete) {
    err << "minicars save show: " << rest[0] << ": " << r.error << " (byte " << r.stoppedAt << ")\n";
    return 2;
  }
  for (auto& w : r.warnings) err << "minicars save show: " << rest[0] << ": " << w << "\n";
  return r.warnings.empty() ? 0 : 3;
}

}  // namespace App
