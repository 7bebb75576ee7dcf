#pragma once
// Engine-free pieces of localization, shared by the game and the content tools: the language
// list, the device-language mapping and the preprocessing of string values.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The codes of a "LangList" text: one per line (CR or LF ends a line), blank lines skipped, every
// other line taken exactly as written.
std::vector<std::string> ParseLanguageList(std::string_view text);

// The language code for a system language, given as a locale name ("pt_BR.UTF-8", "zh-Hant",
// "fr") or an English language name ("Portuguese", "ChineseSimplified"); case does not matter.
// Chinese (simplified or traditional) -> "SC", French "FR", German "DE", Japanese "JP",
// Korean "KO", Portuguese "PT", Russian "RU", Spanish "ES", Vietnamese "VI", anything else "EN".
std::string DeviceLanguageCode(std::string_view systemLanguage);

// The process's message language: the first non-empty of LC_ALL, LC_MESSAGES and LANG (the
// POSIX order of precedence), or "" when none is set. getEnv defaults to std::getenv.
std::string SystemLanguage(const std::function<const char*(const char*)>& getEnv = {});

// The text with every backslash followed by "n" replaced by a line break.
std::string LocalizedTextPreprocess(std::string_view text);
