/*
 * Moves a player's data folder into and out of recordings, and prints what a recording holds.
 * SnapshotDataFolder turns a folder into a list of named byte blocks; PrepareReplay does the
 * reverse, writing such a list to disk and filling the play options from the recording's header.
 * RunReplay leads to a summary that reads the file without playing it. Failures are written to the
 * error stream and come back as non-zero codes.
 */
#include "app/ReplayTool.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <map>
#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "platform/storage/Files.h"

namespace App {

namespace fs = std::filesystem;

// Looks at the folder and one level of subfolders; deeper ones are not entered. Names are relative
// with "/", such as "sub/a.bin". A missing folder gives an empty list, and a file that cannot be
// read or breaks a limit is left out without a message.
std::vector<Replay::DataFile> SnapshotDataFolder(const std::string& dir) {
  std::vector<Replay::DataFile> files;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return files;
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir, ec)) {
    std::string name = e.path().filename().string();
    if (e.is_regular_file(ec)) {
      names.push_back(name);
    } else if (e.is_directory(ec) && name != "replays") {
      for (auto& inner : fs::directory_iterator(e.path(), ec))
        if (inner.is_regular_file(ec)) names.push_back(name + "/" + inner.path().filename().string());
    }
  }
  // Directory iteration has no fixed order. Sorting makes the list repeatable and also settles
  // which files are dropped when a limit is reached.
  std::sort(names.begin(), names.end());
  size_t total = 0;
  for (auto& name : names) {
    if (!Replay::ValidDataFileName(name) || files.size() >= Replay::MAX_DATA_FILES) continue;
    std::string path = Platform::JoinPath(dir, name);
    auto size = fs::file_size(path, ec);
    // The size is tested before reading, so an oversized file is not loaded. Skipping does not end
    // the loop: with 10 bytes left of the total, a 12-byte file is passed over and a later 8-byte
    // one still fits.
    if (ec || size > Replay::MAX_DATA_FILE || total + size > Replay::MAX_DATA_TOTAL) continue;
    auto bytes = Platform::ReadFile(path);
    if (!bytes) continue;
    total += bytes->size();
    files.push_back({name, std::move(*bytes)});
  }
  return files;
}

// Returns 0 when ready, 1 when the named data folder already has content, and 2 when reading,
// parsing or writing fails. Options may be partly overwritten on failure.
int PrepareReplay(const std::string& path, PlayOptions& o, std::ostream& err) {
  auto file = std::make_shared<Replay::File>();
  try {
    *file = Replay::ReadFile(path);
  } catch (const Replay::FormatError& e) {
    err << "minicars play: " << e.what() << "\n";
    return 2;
  }
  const Replay::Header& h = file->header;
  // With exceptions off, malformed text yields a discarded value, which is not an object, so it
  // takes the same error path as valid JSON like [1].
  nlohmann::json play = nlohmann::json::parse(h.play, nullptr, false);
  if (!play.is_object()) {
    err << "minicars play: " << path << ": the \"play\" line is not a JSON object\n";
    return 2;
  }
  // Another build may play differently; it plays with a warning, and the state hashes tell
  // where it parts from the recording.
  if (h.build != Replay::BuildId())
    err << "replay: warning: recorded by build " << h.build << ", this is " << Replay::BuildId()
        << "; it may part from the recording\n";
  // From format 2 on the server's answers and the sound device's clock are in the frames.
  if (h.version < 2 && h.online)
    err << "replay: warning: the run was online; the server's answers are not in the replay\n";
  if (h.version < 2 && h.deviceAudio)
    err << "replay: warning: the songs were timed by a sound device; rhythm levels may part from the recording\n";
  // The recording's values replace those already in the options. Keys missing from the play line
  // fall back to the defaults of PlayOptions.
  o.seed = h.seed;
  o.level = play.value("level", std::string());
  o.ads = play.value("ads", false);
  o.bonus = play.value("bonus", true);
  o.windowWidth = h.screenWidth;
  o.windowHeight = h.screenHeight;
  // An online run in format 1 is replayed offline, while one in format 2 keeps the network on.
  o.offline = !(h.online && h.version >= 2);
  o.server = play.value("server", std::string());
  if (h.dataFolder) {
    std::error_code ec;
    if (o.dataDir.empty()) {
      // mkdtemp overwrites the X's in place, so it needs this writable string, which then holds
      // the real folder name.
      std::string templ = (fs::temp_directory_path(ec) / "minicars-replay-XXXXXX").string();
      if (!mkdtemp(templ.data())) {
        err << "minicars play: cannot make a temporary data folder for the replay\n";
        return 2;
      }
      o.dataDir = templ;
      o.replayTempData = true;
    } else if (fs::exists(o.dataDir, ec) && !fs::is_empty(o.dataDir, ec)) {
      // The recording's files would replace a player's progress.
      err << "minicars play: --data-dir " << o.dataDir << " is not empty; a replay writes its own starting files there\n";
      return 1;
    }
    for (auto& f : h.files) {
      std::string target = Platform::JoinPath(o.dataDir, f.name);
      // Creates the subfolder for a name like "sub/a.bin", and the data folder itself if it does
      // not exist yet.
      fs::create_directories(fs::path(target).parent_path(), ec);
      std::string why;
      if (!Platform::WriteFileAtomically(target, f.bytes, &why)) {
        err << "minicars play: cannot write " << target << ": " << why << "\n";
        return 2;
      }
    }
  }
  // Set last, so a failed preparation never hands over a recording.
  o.replay = file;
  return 0;
}

namespace {

int Info(const std::string& path, std::ostream& out, std::ostream& err) {
  Replay::File f;
  try {
    f = Replay::ReadFile(path);
  } catch (const Replay::FormatError& e) {
    err << "minicars replay: " << e.what() << "\n";
    return 2;
  }
  const Replay::Header& h = f.header;
  out << "format: " << h.version << "\n";
  out << "build: " << h.build << (h.build == Replay::BuildId() ? " (this build)" : " (another build: plays with a warning)")
      << "\n";
  out << "seed: " << h.seed << "\n";
  out << "clock: " << h.clock << "\n";
  out << "screen: " << h.screenWidth << "x" << h.screenHeight << "\n";
  out << "play: " << h.play << "\n";
  out << "audio: " << (h.deviceAudio ? "device" : "frames") << ", network: " << (h.online ? "online" : "offline") << "\n";
  // "none" means the run had no data folder, "empty" that it had one without recorded files.
  out << "data folder: ";
  if (!h.dataFolder) out << "none";
  else if (h.files.empty()) out << "empty";
  for (size_t i = 0; i < h.files.size(); ++i)
    out << (i ? ", " : "") << h.files[i].name << " (" << h.files[i].bytes.size() << " bytes)";
  out << "\n";
  double seconds = 0;
  size_t actions = 0, console = 0, sent = 0, answered = 0, digestOnly = 0, readings = 0;
  std::vector<std::string> levels;
  std::vector<std::string> results;
  for (auto& fr : f.frames) {
    seconds += fr.seconds;
    actions += fr.actions.size();
    console += fr.console.size();
    readings += fr.clock.size();
    for (auto& e : fr.http) {
      // Each comparison adds 0 or 1. An answer without its body counts as answered and as digest
      // only.
      sent += e.kind == Replay::HttpEvent::SENT;
      answered += e.kind == Replay::HttpEvent::DONE;
      digestOnly += e.kind == Replay::HttpEvent::DONE && !e.bodyKept;
    }
    // Repeats in a row collapse, so checks of A, A, B, A list A, B, A. Frames without a check or
    // level name do not break a row.
    if (fr.check && !fr.check->level.empty() && (levels.empty() || levels.back() != fr.check->level))
      levels.push_back(fr.check->level);
    for (auto& r : fr.results) results.push_back(r);
  }
  out << "frames: " << f.frames.size() << ", " << std::fixed << std::setprecision(2) << seconds << " s, "
      << actions << " pointer actions, " << console << " console lines"
      << (f.truncated ? " (cut short: the run ended while writing)" : "") << "\n";
  out << "requests: " << sent << " sent, " << answered << " answered";
  if (digestOnly > 0) out << " (" << digestOnly << " answer bodies kept as their digest only)";
  out << "; audio clock readings: " << readings << "\n";
  // Stored from zero and shown from one: 119 prints as 120, and 0 prints nothing.
  if (h.watchFrom > 0) out << "watched from frame: " << h.watchFrom + 1 << "\n";
  out << "levels played: ";
  for (size_t i = 0; i < levels.size(); ++i) out << (i ? ", " : "") << levels[i];
  out << (levels.empty() ? "none\n" : "\n");
  out << "results:" << (results.empty() ? " none" : "") << "\n";
  for (auto& r : results) out << "  " << r << "\n";
  return 0;
}

}  // namespace

// The arguments start after the word "replay". The count is tested first, so args[0] exists when
// it is compared.
int RunReplay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2 || args[0] != "info") {
    err << "usage: minicars replay info FILE\n";
    return 1;
  }
  return Info(args[1], out, err);
}

}  // namespace App
