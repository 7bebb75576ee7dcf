/*
 * Checks that text can be drawn by the font meant for it, in three stages that build on each
 * other. UTF-8 is decoded to code points, the code points a font covers are read from its file,
 * and the strings check compares the two for a small content folder. The tests that need real
 * fonts skip themselves where those are not installed.
 */
#include <gtest/gtest.h>

#include "core/localization/FontCoverage.h"
#include "core/localization/StringsCheck.h"
#include "platform/storage/Files.h"
#include "tests/core/localization/LocalizationFixture.h"

namespace {

const char* DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// This is a collection of several faces, so reading it takes a face index as well as the path.
const char* NOTO_CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

TEST(FontCoverage, DecodesUtf8AndRefusesMalformedSequences) {
  // The characters take one, two, three and four bytes, so every sequence length is covered.
  EXPECT_EQ(DecodeUtf8("aЖ中😀"), (std::vector<uint32_t>{0x61, 0x416, 0x4E2D, 0x1F600}));
  EXPECT_TRUE(DecodeUtf8("").empty());
  // In order: a lead byte with nothing after it, a lone continuation byte, a three-byte sequence
  // cut after two, a lead byte followed by plain letters, and a byte that UTF-8 never uses.
  for (const char* bad : {"\xC3", "\x80", "a\xE4\xB8", "\xE4\x41\x41", "\xFF"}) EXPECT_THROW(DecodeUtf8(bad), std::runtime_error) << bad;
}

TEST(FontCoverage, ReadsTheCharacterMapsOfTheShippedFonts) {
  if (!Platform::FileExists(DEJAVU) || !Platform::FileExists(NOTO_CJK))
    GTEST_SKIP() << "fonts-dejavu-core and fonts-noto-cjk are not installed (scripts/deps.sh installs them)";
  auto latin = FontCodePoints(DEJAVU);
  for (uint32_t c : {0x41u, 0xE9u, 0x416u, 0x1EEDu}) EXPECT_TRUE(latin.count(c)) << c;  // A é Ж ử
  EXPECT_FALSE(latin.count(0x4E2D));                                                   // 中
  auto sc = FontCodePoints(NOTO_CJK, 2);
  for (uint32_t c : {0x41u, 0x4E2Du, 0x3042u, 0xD55Cu}) EXPECT_TRUE(sc.count(c)) << c;  // A 中 あ 한
  EXPECT_THROW(FontCodePoints(NOTO_CJK, 99), std::runtime_error);
  EXPECT_THROW(FontCodePoints("/nonexistent/font.ttf"), std::runtime_error);
}

TEST(FontCoverage, TheStringsCheckNamesCharactersTheFontCannotDraw) {
  if (!Platform::FileExists(DEJAVU)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  LocTest::Content c;
  c.Write("LangList.txt", "EN\n");
  // The asset is written by hand because Content::Language adds no "file" entry, and this test
  // needs one that points at the real font.
  c.Write("Localization/EN.json", std::string("{\"filePath\": \"Localization/Strings/EN\", \"font\": {\"asset\": "
                                              "\"DejaVu Sans\", \"file\": \"") + DEJAVU + "\"}}");
  c.Write("Localization/Strings/EN.ini", "A = Crème brûlée, Ж, ử\nB = say 你好\n");
  Platform::Resources resources(c.dir.Path());
  StringsCheckReport r = CheckStrings(resources);
  ASSERT_EQ(r.languages.size(), 1u);
  ASSERT_EQ(r.languages[0].errors.size(), 1u);
  EXPECT_NE(r.languages[0].errors[0].find("EN.ini:2: font DejaVu Sans has no glyph for U+4F60 U+597D in B"),
            std::string::npos)
      << r.languages[0].errors[0];
}

}  // namespace
