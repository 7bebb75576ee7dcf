#include <gtest/gtest.h>

#include "platform/text/Quote.h"

using Platform::QuoteInput;

TEST(QuoteInput, EscapesControlBytesAndCutsLongInput) {
  struct Case {
    std::string input;
    size_t max;
    std::string shown;
  } cases[] = {
      {"Prefabs/GetOut/Car", 64, "Prefabs/GetOut/Car"},
      {"a\nb\tc\rd", 64, "a\\nb\\tc\\rd"},
      {std::string("\x1B[31m\a\0!\x7F", 9), 64, "\\x1B[31m\\x07\\x00!\\x7F"},
      {"back\\slash", 64, "back\\slash"},  // JSON's own escapes read as they are
      {std::string(5'000'000, 'x'), 8, "xxxxxxxx\u2026(5000000 bytes)"},
      // The cut never splits a character: "é" is two bytes.
      {"ab\xC3\xA9" "cd", 3, "ab\u2026(6 bytes)"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", 6, "\xE6\x97\xA5\xE6\x9C\xAC"},
  };
  for (auto& c : cases) EXPECT_EQ(QuoteInput(c.input, c.max), c.shown) << c.shown;
  EXPECT_LT(QuoteInput(std::string(5'000'000, 'x')).size(), 100u);
}
