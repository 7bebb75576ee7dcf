/*
 * Turns timed dot and dash presses into letters and words, and builds the escaped support mail
 * link. Append adds symbols to the current signal and restarts the timer; Update, run per frame,
 * spends that one timer first on ending the letter, then on ending the word. The mail functions
 * only build strings from their arguments and keep no state.
 */
#include "ui/settings/SettingsLogic.h"

namespace Settings {

const std::map<std::string, char>& MorseCodeMap() {
  static const std::map<std::string, char> map = [] {
    const char* letters[] = {"01",   "1000", "1010", "100",  "0",    "0010", "110",  "0000", "00",
                             "0111", "101",  "0100", "11",   "10",   "111",  "0110", "1101", "010",
                             "000",  "1",    "001",  "0001", "011",  "1001", "1011", "1100"};
    const char* digits[] = {"11111", "01111", "00111", "00011", "00001",
                            "00000", "10000", "11000", "11100", "11110"};
    std::map<std::string, char> m;
    for (int i = 0; i < 26; ++i) m[letters[i]] = static_cast<char>('a' + i);
    for (int i = 0; i < 10; ++i) m[digits[i]] = static_cast<char>('0' + i);
    return m;
  }();
  return map;
}

void MorseEntry::Clear() {
  currentCheatSignal.clear();
  currentCheatWord.clear();
  label.clear();
  cheatSignalTimer = 0;
}

void MorseEntry::Append(char symbol) {
  currentCheatSignal += symbol;
  // No code has more than five symbols, so a sixth drops the whole word along with the signal, and
  // is itself discarded.
  if (currentCheatSignal.size() > 5) {
    currentCheatWord.clear();
    currentCheatSignal.clear();
    label.clear();
  }
  cheatSignalTimer = 0;
}

bool MorseEntry::Update(float dt, const std::string& code) {
  return Update(dt, [&code](const std::string& word) { return !code.empty() && word == code; });
}

bool MorseEntry::Update(float dt, const Recognizer& isCode) {
  if (!currentCheatSignal.empty()) {
    cheatSignalTimer += dt;
    if (cheatSignalTimer < CHEAT_LETTER_TIME) return false;
    // The same timer now measures the word's pause, so a word is dropped about 0.5 + 3.0 = 3.5 s
    // after its last press.
    cheatSignalTimer = 0;
    bool done = false;
    auto it = MorseCodeMap().find(currentCheatSignal);
    // A signal that spells nothing, such as "0011", throws away the letters before it too.
    if (it == MorseCodeMap().end()) {
      currentCheatWord.clear();
      label.clear();
    } else {
      currentCheatWord += it->second;
      if (isCode && isCode(currentCheatWord)) {
        currentCheatWord.clear();
        label = "DONE!";
        // The match is tested before the length, so a code of exactly 32 letters can still be
        // entered.
        done = true;
      } else if (currentCheatWord.size() >= MAX_WORD_LETTERS) {
        currentCheatWord.clear();
        label.clear();
      } else {
        label = currentCheatWord;
      }
    }
    currentCheatSignal.clear();
    return done;
  }
  if (!currentCheatWord.empty()) {
    cheatSignalTimer += dt;
    if (cheatSignalTimer >= CHEAT_RESET_TIME) {
      // A pause ends the word: the next letter starts a new one.
      cheatSignalTimer = 0;
      currentCheatWord.clear();
      label.clear();
    }
  }
  return false;
}

std::string EscapeURL(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so that bytes from 128 up give a table index of 0 to 15: the byte 0xC3 becomes
  // "%C3".
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  std::string result;
  // A plus sign in the text is already "%2B" here, so each '+' left stands for a space.
  for (char c : out) result += c == '+' ? std::string("%20") : std::string(1, c);
  return result;
}

std::string MailUri(const std::string& email, const std::string& subject, const std::string& body) {
  return "mailto:" + email + "?subject=" + EscapeURL(subject) + "&body=" + EscapeURL(body);
}

std::string SupportSubject(const MailInfo& m) { return "[Corvane Customer Support] " + m.productName; }

std::string SupportBody(const MailInfo& m) {
  std::string b = "Diagnostic information\r\nVersion: ";
  b += m.version;
  b += "\r\nCorvane ID: ";
  b += m.cvUID;
  b += "\r\nPlatform: ";
  b += m.platform;
  b += "\r\nDevice Model: ";
  b += m.deviceModel;
  b += "\r\nOperation System: ";
  b += m.operatingSystem;
  b += "\r\n\r\nIssue\r\nProvide a detailed description of the issue\r\n\r\n";
  return b;
}

}  // namespace Settings
