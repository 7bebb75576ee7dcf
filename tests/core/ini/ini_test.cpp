/*
 * Checks the ini reader from raw text to typed value: the parsing rules, the error messages, then
 * the getters and the integer conversion. Literal text goes through Parse, and ErrorOf turns a
 * thrown Ini::Error into a string so that messages can be compared word for word. Malformed texts
 * run as parameters of a single test, each paired with its complete message.
 */
#include <gtest/gtest.h>

#include "core/ini/Ini.h"

namespace {

// The fixed name is the prefix of the messages expected below, so changing it here breaks those
// comparisons.
Ini::Document Parse(const std::string& text) { return Ini::Reader().Parse(text, "Data/test.txt"); }

// The message of the error that parsing or reading throws ("" when none).
template <class F>
std::string ErrorOf(F&& f) {
  // Only Ini::Error is turned into text. Another exception type passes through and fails the
  // calling test.
  try {
    f();
  } catch (const Ini::Error& e) {
    return e.what();
  }
  return "";
}

TEST(Ini, ReadsGlobalPropertiesAndSectionsInFileOrder) {
  // The text mixes a byte order mark, CRLF and LF line ends, and a last line without any line end.
  auto doc = Parse(
      "\xEF\xBB\xBF# economy\r\n"
      "levelCash = 100\r\n"
      "  title=Mini  cars  \n"
      "\n"
      "{ car_red }\n"
      "iconColor = #FF000080\n"
      "   # indented comment\n"
      "expr = a=b\n"
      "empty =\n"
      "{car_blue}\n"
      "cost=5");
  ASSERT_EQ(doc.global.properties.size(), 2u);
  EXPECT_EQ(doc.global.properties[0].key, "levelCash");
  EXPECT_EQ(doc.global.GetInt("levelCash"), 100);
  EXPECT_EQ(doc.global.GetString("title"), "Mini  cars");
  ASSERT_EQ(doc.sections.size(), 2u);
  const Ini::Section& red = doc.sections[0];
  EXPECT_EQ(red.name, "car_red");
  // Lines count from 1 and include comments and blank ones: comment 1, levelCash 2, title 3, blank
  // 4, {car_red} 5.
  EXPECT_EQ(red.line, 5);
  EXPECT_EQ(red.GetString("iconColor"), "#FF000080");  // "#" inside a value is no comment
  // The split is at the first "=", so later ones belong to the value.
  EXPECT_EQ(red.GetString("expr"), "a=b");
  EXPECT_EQ(red.GetString("empty"), "");
  EXPECT_EQ(red.properties[1].line, 8);
  EXPECT_EQ(doc.sections[1].name, "car_blue");
  EXPECT_EQ(doc.sections[1].GetInt("cost"), 5);
  // The result points into doc itself, so it must not outlive the document.
  EXPECT_EQ(doc.FindSection("car_blue"), &doc.sections[1]);
  EXPECT_EQ(doc.FindSection("car_green"), nullptr);
}

TEST(Ini, EmptyTextHasNoProperties) {
  auto doc = Parse("");
  EXPECT_TRUE(doc.global.properties.empty());
  EXPECT_TRUE(doc.sections.empty());
}

TEST(Ini, MarkersComeFromTheSyntax) {
  Ini::Reader reader(Ini::Syntax{";", "[", "]"});
  auto doc = reader.Parse("; note\n[s]\nk = #1\n", "x.ini");
  ASSERT_EQ(doc.sections.size(), 1u);
  EXPECT_EQ(doc.sections[0].GetString("k"), "#1");
  // With these markers "{s}" is neither a section nor a property.
  EXPECT_NE(ErrorOf([&] { reader.Parse("{s}\n", "x.ini"); }), "");
}

struct BadText {
  std::string text;
  std::string message;
};

class IniBadText : public ::testing::TestWithParam<BadText> {};

TEST_P(IniBadText, ErrorNamesFileAndLine) {
  // ErrorOf gives "" when nothing is thrown, which matches none of the messages, so accepted bad
  // text fails here too.
  EXPECT_EQ(ErrorOf([] { Parse(GetParam().text); }), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, IniBadText,
    ::testing::Values(
        BadText{"a = 1\njust words\n", "Data/test.txt:2: expected \"key = value\", a comment or a section, got \"just words\""},
        BadText{"{car\n", "Data/test.txt:1: expected \"key = value\", a comment or a section, got \"{car\""},
        BadText{"\n\n = 3\n", "Data/test.txt:3: empty key before \"=\""},
        BadText{"{  }\n", "Data/test.txt:1: empty section name"},
        BadText{"{a}\nk = 1\n# c\nk = 2\n", "Data/test.txt:4: key \"k\" was already set at line 2"},
        BadText{"{a}\n{b}\n{a}\n", "Data/test.txt:3: section \"a\" was already started at line 1"},
        // Outside text is shown short and with its control bytes escaped.
        BadText{"\x1b[2J\a beep\n", "Data/test.txt:1: expected \"key = value\", a comment or a section, got \"\\x1B[2J\\x07 beep\""},
        BadText{std::string(70, 'w') + "\n", "Data/test.txt:1: expected \"key = value\", a comment or a section, got \"" +
                                              std::string(64, 'w') + "\u2026(70 bytes)\""}));

TEST(Ini, SameKeyInDifferentSectionsIsFine) {
  auto doc = Parse("k = 0\n{a}\nk = 1\n{b}\nk = 2\n");
  EXPECT_EQ(doc.global.GetInt("k"), 0);
  EXPECT_EQ(doc.sections[0].GetInt("k"), 1);
  EXPECT_EQ(doc.sections[1].GetInt("k"), 2);
}

TEST(Ini, GetterErrorsNameFileKeyAndValue) {
  // Parsing accepts both malformed numbers, the first with a letter O in the middle; they fail
  // only when a getter converts them.
  auto doc = Parse("levelCash = 1O0\n{car}\ncost = 12.5\n");
  EXPECT_EQ(ErrorOf([&] { doc.global.GetInt("levelCash"); }),
            "Data/test.txt:1: key \"levelCash\": value \"1O0\" is not a decimal integer");
  EXPECT_EQ(ErrorOf([&] { doc.global.GetInt("bonusStamina"); }),
            "Data/test.txt: global properties: missing key \"bonusStamina\" (a decimal integer)");
  // The default 7 stands in for a missing key only, never for a value that does not convert.
  EXPECT_EQ(ErrorOf([&] { doc.sections[0].GetInt("cost", 7); }),
            "Data/test.txt:3: key \"cost\": value \"12.5\" is not a decimal integer");
  // A missing key has no line of its own, so the message gives the line of the section header,
  // here 2.
  EXPECT_EQ(ErrorOf([&] { doc.sections[0].GetString("dataPath"); }),
            "Data/test.txt:2: section \"car\": missing key \"dataPath\"");
  EXPECT_EQ(doc.sections[0].GetInt("missing", 7), 7);
  EXPECT_EQ(doc.sections[0].GetString("missing", "x"), "x");
}

TEST(Ini, ParseIntIsStrictInvariantDecimal) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  // The cases sit on both ends of the 32-bit range and one past the upper end. The minimum is
  // written as -2147483647 - 1 because 2147483648 does not fit an int literal.
  for (const Case& c : {Case{"0", true, 0}, Case{"-15", true, -15}, Case{"+7", true, 7},
                        Case{"2147483647", true, 2147483647}, Case{"-2147483648", true, -2147483647 - 1},
                        Case{"2147483648", false, 0}, Case{"99999999999999999999", false, 0}, Case{"", false, 0},
                        Case{"-", false, 0}, Case{"+-5", false, 0}, Case{"1.0", false, 0}, Case{"1e3", false, 0},
                        Case{"0x10", false, 0}, Case{"1 000", false, 0}, Case{"１", false, 0}}) {
    int v = 0;
    EXPECT_EQ(Ini::ParseInt(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

}  // namespace
