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

TEST(SaltedHash, IsASlowKeyDerivationAtItsStatedCostAndStillReadsTheOlderOneRoundForm) {
  const std::string h = SaltedHash("DBG-314159");
  const std::string prefix = "pbkdf2-sha256$" + std::to_string(SALTED_HASH_ITERATIONS) + "$";
  EXPECT_EQ(h.rfind(prefix, 0), 0u) << h;
  EXPECT_GE(SALTED_HASH_ITERATIONS, 600000);
  // Made independently (Python's hashlib) with the salt 0011…eeff: the one SHA-256 round an
  // earlier build wrote, and PBKDF2 at 1000 rounds.
  const std::string older = "sha256$00112233445566778899aabbccddeeff$a437d0677c39da3eb9d7280802fa22dab292027fd61c7bcb86983348a186f981";
  const std::string derived =
      "pbkdf2-sha256$1000$00112233445566778899aabbccddeeff$d8706341dc1f88f6fd836cbc0612eca7f271b5983f299a24e76dc65c80f6281c";
  for (const std::string& stored : {older, derived}) {
    EXPECT_TRUE(IsSaltedHash(stored)) << stored;
    EXPECT_TRUE(MatchesSaltedHash(stored, "DBG-314159")) << stored;
    EXPECT_FALSE(MatchesSaltedHash(stored, "DBG-314158")) << stored;
  }
  // A stored cost outside 1 .. 10,000,000 rounds is no hash: a damaged file cannot stall the check.
  for (const char* rounds : {"0", "99999999", "", "12a"}) {
    std::string bad = derived;
    bad.replace(14, 4, rounds);
    EXPECT_FALSE(IsSaltedHash(bad)) << bad;
    EXPECT_FALSE(MatchesSaltedHash(bad, "DBG-314159")) << bad;
  }
}
