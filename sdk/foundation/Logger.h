#pragma once
// The SDK's tagged logger. Every entry is its tag (by default "[Corvane]") followed directly by
// the message; errors and important entries also carry the publisher user id in square
// brackets once the device has one. Info and warnings are debug output: silent in the shipped
// build unless debug logging is switched on.
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace Platform {
class GameObject;
}

namespace Corvane {

class Logger {
 public:
  static constexpr const char* TAG = "[Corvane]";

  // Whether Info and Warning print (false in the shipped build; the build option
  // MINICARS_SDK_DEBUG_LOG or SetDebug turns it on for the running engine).
  static bool isDebug();
  static void SetDebug(bool value);

  // The source of the publisher user id that errors and important entries carry. The device
  // identity installs it; it may create the identity on first use. None: no id.
  static void SetUserIdSource(std::function<std::string()> source);

  // The entry text: tag, "[id]" when withUserId and an id is known, then the message.
  static std::string Format(std::string_view message, std::string_view tag, bool withUserId);

  static void Info(std::string_view message, std::string_view tag = TAG, const Platform::GameObject* context = nullptr);
  static void Warning(std::string_view message, std::string_view tag = TAG, const Platform::GameObject* context = nullptr);
  // Writes an error entry to the platform log.
  static void Error(std::string_view message, std::string_view tag = TAG, const Platform::GameObject* context = nullptr);
  // Writes an ordinary entry to the platform log, shipped build included.
  static void Important(std::string_view message, std::string_view tag = TAG, const Platform::GameObject* context = nullptr);

  // Any printable message object (numbers, records with operator<<).
  template <class M>
    requires(!std::is_convertible_v<const M&, std::string_view>)
  static void Info(const M& message, std::string_view tag = TAG, const Platform::GameObject* context = nullptr) {
    if (isDebug()) Info(std::string_view(ToText(message)), tag, context);
  }
  template <class M>
    requires(!std::is_convertible_v<const M&, std::string_view>)
  static void Warning(const M& message, std::string_view tag = TAG, const Platform::GameObject* context = nullptr) {
    if (isDebug()) Warning(std::string_view(ToText(message)), tag, context);
  }
  template <class M>
    requires(!std::is_convertible_v<const M&, std::string_view>)
  static void Error(const M& message, std::string_view tag = TAG, const Platform::GameObject* context = nullptr) {
    Error(std::string_view(ToText(message)), tag, context);
  }
  template <class M>
    requires(!std::is_convertible_v<const M&, std::string_view>)
  static void Important(const M& message, std::string_view tag = TAG, const Platform::GameObject* context = nullptr) {
    Important(std::string_view(ToText(message)), tag, context);
  }

 private:
  template <class M>
  static std::string ToText(const M& message) {
    std::ostringstream s;
    s << message;
    return s.str();
  }
};

}  // namespace Corvane
