/*
 * Runs the string consistency check over the shipped content and over small content folders
 * written with known mistakes. A test writes its files through LocTest::Content, opens the folder
 * as Platform::Resources and passes that to CheckStrings. The report keeps the findings for a
 * language apart from the problems in content that refers to text ids. Languages are reported in
 * the order of LangList.txt, so the tests index them by that position, after asserting the list
 * size. App::RunStringsCheck is run on top for its exit code and printed text.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/StringsCheck.h"
#include "core/localization/StringsCheck.h"
#include "tests/core/localization/LocalizationFixture.h"

namespace {

// The newline after each entry keeps neighbours apart, so a search for a one-line message cannot
// match across two entries.
std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (auto& x : v) s += x + "\n";
  return s;
}

// The count of 10 is fixed here, so adding or dropping a shipped language means changing this test
// too.
TEST(StringsCheck, EveryShippedLanguageIsComplete) {
  Platform::Resources resources(TestSupport::ContentDir());
  StringsCheckReport r = CheckStrings(resources);
  EXPECT_EQ(r.reference, "EN");
  ASSERT_EQ(r.languages.size(), 10u);
  for (const auto& l : r.languages) {
    EXPECT_TRUE(l.Ok()) << l.code << " missing:\n" << Join(l.missing) << "extra:\n" << Join(l.extra) << Join(l.errors);
    EXPECT_EQ(l.textIds, r.languages[0].textIds) << l.code;
  }
  EXPECT_TRUE(r.problems.empty()) << Join(r.problems);
  EXPECT_TRUE(r.Ok());
}

// An id ends at the closing bracket or at a suffix: ":U" and "@/scratch" are both cut off. Tags
// without the "/s." prefix give no id, and neither does one that is never closed.
TEST(StringsCheck, TemplateTextIds) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"[/s.LEVEL_TITLE]", {"LEVEL_TITLE"}},
      {"x [/s.LEVEL_BONUS_TITLE:U] y [/s.game.GetOut]", {"LEVEL_BONUS_TITLE", "game.GetOut"}},
      {"[/s.A@/scratch]", {"A"}},
      {"[/s.[/s.B]]", {"B"}},  // the outer id is built at run time
      {"[/s.", {}},
      {"[lvl_id] [/lvl_name]", {}},
  };
  for (const auto& [text, ids] : cases) EXPECT_EQ(TemplateTextIds(text), ids) << text;
}

TEST(StringsCheck, ReportsMissingExtraOutOfOrderAndUndefinedIds) {
  LocTest::Content c;
  c.Write("LangList.txt", "EN\nDE\nFR\nXX\n");
  c.Language("EN", "A = a\nB = b\nC = c\n{game}\nGetOut = Get Out\n");
  c.Language("DE", "A = a\nC = c\nZ = z\n{game}\nGetOut = Raus\n");  // B missing, Z extra
  c.Language("FR", "A = a\nC = c\nB = b\n{game}\n");                 // order, game.GetOut missing
  // Flags are matched to languages by position. Entry 1 is FR where the list has DE, its sprite
  // DE.png is never written, and position 2, where FR belongs, has no entry, which gives three
  // separate problems.
  c.Write("LangSpriteMap.json", "{\"entries\": [{\"name\": \"EN\", \"sprite\": \"UI/Flags/EN\"}, {\"name\": \"FR\", \"sprite\": \"UI/Flags/DE\"}]}");
  c.Write("UI/Flags/EN.png", "png");
  c.Write("UI/Views/HUD.json", "{\"objects\": [{\"components\": [{\"type\": \"Text\", \"text\": \"[/s.A] [/s.NOWHERE:U]\"}]}]}");
  // These two fields hold bare ids instead of templates. HINT_NONE is undefined, while A exists
  // and so must not be reported.
  c.Write("Scenes/Crash.json", "{\"objects\": [{\"components\": [{\"type\": \"RoadCrash.Level\", \"chaseHintId\": \"HINT_NONE\", \"hitHintId\": \"A\"}]}]}");
  c.Write("Data/notes.ini", "# [/s.IN_A_COMMENT] is not content\n");
  c.Write("Tutorials/T.txt", "ShowGuide [/s.TUT_GONE]\n");
  c.Write("Data/shop_categories.txt", "{car}\ntext = SHOP_CARS\ncanChange = 1\n");
  Platform::Resources resources(c.dir.Path());
  StringsCheckReport r = CheckStrings(resources);
  ASSERT_EQ(r.languages.size(), 4u);
  EXPECT_TRUE(r.languages[0].Ok());
  EXPECT_EQ(r.languages[1].missing, (std::vector<std::string>{"B"}));
  EXPECT_EQ(r.languages[1].extra, (std::vector<std::string>{"Z"}));
  EXPECT_EQ(r.languages[2].missing, (std::vector<std::string>{"game.GetOut"}));
  ASSERT_EQ(r.languages[2].errors.size(), 1u);
  // Once the missing ids are reported, the order is compared: FR goes A, C, B against A, B, C, so
  // the first difference is C in the place of B. One swap gives one error, not one for each
  // displaced id.
  EXPECT_NE(r.languages[2].errors[0].find("text id C stands where EN has B"), std::string::npos);
  ASSERT_FALSE(r.languages[3].errors.empty());
  EXPECT_NE(r.languages[3].errors[0].find("Localization/XX: no language data"), std::string::npos);
  std::string problems = Join(r.problems);
  EXPECT_NE(problems.find("UI/Views/HUD.json:1: text id NOWHERE is defined by no language"), std::string::npos) << problems;
  EXPECT_NE(problems.find("Scenes/Crash.json: chaseHintId: text id HINT_NONE"), std::string::npos) << problems;
  EXPECT_EQ(problems.find("hitHintId"), std::string::npos) << problems;
  EXPECT_NE(problems.find("Tutorials/T.txt:1: text id TUT_GONE"), std::string::npos) << problems;
  EXPECT_NE(problems.find("Data/shop_categories.txt:2: text id SHOP_CARS"), std::string::npos) << problems;
  EXPECT_EQ(problems.find("IN_A_COMMENT"), std::string::npos) << problems;
  EXPECT_NE(problems.find("entries[1] is FR, the language list has DE there"), std::string::npos) << problems;
  EXPECT_NE(problems.find("UI/Flags/DE.png not found"), std::string::npos) << problems;
  EXPECT_NE(problems.find("no flag for FR"), std::string::npos) << problems;
  EXPECT_FALSE(r.Ok());
}

TEST(StringsCheck, KeysWithADotCannotBeReachedByTemplates) {
  LocTest::Content c;
  c.Write("LangList.txt", "EN\n");
  c.Language("EN", "A = a\nB.C = unreachable\n{x.y}\nk = v\n");
  Platform::Resources resources(c.dir.Path());
  StringsCheckReport r = CheckStrings(resources);
  ASSERT_EQ(r.languages.size(), 1u);
  std::string errors = Join(r.languages[0].errors);
  EXPECT_NE(errors.find("EN.ini:2: text id B.C holds"), std::string::npos) << errors;
  EXPECT_NE(errors.find("EN.ini:3: section x.y holds"), std::string::npos) << errors;
}

TEST(StringsCheck, BrokenStringFileNamesFileAndLine) {
  LocTest::Content c;
  c.Write("LangList.txt", "EN\nDE\n");
  c.Language("EN", "A = a\n");
  c.Language("DE", "A = a\nA = again\n");
  Platform::Resources resources(c.dir.Path());
  StringsCheckReport r = CheckStrings(resources);
  ASSERT_EQ(r.languages.size(), 2u);
  ASSERT_EQ(r.languages[1].errors.size(), 1u);
  EXPECT_NE(r.languages[1].errors[0].find("DE.ini"), std::string::npos) << r.languages[1].errors[0];
  EXPECT_NE(r.languages[1].errors[0].find("DE.ini:2"), std::string::npos) << r.languages[1].errors[0];
}

// Exit codes are 0 for complete strings, 2 for findings and 1 for a command line that is not
// understood.
TEST(StringsCheck, CommandExitsTwoOnProblemsAndZeroOnTheShippedContent) {
  std::ostringstream out, err;
  EXPECT_EQ(App::RunStringsCheck({"--content-dir", TestSupport::ContentDir()}, out, err), 0) << out.str();
  EXPECT_NE(out.str().find("KO: "), std::string::npos);
  EXPECT_NE(out.str().find("strings: ok"), std::string::npos);

  LocTest::Content c;
  c.Write("LangList.txt", "EN\nDE\n");
  c.Language("EN", "A = a\nB = b\n");
  c.Language("DE", "A = a\n");
  std::ostringstream out2, err2;
  EXPECT_EQ(App::RunStringsCheck({"--content-dir", c.dir.Path()}, out2, err2), 2);
  EXPECT_NE(out2.str().find("DE: 1 text ids\n  missing against EN: B"), std::string::npos) << out2.str();
  std::ostringstream out3, err3;
  EXPECT_EQ(App::RunStringsCheck({"--bogus"}, out3, err3), 1);
}

}  // namespace
