#pragma once
// The SDK's static helpers: requests to the publisher's server, record files in the persistent
// data folder, readers of the data files shipped with the game, base64, time and small math.
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/http/HttpRequest.h"
#include "platform/math/Math.h"
#include "platform/storage/Files.h"
#include "sdk/foundation/Logger.h"
#include "sdk/foundation/Records.h"

namespace Corvane {

// A moment in UTC, to the second.
using DateTime = std::chrono::sys_seconds;

class Utils {
 public:
  static constexpr const char* DATE_TIME_FORMAT = "MM/dd/yyyy HH:mm:ss";
  static constexpr const char* SHORT_DATE_FORMAT = "MM/dd/yyyy";

  // ---- requests ----
  // A request to send (nothing is sent here): the token goes into "Corvane-Token"; a non-empty
  // body is the raw upload with "Content-Type: application/json"; timeout in seconds.
  static Platform::HttpRequest GetRequest(const std::string& url, const std::string& method,
                                          const std::optional<std::string>& token = std::nullopt,
                                          std::string_view body = {}, int timeout = 5);
  // The record's fields by name in declaration order as compact JSON (UTF-8 bytes).
  template <class T>
  static std::string GetBodyRawFromSerializeClass(const T& record) {
    return Records::ToJson(record);
  }
  // Standard base64 decoded as UTF-8 text; std::invalid_argument when the text is not base64.
  static std::string DecodeBase64(std::string_view text);
  // The text with every character but A-Z a-z 0-9 - . _ ~ written as %XX (a value inside a URL).
  static std::string PercentEncode(std::string_view text);

  // ---- files in the persistent data folder ----
  static std::string PersistentDataPath();
  // Replaces the file with the record (atomically); false, with an error entry, on any failure.
  template <class T>
  static bool SaveFile(const T& record, const std::string& fileName) {
    try {
      return SaveText(Records::ToJson(record), fileName);
    } catch (const std::exception& e) {
      Logger::Error(e.what(), "[Exception Catched]");
      return false;
    }
  }
  // The record in the file; Records::RecordError when it is missing, damaged or of another type.
  template <class T>
  static T LoadFile(const std::string& fileName) {
    return LoadFileFullPath<T>(Platform::JoinPath(PersistentDataPath(), fileName));
  }
  template <class T>
  static T LoadFileFullPath(const std::string& path) {
    return Records::FromJson<T>(ReadRecordFile(path), path);
  }
  static bool IsSaveFileExist(const std::string& fileName);
  // False when the file does not exist or cannot be deleted (logged); true once deleted.
  static bool DeleteSaveFile(const std::string& fileName);
  // The file's text, or "" when it cannot be read.
  static std::string LoadTextFile(const std::string& path);
  // The file's bytes, or none when it cannot be read.
  static std::optional<std::string> LoadDataFile(const std::string& path);
  // One record from bytes in the record encoding; Records::RecordError when they hold none.
  template <class T>
  static T ConvertByteArrayToSerializeObject(std::string_view bytes) {
    return Records::FromJson<T>(bytes, "record bytes");
  }

  // ---- data files shipped with the game (content/StreamingAssets) ----
  static std::string StreamingAssetsPath();
  // Routines: after the read completes (a later frame) the callback gets the file's text or
  // bytes, empty when nothing could be read; a failure inside the callback is logged.
  static Platform::Routine GetStreamingAssetText(std::string path, std::function<void(const std::string&)> callback);
  static Platform::Routine GetStreamingAssetData(std::string path, std::function<void(const std::string&)> callback);
  // The same read of a full path, the bytes read as one record; on any failure (read, record,
  // callback) the failure is logged and the callback is not called.
  template <class T>
  static Platform::Routine GetStreamingAssetData(std::string fullPath, std::function<void(const T&)> callback);

  // ---- time ----
  // Whole seconds since 1970-01-01 00:00:00 UTC.
  static int64_t GetTimeStamp();
  static DateTime ConvertTimestampToDateTime(int64_t seconds);
  // "h:mm:ss" from an hour on, else "m:ss" (3725 gives "1:02:05", 125 gives "2:05").
  static std::string GetTimeString(double seconds);
  static std::optional<DateTime> TryParseDateTimeExact(const std::string& text);
  static std::string ConvertDateTimeToString(DateTime time);
  static std::optional<DateTime> TryParseShortDateString(const std::string& text);
  static std::string ConvertDateTimeToShortDateString(DateTime time);
  // A routine that waits real seconds (time scale has no effect), then calls the callback.
  static Platform::Routine DelayRun(float seconds, std::function<void()> callback);

  // ---- small helpers ----
  template <class L>
  static void Swap(L& list, size_t a, size_t b) {
    std::swap(list[a], list[b]);
  }
  template <class L>
  static L& SwapIList(L& list, size_t a, size_t b) {
    std::swap(list[a], list[b]);
    return list;
  }
  // The engine's random integer in [min, max).
  static int Random(int min, int max);
  static Platform::Vector3 getMiddlePoint(Platform::Vector3 a, Platform::Vector3 b);
  // Halves the way from a towards b until the midpoint lies within length of a.
  static Platform::Vector3 getMiddlePointWithLengh(Platform::Vector3 a, Platform::Vector3 b, float length);
  // Destroys every child of the object (at the end of the frame / now).
  static void DestroyChildren(Platform::GameObject* object);
  static void DestroyChildrenImmediate(Platform::GameObject* object);

  // Replaces the file with the text (atomically); throws std::runtime_error on any failure.
  static bool SaveText(const std::string& text, const std::string& fileName);
  // The file's text for a record read; Records::RecordError when missing or too large.
  static std::string ReadRecordFile(const std::string& path);
};

template <class T>
Platform::Routine Utils::GetStreamingAssetData(std::string fullPath, std::function<void(const T&)> callback) {
  co_await Platform::NextFrame();
  try {
    T record = Records::FromJson<T>(ReadRecordFile(fullPath), fullPath);
    if (callback) callback(record);
  } catch (const std::exception& e) {
    Logger::Error(e.what(), Logger::TAG);
  }
}

}  // namespace Corvane
