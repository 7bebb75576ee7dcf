/*
 * Checks how a text is cut into words on white space, through one parameterised test that compares
 * the resulting list with the expected one. The cases cover ASCII and Unicode spaces, a leading
 * byte order mark, malformed bytes and texts that hold no word at all.
 */
#include <gtest/gtest.h>

#include "minigames/GetOut/puzzle/Tokenize.h"

namespace GetOut::Puzzle {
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

// The order, the bytes and the number of tokens must match, so a stray empty token from a run of
// spaces fails the case.
TEST_P(TokenizeTest, SplitsIntoWords) {
  EXPECT_EQ(Tokenize(GetParam().text), GetParam().tokens);
}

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
                    TokenizeCase{"MalformedBytesKept", "a\xFF b", {"a\xFF", "b"}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace GetOut::Puzzle
