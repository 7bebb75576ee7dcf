/*
 * Checks how Base::Tokenize cuts text into words: each table row pairs a text with the exact words
 * expected from it, in order. The one test body runs once for each row, so a further splitting
 * rule needs only a further row. Words are compared as whole strings, so a dropped or altered byte
 * fails the case.
 */
#include <gtest/gtest.h>

#include "core/leveldata/LevelData.h"

namespace {

struct TokenizeCase {
  const char* name;
  std::string text;
  std::vector<std::string> tokens;
};

// Test names and failure messages show the case name.
void PrintTo(const TokenizeCase& c, std::ostream* out) {
  *out << c.name;
}

class TokenizeTest : public testing::TestWithParam<TokenizeCase> {};

TEST_P(TokenizeTest, SplitsIntoWords) {
  std::vector<std::string> tokens;
  Base::Tokenize(GetParam().text, tokens);
  EXPECT_EQ(tokens, GetParam().tokens);
}

// GoogleTest needs each case name to be unique and made of letters, digits or underscores, as it
// becomes part of the test name. In LineEnds, the CR and LF between c and d give no empty word.
INSTANTIATE_TEST_SUITE_P(
    Texts, TokenizeTest,
    testing::Values(TokenizeCase{"Empty", "", {}}, TokenizeCase{"OnlySpace", " \t\r\n\n", {}},
                    TokenizeCase{"LineEnds", "a\nb\rc\r\nd", {"a", "b", "c", "d"}},
                    TokenizeCase{"RunsOfSpaceAndTabs", "  6 \t\t6   55.0\n\n\n0 ", {"6", "6", "55.0", "0"}},
                    TokenizeCase{"NoBreakAndIdeographicSpace", "1\u00A02\u30003\u20034", {"1", "2", "3", "4"}},
                    TokenizeCase{"UnicodeLineSeparators", "x\u2028y\u2029z\u0085w", {"x", "y", "z", "w"}},
                    TokenizeCase{
                        "NonSpaceUnicodeStaysInWord", "D\u00E9cor/\u6811 \u00E9", {"D\u00E9cor/\u6811", "\u00E9"}},
                    TokenizeCase{"ByteOrderMarkIgnored", "\xEF\xBB\xBFnone 5", {"none", "5"}},
                    TokenizeCase{"ZeroWidthSpaceIsNotWhiteSpace", "a\u200Bb", {"a\u200Bb"}},
                    TokenizeCase{"MalformedBytesKept", "a\xFF b", {"a\xFF", "b"}},
                    TokenizeCase{"TabSpaceAndEmptyLine", "3\t 4\n\n5", {"3", "4", "5"}},
                    TokenizeCase{"EmSpaceAndLineSeparatorAtTheEnds", "\u2003lead trail\u2028", {"lead", "trail"}},
                    TokenizeCase{"NoCommentsOrQuoting", "caf\u00E9 #1 \"q\"", {"caf\u00E9", "#1", "\"q\""}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
