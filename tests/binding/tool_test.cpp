/*
 * Runs the strings command inside the test process, with string streams for its output and errors.
 * Options write typed values or load a language in the order given, and the last argument is the
 * template to expand. Exit code 0 means success, 1 a bad argument, refused write or failed
 * language load, and 2 a template stopped by the expansion limits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "app/StringsTool.h"

namespace {
struct ToolRun {
  int code;
  std::string out, err;
};
// Taken by value because the command name is inserted in front, so callers pass just what follows
// expand.
ToolRun Expand(std::vector<std::string> args) {
  std::ostringstream out, err;
  args.insert(args.begin(), "expand");
  int code = App::RunStrings(args, out, err);
  return {code, out.str(), err.str()};
}
}  // namespace

TEST(StringsTool, WritesTypedValuesAndExpands) {
  ToolRun r = Expand({"--int", "lvl_id=7", "--string", "s.TITLE=Level [/lvl_id]", "--float", "a.b=0.5", "--int", "n=1234567",
                  "[/s.TITLE] [a.b:%] [n:,] [x:E=none]"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Level 7 50.00001 1,234,567 none\n");
}

TEST(StringsTool, ATemplatePastTheExpansionBoundsFailsWithOneError) {
  ToolRun r = Expand({"--string", "x=[x][x][x][x][x]", "[[x]]"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err.substr(0, 500);
  // Leaves room for text cut at the 65536 limit plus the newline.
  EXPECT_LT(r.out.size(), 70000u);
}

TEST(StringsTool, KindsStayAsWritten) {
  // "5" written as a string keeps its leading zero; as an int it is a number.
  ToolRun r = Expand({"--string", "s=05", "--int", "i=05", "[s] [i]"});
  EXPECT_EQ(r.out, "05 5\n");
  r = Expand({"--int", "k=1", "--string", "k=x", "[k]"});
  EXPECT_EQ(r.code, 1) << "a leaf keeps its kind";
  EXPECT_NE(r.err.find("--string k=x: context: the integer leaf keeps its value"), std::string::npos) << r.err;
}

TEST(StringsTool, BadArgumentsAreReported) {
  // Covers values that do not parse or do not fit an int32, a missing equals sign, value, key or
  // template, two templates, and an unknown option. Nothing may reach the output in these cases.
  const std::vector<std::vector<std::string>> bad = {
      {"--int", "n=1.5", "[n]"},      {"--int", "n=99999999999", "[n]"}, {"--float", "f=abc", "[f]"},
      {"--string", "novalue", "[x]"}, {"--int"},                          {},
      {"a", "b"},                     {"--bogus", "x", "[x]"},           {"--string", "=v", "[x]"},
  };
  for (const auto& args : bad) {
    ToolRun r = Expand(args);
    EXPECT_EQ(r.code, 1) << (args.empty() ? "" : args[0]);
    EXPECT_FALSE(r.err.empty());
    EXPECT_TRUE(r.out.empty());
  }
  std::ostringstream out, err;
  // Called directly, since Expand would put its own command name first.
  EXPECT_EQ(App::RunStrings({"shrink"}, out, err), 1);
}

TEST(StringsTool, LanguagesLoadAsTheGameLoadsThem) {
  // The title is expanded after all options are applied, so lvl_id may be set after the language
  // that refers to it.
  ToolRun r = Expand({"--lang", "EN", "--int", "lvl_id=3", "[/s.LEVEL_TITLE] / [/lang]"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Level 3 / EN\n");
  r = Expand({"--lang", "FR", "--int", "lvl_id=3", "[/s.LEVEL_TITLE]"});
  EXPECT_EQ(r.out, "Niveau 3\n") << r.err;
  // Later writes win over the language's strings.
  r = Expand({"--lang", "EN", "--string", "s.LEVEL_TITLE=Stage [/lvl_id]", "--int", "lvl_id=1", "[/s.LEVEL_TITLE]"});
  EXPECT_EQ(r.out, "Stage 1\n");
  r = Expand({"--lang", "XX", "[/s.LEVEL_TITLE]"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no language XX in LangList"), std::string::npos) << r.err;
  r = Expand({"--lang", "EN", "--content-dir", "/nonexistent", "[x]"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("LangList"), std::string::npos) << r.err;
}

TEST(StringsTool, AnInstalledLoaderReplacesTheGamesOwn) {
  App::SetStringsLanguageLoader([](const std::string& code, const std::string&, Binding::Context& root, std::string& error) {
    if (code != "T1") {
      error = "no test language " + code;
      return false;
    }
    root.SetData("s.HELLO", "Hello");
    return true;
  });
  ToolRun r = Expand({"--lang", "T1", "--string", "s.NAME=Ann", "[/s.HELLO] [/s.NAME]"});
  EXPECT_EQ(r.out, "Hello Ann\n");
  // EN fails too, which shows that the installed loader is used alone and not tried before the
  // built-in one.
  r = Expand({"--lang", "EN", "[/s.HELLO]"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no test language EN"), std::string::npos);
  // The loader outlives this test, so leaving it installed would change language loading for later
  // tests in the same process.
  App::SetStringsLanguageLoader(nullptr);
}
