/*
 * Checks Localization as a whole: choosing a start language, loading its strings, font and flag,
 * drawing random text ids and surviving broken content. The tests write a small content folder,
 * open an engine over it, and then read the results from a RecordingTree, the preferences and the
 * captured error log. The engine has to exist before Localization is used, since files,
 * preferences and log come from it. The last test runs the shipped content instead.
 */
#include <gtest/gtest.h>

#include <set>

#include "tests/core/localization/LocalizationFixture.h"

namespace {

using LocTest::Content;
using LocTest::RecordingTree;

// EN, PT and DE with a few strings each.
void ThreeLanguages(Content& c) {
  // The order of this list defines the language indexes: EN is 0, PT is 1 and DE is 2.
  c.Write("LangList.txt", "EN\nPT\nDE\n");
  // The doubled backslash puts a backslash and an "n" into the file, not a line break, so loading
  // has something to preprocess.
  c.Language("EN", "LEVEL_TITLE = Level [/lvl_id]\nBTN_PLAY = Play\nRESULT_NO_VIDEO = No video.\\nTry later.\n{game}\nGetOut = Get Out\n");
  c.Language("PT", "LEVEL_TITLE = Nível [/lvl_id]\nBTN_PLAY = Jogar\nRESULT_NO_VIDEO = Sem vídeo.\n{game}\nGetOut = Saia Daqui\n");
  // DE deliberately has no RESULT_NO_VIDEO, no {game} section and another font, which lets tests
  // see what a switch replaces and what it leaves.
  c.Language("DE", "LEVEL_TITLE = Level [/lvl_id]\nBTN_PLAY = Spielen\n", "Other Font");
}

TEST(Localization, FirstStartUsesTheDeviceLanguageAndLaterStartsTheStoredOne) {
  Content c;
  ThreeLanguages(c);
  // Declared outside both blocks so that the preferences outlive the first engine and are found by
  // the second.
  TestSupport::TempDir data;
  {
    LocTest::Engine e(c.dir.Path(), data.Path());
    RecordingTree tree;
    Localization loc;
    loc.SetTextTree(&tree);
    loc.InitLocalization("pt_BR.UTF-8");
    EXPECT_EQ(loc.GetLanguageName(), "PT");
    EXPECT_EQ(loc.GetLanguageIndex(), 1);
    // The device's choice is stored at once, and this is what the second start reads.
    EXPECT_EQ(e.engine->Prefs().GetString("LANGUAGE"), "PT");
    EXPECT_EQ(tree.values["BTN_PLAY"], "Jogar");
    EXPECT_EQ(tree.lang, "PT");
    EXPECT_EQ(e.AllErrors(), "");
  }
  {
    // Restart over the same data folder on a device now set to German: the stored code wins.
    LocTest::Engine e(c.dir.Path(), data.Path());
    RecordingTree tree;
    Localization loc;
    loc.SetTextTree(&tree);
    loc.InitLocalization("de_DE");
    EXPECT_EQ(loc.GetLanguageName(), "PT");
    EXPECT_EQ(tree.values["BTN_PLAY"], "Jogar");
  }
}

TEST(Localization, UnknownOrUnlistedDeviceLanguageAndStaleStoredCode) {
  struct Case {
    const char* stored;  // "" = none
    const char* device;
    const char* expected;
    bool logsNotFound;
  };
  const Case cases[] = {
      {"", "nl_NL", "EN", false},     // a language the game does not map -> EN
      {"", "ja_JP", "EN", true},      // maps to JP, which this list does not hold -> entry 0, logged
      {"KO", "de_DE", "DE", false},   // a stored code no longer listed is ignored
      {"DE", "pt_BR", "DE", false},   // a listed stored code wins over the device
  };
  for (const auto& k : cases) {
    Content c;
    ThreeLanguages(c);
    LocTest::Engine e(c.dir.Path(), "");
    // An empty string means that no preference is written at all, as on a first start.
    if (*k.stored) e.engine->Prefs().SetString("LANGUAGE", k.stored);
    Localization loc;
    // No text tree is attached here; choosing and storing a language works without one.
    loc.InitLocalization(k.device);
    EXPECT_EQ(loc.GetLanguageName(), k.expected) << k.device;
    // The language in use is written back in every case, so the stale KO is replaced by DE.
    EXPECT_EQ(e.engine->Prefs().GetString("LANGUAGE"), k.expected);
    bool logged = e.AllErrors().find("[Localization] Language JP not found") != std::string::npos;
    // Comparing both flags also fails the test when the message appears in a case that should not
    // log it.
    EXPECT_EQ(logged, k.logsNotFound) << e.AllErrors();
  }
}

TEST(Localization, LoadsStringsFontAndMaterialsAndPreprocessesLineBreaks) {
  Content c;
  ThreeLanguages(c);
  LocTest::Engine e(c.dir.Path(), "");
  RecordingTree tree;
  Localization loc;
  loc.SetTextTree(&tree);
  // The list is loaded by hand because InitLocalization is not called here. LoadLanguage(2) below
  // needs it to turn an index into a code.
  loc.LoadLanguageList();
  loc.LoadLanguage("EN");
  EXPECT_EQ(tree.values["RESULT_NO_VIDEO"], "No video.\nTry later.");
  EXPECT_EQ(tree.values["game.GetOut"], "Get Out");
  // Globals in file order, then sections, then the code last (the font binder redraws after the strings).
  EXPECT_EQ(tree.writes, (std::vector<std::string>{"LEVEL_TITLE", "BTN_PLAY", "RESULT_NO_VIDEO", "game.GetOut", "lang"}));
  // Section keys are not text ids.
  EXPECT_EQ(loc.textIdList, (std::vector<std::string>{"LEVEL_TITLE", "BTN_PLAY", "RESULT_NO_VIDEO"}));
  // The map holds each id's position in textIdList, so the third id has 2.
  EXPECT_EQ(loc.textIdMap.at("RESULT_NO_VIDEO"), 2);
  EXPECT_EQ(loc.GetFont().asset, "DejaVu Sans");
  EXPECT_EQ(loc.GetFontMaterial("outline"), "DejaVu Sans Outline");
  // An unknown material name gives an empty string and not an error.
  EXPECT_EQ(loc.GetFontMaterial("glow"), "");
  // The "expanded " prefix comes from RecordingTree::Process, which shows that the text is handed
  // to the tree for expansion.
  EXPECT_EQ(loc.GetLocalizedText("[LEVEL_TITLE]"), "expanded [LEVEL_TITLE]");

  loc.LoadLanguage(2);  // DE: other font, fewer strings
  EXPECT_EQ(loc.GetFont().asset, "Other Font");
  EXPECT_EQ(loc.GetFontMaterial("normal"), "Other Font Normal");
  // The id list and its map are rebuilt for each language, so they shrink from three ids to two,
  // unlike the tree, which is only written over.
  EXPECT_EQ(loc.textIdList.size(), 2u);
  EXPECT_EQ(loc.textIdMap.count("RESULT_NO_VIDEO"), 0u);
  // A key the new file lacks keeps the old text in the tree.
  EXPECT_EQ(tree.values["RESULT_NO_VIDEO"], "No video.\nTry later.");
  EXPECT_EQ(tree.values["BTN_PLAY"], "Spielen");
  EXPECT_EQ(e.engine->Prefs().GetString("LANGUAGE"), "DE");
}

TEST(Localization, RandomTextIdStaysInsideItsRunAndFollowsTheSeed) {
  Content c;
  c.Write("LangList.txt", "EN\n");
  c.Language("EN", "A = a\nB = b\nC = c\nD = d\nE = e\n");
  // Each call starts a new engine with the given seed, so two calls with the same seed must give
  // the same sequence.
  auto draws = [&](uint64_t seed) {
    LocTest::Engine e(c.dir.Path(), "", seed);
    Localization loc;
    loc.InitLocalization("en");
    std::vector<std::string> out;
    // With 300 draws from three ids, the chance that one of them never turns up is negligible.
    for (int i = 0; i < 300; ++i) out.push_back(loc.GetRandomTextId("B", "D"));
    EXPECT_EQ(e.AllErrors(), "");
    return out;
  };
  auto first = draws(7);
  std::set<std::string> seen(first.begin(), first.end());
  // Both ends belong to the run, while the neighbours A and E must not appear.
  EXPECT_EQ(seen, (std::set<std::string>{"B", "C", "D"}));
  EXPECT_EQ(draws(7), first);

  LocTest::Engine e(c.dir.Path(), "", 3);
  Localization loc;
  loc.InitLocalization("en");
  EXPECT_EQ(loc.GetRandomTextId("C", "C"), "C");
  // Ends given the other way round still mean the same run.
  for (int i = 0; i < 50; ++i) {
    std::string id = loc.GetRandomTextId("D", "B");
    EXPECT_TRUE(id == "B" || id == "C" || id == "D") << id;
  }
  // An id the language lacks is a content error: logged, and the defined end is used.
  EXPECT_EQ(loc.GetRandomTextId("B", "MISSING"), "B");
  EXPECT_NE(e.AllErrors().find("text id MISSING is not defined in language EN"), std::string::npos);
  // With neither end defined there is nothing to fall back on, so the result is empty.
  EXPECT_EQ(loc.GetRandomTextId("NOPE", "MISSING"), "");
}

TEST(Localization, BadStringFileNamesFileAndLineAndKeepsTheCurrentStrings) {
  Content c;
  c.Write("LangList.txt", "EN\nFR\n");
  c.Language("EN", "BTN_PLAY = Play\n");
  c.Language("FR", "BTN_PLAY = Jouer\n# ok so far\nthis line has no equals sign\n");
  LocTest::Engine e(c.dir.Path(), "");
  RecordingTree tree;
  Localization loc;
  loc.SetTextTree(&tree);
  loc.InitLocalization("en_US");
  // Without this starting value, the later check that the text is unchanged would prove nothing.
  ASSERT_EQ(tree.values["BTN_PLAY"], "Play");
  loc.LoadLanguage("FR");
  std::string log = e.AllErrors();
  EXPECT_NE(log.find("[Localization]"), std::string::npos) << log;
  EXPECT_NE(log.find("Localization/Strings/FR.ini:3:"), std::string::npos) << log;
  EXPECT_EQ(tree.values["BTN_PLAY"], "Play");
  EXPECT_EQ(loc.textIdList, (std::vector<std::string>{"BTN_PLAY"}));
  // The player's choice stays the language that loaded, so the next start does not fail again.
  EXPECT_EQ(loc.GetLanguageName(), "EN");
  EXPECT_EQ(loc.GetLanguageIndex(), 0);
  EXPECT_EQ(e.engine->Prefs().GetString("LANGUAGE"), "EN");
}

TEST(Localization, MissingListAssetOrStringFileIsLoggedNotFatal) {
  struct Case {
    const char* what;
    std::function<void(Content&)> setup;
    // A part of the expected log text, enough to tell which step of the loading failed.
    const char* logged;
  };
  // The first three cases each get one step further: no list, then a list without an asset, then
  // an asset without its string file. The last has an asset whose filePath is a number where a
  // string is needed.
  const Case cases[] = {
      {"no list", [](Content&) {}, "LangList: no language list"},
      {"no asset", [](Content& c) { c.Write("LangList.txt", "EN\n"); }, "Localization/EN: no language data"},
      {"no strings",
       [](Content& c) {
         c.Write("LangList.txt", "EN\n");
         c.Write("Localization/EN.json", "{\"filePath\": \"Localization/Strings/EN\"}");
       },
       "string file Localization/Strings/EN not found"},
      {"bad asset",
       [](Content& c) {
         c.Write("LangList.txt", "EN\n");
         c.Write("Localization/EN.json", "{\"filePath\": 3}");
       },
       "EN.json"},
  };
  for (const auto& k : cases) {
    Content c;
    k.setup(c);
    LocTest::Engine e(c.dir.Path(), "");
    Localization loc;
    // An exception leaving this call would fail the test, so reaching the checks already shows
    // that the error was handled inside.
    loc.InitLocalization("en");
    EXPECT_NE(e.AllErrors().find(k.logged), std::string::npos) << k.what << ": " << e.AllErrors();
    EXPECT_TRUE(loc.textIdList.empty()) << k.what;
  }
}

TEST(Localization, FlagsFollowTheLanguageIndex) {
  Content c;
  ThreeLanguages(c);
  // The first three entries stand in the order of the language list. The fourth repeats the name
  // EN with another sprite, for the lookup by name below.
  c.Write("LangSpriteMap.json",
          "{\"entries\": [{\"name\": \"EN\", \"sprite\": \"UI/Flags/EN\"}, {\"name\": \"PT\", \"sprite\": "
          "\"UI/Flags/PT\"}, {\"name\": \"DE\", \"sprite\": \"UI/Flags/DE\"}, {\"name\": \"EN\", \"sprite\": "
          "\"UI/Flags/EN_2\"}]}");
  LocTest::Engine e(c.dir.Path(), "");
  Localization loc;
  loc.InitLocalization("de");
  EXPECT_EQ(loc.GetLanguageSprite(), "");  // not loaded yet
  loc.LoadLanguageSpriteMap();
  EXPECT_EQ(loc.GetLanguageSprite(), "UI/Flags/DE");
  EXPECT_EQ(loc.GetLanguageSprite(1), "UI/Flags/PT");
  // Index 9 is past the four entries and gives an empty string.
  EXPECT_EQ(loc.GetLanguageSprite(9), "");
  // By name: a later entry with the same name wins; an empty name is none.
  EXPECT_EQ(loc.languageSpriteMap->GetSprite("EN"), "UI/Flags/EN_2");
  EXPECT_EQ(loc.languageSpriteMap->GetSprite(""), "");
  EXPECT_EQ(loc.languageSpriteMap->GetSprite("XX"), "");
}

TEST(Localization, ShippedContentLoadsEveryLanguageWithItsFontAndFlag) {
  LocTest::Engine e(TestSupport::ContentDir(), "");
  RecordingTree tree;
  Localization loc;
  loc.SetTextTree(&tree);
  loc.InitLocalization("en_US.UTF-8");
  loc.LoadLanguageSpriteMap();
  // The exact order matters, since the loop below loads by index. The test stops here if it
  // differs.
  ASSERT_EQ(loc.languageList, (std::vector<std::string>{"EN", "PT", "RU", "ES", "VI", "SC", "FR", "DE", "JP", "KO"}));
  // EN is the reference. It is copied because textIdList is replaced by each load.
  std::vector<std::string> enIds = loc.textIdList;
  for (int i = 0; i < static_cast<int>(loc.languageList.size()); ++i) {
    loc.LoadLanguage(i);
    const std::string code = loc.GetLanguageName();
    // Ids must match in order as well as in content. A file lacking one would leave the previous
    // language's text in the tree.
    EXPECT_EQ(loc.textIdList, enIds) << code;
    EXPECT_FALSE(loc.GetFont().asset.empty()) << code;
    EXPECT_FALSE(loc.GetFontMaterial("normal").empty()) << code;
    EXPECT_EQ(loc.GetLanguageSprite(), "UI/Flags/" + code);
    bool cjk = code == "SC" || code == "JP" || code == "KO";
    // find(...) == 0 means that the name starts with the prefix. Comparing it with cjk also
    // catches a CJK font given to another language.
    EXPECT_EQ(loc.GetFont().asset.find("Noto Sans CJK") == 0, cjk) << code;
    EXPECT_EQ(tree.lang, code);
  }
  // Checked after the loop, so an error logged while loading any of the ten languages fails the
  // test.
  EXPECT_EQ(e.AllErrors(), "");
}

}  // namespace
