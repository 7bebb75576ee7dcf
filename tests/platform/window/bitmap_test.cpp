/*
 * Checks that bitmaps survive a PNG round trip, that row flipping is its own inverse, and that
 * failed loads and saves name the file concerned. Images come from a small generated pattern, and
 * files go into a temporary directory made for each test that needs one.
 */
#include <gtest/gtest.h>

#include "platform/render/Bitmap.h"
#include "platform/storage/Files.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {
// Red encodes the column and green the row, so a misplaced pixel shows up; alpha varies too, so
// dropping it would be noticed. Rows are appended in order, four bytes a pixel. Values stay within
// a byte up to 7 columns and 5 rows.
Bitmap Gradient(int w, int h) {
  Bitmap im;
  im.width = w;
  im.height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      im.rgba.insert(im.rgba.end(), {static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 60), 7,
                                     static_cast<uint8_t>(255 - x)});
  return im;
}
}  // namespace

TEST(Bitmap, APngWrittenAndReadBackKeepsEveryPixel) {
  TestSupport::TempDir dir;
  std::string file = JoinPath(dir.Path(), "shot.png");
  Bitmap im = Gradient(5, 3);
  std::string error;
  ASSERT_TRUE(SavePng(file, im, &error)) << error;
  auto back = LoadPng(file, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->width, 5);
  EXPECT_EQ(back->height, 3);
  EXPECT_EQ(back->rgba, im.rgba);
}

TEST(Bitmap, FlipRowsTurnsBottomUpRowsTopDown) {
  Bitmap im = Gradient(2, 3);
  Bitmap flipped = im;
  FlipRows(flipped);
  // A row is 2 * 4 = 8 bytes, so byte 17 is the green of row 2, which is 120.
  EXPECT_EQ(flipped.rgba[1], im.rgba[2 * 2 * 4 + 1]);  // first row is the old last row
  EXPECT_EQ(flipped.rgba[1 * 2 * 4 + 1], im.rgba[1 * 2 * 4 + 1]);  // the middle row stays
  FlipRows(flipped);
  EXPECT_EQ(flipped.rgba, im.rgba);
}

TEST(Bitmap, MissingOrDamagedFilesAreReportedByName) {
  TestSupport::TempDir dir;
  std::string error;
  EXPECT_FALSE(LoadPng(JoinPath(dir.Path(), "none.png"), &error));
  EXPECT_NE(error.find("none.png"), std::string::npos) << error;
  std::string bad = JoinPath(dir.Path(), "bad.png");
  ASSERT_TRUE(WriteFileAtomically(bad, "GIF89a not a png"));
  EXPECT_FALSE(LoadPng(bad, &error));
  EXPECT_NE(error.find("bad.png: not a PNG image"), std::string::npos) << error;
}

TEST(Bitmap, AMismatchedImageIsRefusedAndTheOldFileStays) {
  TestSupport::TempDir dir;
  std::string file = JoinPath(dir.Path(), "shot.png");
  ASSERT_TRUE(SavePng(file, Gradient(2, 2)));
  Bitmap broken = Gradient(2, 2);
  // Three rows of two pixels need 24 bytes, but the buffer holds 16.
  broken.height = 3;  // more rows than pixels
  std::string error;
  EXPECT_FALSE(SavePng(file, broken, &error));
  EXPECT_NE(error.find("shot.png"), std::string::npos);
  auto back = LoadPng(file);
  ASSERT_TRUE(back);
  // A height of 2 shows the first save is still there.
  EXPECT_EQ(back->height, 2);
}
