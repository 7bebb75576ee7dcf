#pragma once
// Typed access to the engine's preference store, and the table of preference keys the game
// and the SDK use. An empty key is never stored: writes are refused with an error entry and
// reads return the default.
#include <string>

namespace Corvane {

namespace SDK {
// The preference keys.
struct SaveString {
  static constexpr const char* CFGID = "CFGID";                  // id of the active remote configuration
  static constexpr const char* CVUID = "CVUID";                  // the device's publisher user id
  static constexpr const char* CONFIG_URL = "ConfigURL";         // URL of the cached online configuration
  static constexpr const char* AUDIO_SETTING = "AUDIO_SETTING";  // sound settings (JSON)
  static constexpr const char* BUILD_NUMBER = "BUILD_NUMBER";    // build number of the last completed boot
  static constexpr const char* LANGUAGE = "LANGUAGE";            // chosen language
  static constexpr const char* PLAY_APART = "PLAY_APART";        // play-apart reminder state
};
}  // namespace SDK

class OfflineData {
 public:
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static int GetInt(const std::string& key, int defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0);
  // True exactly when the stored integer is 1 (booleans are stored as 1 and 0).
  static bool GetBool(const std::string& key, bool defaultValue = false);

  static void SetString(const std::string& key, const std::string& value = "");
  static void SetInt(const std::string& key, int value = 0);
  static void SetFloat(const std::string& key, float value = 0);
  static void SetBool(const std::string& key, bool value = false);

  static bool ContainsKey(const std::string& key);
  static void ClearKey(const std::string& key);
};

}  // namespace Corvane
