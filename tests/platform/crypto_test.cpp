#include <gtest/gtest.h>

#include "platform/crypto/Crypto.h"

using namespace Platform;

TEST(SaltedHash, RecognisesOnlyItsSecretAndNeverHoldsIt) {
  const std::string a = SaltedHash("DBG-314159"), b = SaltedHash("DBG-314159");
  EXPECT_NE(a, b);  // a fresh salt each time
  for (const std::string& h : {a, b}) {
    EXPECT_TRUE(IsSaltedHash(h)) << h;
    EXPECT_EQ(h.find("314159"), std::string::npos);
    EXPECT_TRUE(MatchesSaltedHash(h, "DBG-314159"));
    for (const char* other : {"", "DBG-31415", "DBG-3141590", "dbg-314159"}) EXPECT_FALSE(MatchesSaltedHash(h, other)) << other;
  }
  // Text of another form is no hash and matches nothing, not even itself.
  for (const std::string& text : std::vector<std::string>{"DBG-314159", "sha256$", "sha256$zz$00", a.substr(0, a.size() - 1)}) {
    EXPECT_FALSE(IsSaltedHash(text)) << text;
    EXPECT_FALSE(MatchesSaltedHash(text, text)) << text;
  }
}
