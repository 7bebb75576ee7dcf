/*
 * Gathers the SDK's helpers for web requests, text encoding, save files, shipped assets, dates and
 * scene objects. Saves are handed to SaveWriter and reach the disk later, so the read and delete
 * helpers ask it about uncommitted work before they turn to the file system. Asset reads and
 * delayed calls are coroutines that report through a callback. Date parsing and formatting share
 * one pair of functions, with a flag that adds the time of day.
 */
#include "sdk/foundation/Utils.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "platform/crypto/Crypto.h"
#include "platform/device/Device.h"
#include "platform/storage/Files.h"
#include "platform/storage/SaveWriter.h"

namespace Corvane {

Platform::HttpRequest Utils::GetRequest(const std::string& url, const std::string& method,
                                        const std::optional<std::string>& token, std::string_view body, int timeout) {
  Platform::HttpRequest r;
  r.method = method;
  r.url = url;
  // Presence alone decides: a token that is set but empty still sends the header.
  if (token) r.SetHeader("Corvane-Token", *token);
  // An empty body leaves out the content type as well, so a plain GET carries neither.
  if (!body.empty()) {
    r.body = std::string(body);
    r.SetHeader("Content-Type", "application/json");
  }
  r.bufferResponse = true;
  r.timeoutSeconds = timeout;
  return r;
}

std::string Utils::PercentEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The bytes must be unsigned, because a negative char would index outside the hex table. Text in
  // UTF-8 is encoded byte by byte.
  for (unsigned char c : text) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                 c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high four bits come first: '/' is 0x2F, which gives "%2F".
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string Utils::DecodeBase64(std::string_view text) {
  auto bytes = Platform::Base64Decode(text);
  if (!bytes) throw std::invalid_argument("DecodeBase64: the text is not valid base64");
  return *bytes;
}

// ---- files ----

std::string Utils::PersistentDataPath() { return Platform::Engine::Current().DataFolder(); }

bool Utils::SaveText(const std::string& text, const std::string& fileName) {
  std::string folder = PersistentDataPath();
  // Without this check the file name would be joined to an empty folder.
  if (folder.empty()) throw std::runtime_error(fileName + ": the game has no persistent data folder");
  // Off the frame: the writer reports a failure on a later frame (the engine logs it).
  Platform::SaveWriter::Write(Platform::JoinPath(folder, fileName), text);
  // True means that the text was handed to the writer, not that it is on disk.
  return true;
}

std::string Utils::ReadRecordFile(const std::string& path) {
  auto tooLarge = [&](uintmax_t size) {
    return Records::RecordError(path + ": " + std::to_string(size) + " bytes is more than the limit of " +
                                std::to_string(Records::MAX_BYTES));
  };
  // A save not yet committed is read as it was handed over.
  if (auto handed = Platform::SaveWriter::Uncommitted(path)) {
    // The outer optional says that work on this path is pending; an empty inner one means a
    // removal. The file on disk may then still hold old text, so it is not consulted.
    if (!*handed) throw Records::RecordError(path + ": cannot be read: it was removed");
    if ((*handed)->size() > Records::MAX_BYTES) throw tooLarge((*handed)->size());
    return std::move(**handed);
  }
  // The size first, so an oversized file is refused without reading it.
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  // A missing file ends here too, as file_size reports it through ec.
  if (ec) throw Records::RecordError(path + ": cannot be read: " + ec.message());
  if (size > Records::MAX_BYTES) throw tooLarge(size);
  auto text = Platform::ReadFile(path);
  // The read can still fail after the size was found, for instance when the file has gone in
  // between.
  if (!text) throw Records::RecordError(path + ": cannot be read");
  return *text;
}

bool Utils::IsSaveFileExist(const std::string& fileName) {
  return Platform::FileExists(Platform::JoinPath(PersistentDataPath(), fileName));
}

bool Utils::DeleteSaveFile(const std::string& fileName) {
  std::string path = Platform::JoinPath(PersistentDataPath(), fileName);
  // A file that does not exist gives false without an error entry.
  if (!Platform::FileExists(path)) return false;
  // With work on this path still uncommitted, the delete goes through Platform::DeleteFile, and
  // its result is returned without logging here.
  if (Platform::SaveWriter::Uncommitted(path)) return Platform::DeleteFile(path);
  std::error_code ec;
  if (!std::filesystem::remove(path, ec)) {
    // remove also returns false with no error code set when the file vanished after the check
    // above; the fallback text covers that case.
    Logger::Error(path + ": cannot be deleted: " + (ec ? ec.message() : std::string("unknown failure")), Logger::TAG);
    return false;
  }
  return true;
}

// A failed read and an empty file look the same to the caller; LoadDataFile keeps them apart.
std::string Utils::LoadTextFile(const std::string& path) { return Platform::ReadFile(path).value_or(""); }

std::optional<std::string> Utils::LoadDataFile(const std::string& path) { return Platform::ReadFile(path); }

// ---- shipped data ----

std::string Utils::StreamingAssetsPath() {
  return Platform::JoinPath(Platform::Engine::Current().GetResources().ContentDir(), "StreamingAssets");
}

// The path and callback are taken by value because they must outlive the caller's statement while
// the coroutine waits. A failed read still calls back, with an empty text.
Platform::Routine Utils::GetStreamingAssetText(std::string path, std::function<void(const std::string&)> callback) {
  // The read completes in a later frame, as it does from inside a phone's app package.
  co_await Platform::NextFrame();
  std::string text = Platform::ReadFile(Platform::JoinPath(StreamingAssetsPath(), path)).value_or("");
  try {
    if (callback) callback(text);
  } catch (const std::exception& e) {
    // An exception from the callback stops here as a log entry instead of leaving the coroutine.
    Logger::Error(e.what(), Logger::TAG);
  }
}

Platform::Routine Utils::GetStreamingAssetData(std::string path, std::function<void(const std::string&)> callback) {
  // The callback thus runs after the caller has gone on, even if the file is at hand.
  co_await Platform::NextFrame();
  std::string bytes = Platform::ReadFile(Platform::JoinPath(StreamingAssetsPath(), path)).value_or("");
  try {
    if (callback) callback(bytes);
  } catch (const std::exception& e) {
    Logger::Error(e.what(), Logger::TAG);
  }
}

// ---- time ----

int64_t Utils::GetTimeStamp() { return Platform::Device::Current().UnixTimeSeconds(); }

DateTime Utils::ConvertTimestampToDateTime(int64_t seconds) { return DateTime(std::chrono::seconds(seconds)); }

// Hours appear only from 3600 seconds up: 75 gives "1:15", and 3725.9 gives "1:02:05".
std::string Utils::GetTimeString(double seconds) {
  auto s = static_cast<long long>(seconds);  // whole seconds, toward zero
  char buf[64];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s % 3600 / 60, s % 60);
  else
    std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
  return buf;
}

namespace {

// Reads exactly `digits` decimal digits at text[at].
bool Digits(const std::string& text, size_t at, int digits, int& out) {
  // The length test comes first, so the loop cannot read past the end.
  if (at + static_cast<size_t>(digits) > text.size()) return false;
  out = 0;
  for (int i = 0; i < digits; ++i) {
    char c = text[at + static_cast<size_t>(i)];
    if (c < '0' || c > '9') return false;
    // "07" goes 0, then 0 * 10 + 7 = 7.
    out = out * 10 + (c - '0');
  }
  return true;
}

// Accepts the fixed layout MM/DD/YYYY, with " HH:MM:SS" after it when withTime is set. Single
// digits without a leading zero, or trailing blanks, fail the length test.
std::optional<DateTime> ParseDate(const std::string& text, bool withTime) {
  using namespace std::chrono;
  size_t expected = withTime ? 19 : 10;
  // The length must be tested first, as it makes the fixed positions below valid to index.
  if (text.size() != expected || text[2] != '/' || text[5] != '/') return std::nullopt;
  int mo, d, y, h = 0, mi = 0, s = 0;
  if (!Digits(text, 0, 2, mo) || !Digits(text, 3, 2, d) || !Digits(text, 6, 4, y)) return std::nullopt;
  if (withTime) {
    if (text[10] != ' ' || text[13] != ':' || text[16] != ':') return std::nullopt;
    if (!Digits(text, 11, 2, h) || !Digits(text, 14, 2, mi) || !Digits(text, 17, 2, s)) return std::nullopt;
    if (h > 23 || mi > 59 || s > 59) return std::nullopt;
  }
  year_month_day date{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
  // Rejects days that the calendar lacks: 02/30/2024 fails while 02/29/2024 passes.
  if (!date.ok()) return std::nullopt;
  // The fields are taken as UTC; no time zone is applied.
  return sys_days(date) + hours(h) + minutes(mi) + seconds(s);
}

std::string FormatDate(DateTime t, bool withTime) {
  using namespace std::chrono;
  // floor rounds down rather than toward zero, so one second before the 1970 epoch falls on
  // 12/31/1969 at 23:59:59, and the clock part is not negative.
  auto dayStart = floor<days>(t);
  year_month_day date(dayStart);
  hh_mm_ss clock(t - dayStart);
  char buf[64];
  if (withTime)
    std::snprintf(buf, sizeof buf, "%02u/%02u/%04d %02d:%02d:%02d", static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(date.year()), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()));
  else
    std::snprintf(buf, sizeof buf, "%02u/%02u/%04d", static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(date.year()));
  return buf;
}

}  // namespace

// Reads back what ConvertDateTimeToString writes for years of four digits.
std::optional<DateTime> Utils::TryParseDateTimeExact(const std::string& text) { return ParseDate(text, true); }
std::string Utils::ConvertDateTimeToString(DateTime time) { return FormatDate(time, true); }
std::optional<DateTime> Utils::TryParseShortDateString(const std::string& text) { return ParseDate(text, false); }
// The time of day is dropped, so parsing the result gives midnight of that day.
std::string Utils::ConvertDateTimeToShortDateString(DateTime time) { return FormatDate(time, false); }

Platform::Routine Utils::DelayRun(float seconds, std::function<void()> callback) {
  co_await Platform::RealSeconds(seconds);
  // Unlike in the asset reads, an exception from the callback is not caught here.
  if (callback) callback();
}

// ---- small helpers ----

int Utils::Random(int min, int max) { return Platform::Engine::Current().GetRandom().Range(min, max); }

Platform::Vector3 Utils::getMiddlePoint(Platform::Vector3 a, Platform::Vector3 b) { return (a + b) * 0.5f; }

// Returns a point on the way from a to b found by halving, not one at exactly the given length.
// With a at 0, b at 16 and length 3, mid goes 8, 4, 2 and the result is 2. If the first midpoint
// is near enough, it is returned as it is.
Platform::Vector3 Utils::getMiddlePointWithLengh(Platform::Vector3 a, Platform::Vector3 b, float length) {
  Platform::Vector3 mid = getMiddlePoint(a, b);
  // Each pass halves the distance, so this ends; a length of 0 or less stops once mid is a.
  for (int i = 0; i < 200 && Platform::Vector3::Distance(a, mid) > length; ++i) {
    // Moving b to the midpoint keeps a fixed, so the point closes in on a.
    b = mid;
    mid = getMiddlePoint(a, b);
  }
  return mid;
}

void Utils::DestroyChildren(Platform::GameObject* object) {
  if (!object) return;
  for (auto& child : object->GetChildren()) object->GetEngine().Destroy(child.get());
}

void Utils::DestroyChildrenImmediate(Platform::GameObject* object) {
  if (!object) return;
  // The pointers are copied first, so that destroying a child at once cannot disturb a walk over
  // the live child list.
  std::vector<Platform::GameObject*> children;
  for (auto& child : object->GetChildren()) children.push_back(child.get());
  for (auto* child : children) object->GetEngine().DestroyNow(child);
}

}  // namespace Corvane
