#pragma once
// The settings view's rules without any UI: the hidden Morse entry of the debug code, URL
// escaping and the support mail link.
#include <functional>
#include <map>
#include <string>

namespace Settings {

// International Morse code for a–z and 0–9, "0" a dot and "1" a dash ("01" → 'a').
const std::map<std::string, char>& MorseCodeMap();

// The hidden entry: the music button enters a dash, the sound button a dot; a pause of
// CHEAT_LETTER_TIME ends a letter. A word that spells the configured code switches debug on.
// The code is known only by recognition (a salted hash), so a wrong letter is not noticed: the
// word clears after a pause of CHEAT_RESET_TIME or past MAX_WORD_LETTERS letters.
class MorseEntry {
 public:
  static constexpr float CHEAT_LETTER_TIME = 0.5f;
  static constexpr float CHEAT_RESET_TIME = 3.0f;
  static constexpr size_t MAX_WORD_LETTERS = 32;
  using Recognizer = std::function<bool(const std::string& word)>;

  void Clear();
  // Appends "0" or "1".
  void Append(char symbol);
  // Real seconds since the last frame; isCode tells whether a word is the configured debug code.
  // True in the frame the code is completed (debug mode is to be switched on).
  bool Update(float realDt, const Recognizer& isCode);
  // The same against a code in clear (an empty code is never entered).
  bool Update(float realDt, const std::string& code);

  std::string currentCheatSignal;
  std::string currentCheatWord;
  std::string label;  // what the echo label shows
  float cheatSignalTimer = 0;
};

// Standard URL escaping (unreserved characters kept, everything else %XX, space as "+"),
// then every "+" replaced by "%20".
std::string EscapeURL(const std::string& text);
// "mailto:{0}?subject={1}&body={2}" with subject and body escaped.
std::string MailUri(const std::string& email, const std::string& subject, const std::string& body);

struct MailInfo {
  std::string productName, version, cvUID, platform, deviceModel, operatingSystem;
};
std::string SupportSubject(const MailInfo& m);
std::string SupportBody(const MailInfo& m);

}  // namespace Settings
