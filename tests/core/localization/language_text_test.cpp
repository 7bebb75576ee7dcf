/*
 * Checks the plain text helpers behind language selection, none of which needs an engine or a
 * content folder. A locale is picked from environment variables, a locale or language name is
 * mapped to a game code, the language list is split into codes, and written line breaks in strings
 * are expanded. The functions are called directly with tables of input and expected output.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/localization/LanguageText.h"

namespace {

TEST(DeviceLanguage, MapsLocaleNamesAndLanguageNamesToCodes) {
  // Region, encoding, modifier and letter case do not change the result. Both Chinese scripts give
  // SC, and names without a mapping, the empty one included, give EN.
  const std::pair<const char*, const char*> cases[] = {
      {"pt_BR.UTF-8", "PT"}, {"pt_PT", "PT"},        {"Portuguese", "PT"},     {"zh_CN.UTF-8", "SC"},
      {"zh_TW", "SC"},       {"zh-Hant-TW", "SC"},   {"ChineseTraditional", "SC"}, {"ChineseSimplified", "SC"},
      {"Chinese", "SC"},     {"fr_CA", "FR"},        {"de_DE@euro", "DE"},     {"ja_JP.eucJP", "JP"},
      {"ko_KR", "KO"},       {"ru_RU.KOI8-R", "RU"}, {"es_MX", "ES"},          {"vi_VN", "VI"},
      {"VIETNAMESE", "VI"},  {"en_GB", "EN"},        {"nl_NL", "EN"},          {"it", "EN"},
      {"C", "EN"},           {"POSIX", "EN"},        {"C.UTF-8", "EN"},        {"", "EN"},
  };
  for (auto [locale, code] : cases) EXPECT_EQ(DeviceLanguageCode(locale), code) << locale;
}

TEST(DeviceLanguage, SystemLanguageFollowsPosixPrecedenceAndSkipsEmptyValues) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string expected;
  };
  // The order is LC_ALL, LC_MESSAGES, LANG. In the second case LC_ALL is set but empty, so fr_FR
  // is taken.
  const Case cases[] = {
      {{{"LC_ALL", "de_DE"}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "ja_JP"}}, "de_DE"},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "ja_JP"}}, "fr_FR"},
      {{{"LANG", "ja_JP"}}, "ja_JP"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    // Like getenv, this returns null for an unset variable, which keeps unset apart from set but
    // empty. The pointer refers to c.env and is valid while the case lives.
    auto get = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(SystemLanguage(get), c.expected);
  }
}

TEST(LanguageList, OneCodePerLineAcrossLineEndsBlankLinesSkipped) {
  // A lone "\r" ends a line as well, and the last code needs no line end.
  EXPECT_EQ(ParseLanguageList("EN\r\nPT\n\n\rRU\rES"), (std::vector<std::string>{"EN", "PT", "RU", "ES"}));
  EXPECT_EQ(ParseLanguageList("EN\n   \n"), (std::vector<std::string>{"EN"}));
  // A written line is taken as it stands; it just names no language asset.
  EXPECT_EQ(ParseLanguageList(" FR\n"), (std::vector<std::string>{" FR"}));
  EXPECT_TRUE(ParseLanguageList("").empty());
}

TEST(LocalizedTextPreprocess, BackslashNBecomesALineBreak) {
  EXPECT_EQ(LocalizedTextPreprocess("Level\\nfailed"), "Level\nfailed");
  EXPECT_EQ(LocalizedTextPreprocess("\\n\\n"), "\n\n");
  // A backslash is replaced only together with a following "n"; at the end of the text it stays.
  EXPECT_EQ(LocalizedTextPreprocess("ends with \\"), "ends with \\");
  EXPECT_EQ(LocalizedTextPreprocess("\\t stays"), "\\t stays");
  EXPECT_EQ(LocalizedTextPreprocess("already\nbroken"), "already\nbroken");
}

}  // namespace
