/*
 * Holds the text rules of localization as free functions without shared mutable state. They split
 * the language list into codes, find the system's language setting, map such a setting to a
 * language code and expand line breaks in strings. The result of SystemLanguage has the form
 * DeviceLanguageCode accepts, and an empty one ends up as "EN".
 */
#include "core/localization/LanguageText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

std::vector<std::string> ParseLanguageList(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // "Blank" means nothing but white space; a written line is kept as it stands.
    if (line.find_first_not_of(" \t") != std::string_view::npos) out.emplace_back(line);
    // CR LF yields an empty line between its two characters, which is skipped as blank. After the
    // last line start becomes size + 1 and ends the loop.
    start = end + 1;
  }
  return out;
}

namespace {
std::string Lower(std::string_view s) {
  std::string out(s);
  // Taking unsigned char matters: std::tolower is undefined for negative values other than EOF.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}
}  // namespace

std::string DeviceLanguageCode(std::string_view systemLanguage) {
  // Keys must be lower case, since the input is lowered before the lookup.
  static const std::map<std::string, std::string> CODES = {
      {"zh", "SC"},      {"chinese", "SC"}, {"chinesesimplified", "SC"}, {"chinesetraditional", "SC"},
      {"fr", "FR"},      {"french", "FR"},  {"de", "DE"},                {"german", "DE"},
      {"ja", "JP"},      {"japanese", "JP"}, {"ko", "KO"},               {"korean", "KO"},
      {"pt", "PT"},      {"portuguese", "PT"}, {"ru", "RU"},             {"russian", "RU"},
      {"es", "ES"},      {"spanish", "ES"}, {"vi", "VI"},                {"vietnamese", "VI"},
  };
  std::string s = Lower(systemLanguage);
  // A locale name: the language is the part before territory, code set and modifier
  // ("pt_BR.UTF-8@euro", "zh-Hant-TW").
  std::string lang = s.substr(0, s.find_first_of("_.@-"));
  // "pt_BR.UTF-8" has become "pt" here and gives "PT". A name without a separator, such as
  // "ChineseSimplified", is looked up whole.
  auto it = CODES.find(lang);
  return it == CODES.end() ? "EN" : it->second;
}

std::string SystemLanguage(const std::function<const char*(const char*)>& getEnv) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = getEnv ? getEnv(name) : std::getenv(name);
    // A variable that is set but empty counts as unset, and the next one is tried.
    if (v && *v) return v;
  }
  return "";
}

std::string LocalizedTextPreprocess(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end is kept. Backslashes cannot be escaped: two of them and an "n"
    // give one backslash and a line break.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}
