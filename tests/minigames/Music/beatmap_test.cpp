/*
 * Checks how song text becomes a Beatmap and which songs are accepted. ParseBeatmap reads tempo
 * points, hits and events, moves events earlier by the offset of their kind, and throws
 * BeatmapError with file and line on a malformed line. GetBeatLength gives the tempo at a time,
 * which turns an offset in beats into milliseconds. CheckBeatmap then holds a parsed map against
 * the song rules, given the clip length and the number of event kinds.
 */
#include <gtest/gtest.h>

#include "minigames/Music/beatmap/Beatmap.h"

using namespace Music;

TEST(Beatmap, ReadsSectionsCommentsAndBlankLinesAndKeepsTheSectionAcrossUnknownHeaders) {
  const std::string text =
      "// a song\n"
      "stray line before any section\n"
      "[general]\n"
      "  LeadInTime = 2000  \n"
      "Title = ignored\n"
      "\n"
      "[Beats]\n"
      "0,500,4\n"
      "10000,400,4,1\n"
      "[Hits]\n"
      "0,1500\n"
      "[Colours]\n"          // unknown: the lines after it are still hits
      "   \t\n"
      "7,3000,ignored,fields\n"
      "[Events]\n"
      "2,3000,left,kept out\n"
      "1,500\n";
  // The two lists are indexed by event kind: offsets in beats, then in seconds. The lower-case
  // [general] header is still recognised, since its LeadInTime is read.
  Beatmap m = ParseBeatmap(text, "Songs/x/beatmap.txt", {0, 0, 4}, {0, 0.25});
  EXPECT_EQ(m.leadInTime, 2000);
  ASSERT_EQ(m.beats.size(), 2u);
  EXPECT_EQ(m.beats[1].Interpolation, 1);
  ASSERT_EQ(m.hits.size(), 2u);
  EXPECT_EQ(m.hits[0].Time, 1500);
  EXPECT_EQ(m.hits[1].Time, 3000);
  // Events are ordered by their moved times, not as written: kind 1 stands last in the text but
  // lands first, at 500 - 250 = 250 ms.
  ASSERT_EQ(m.events.size(), 2u);
  // Kind 1: no beats, 0.25 s earlier.
  EXPECT_EQ(m.events[0].Index, 1);
  EXPECT_EQ(m.events[0].Time, 250);
  EXPECT_EQ(m.events[0].LinkHit, -1);
  // Kind 2: four beats earlier at the tempo of 3000 ms (on the ramp, 470 ms per beat), linked to
  // the hit written at 3000 ms.
  EXPECT_EQ(m.events[1].Index, 2);
  // 3000 ms is 30% of the way from 500 at 0 ms to 400 at 10000 ms, hence 470; the event lands at
  // 1120 ms.
  EXPECT_EQ(m.events[1].Time, 3000 - 4 * 470);
  EXPECT_EQ(m.events[1].LinkHit, 1);
  EXPECT_EQ(m.events[1].Parameters, "left");
}

TEST(Beatmap, EventsMoveEarlierByTheirKindsBeatOffset) {
  Beatmap m = ParseBeatmap("[Beats]\n0,500,4\n[Hits]\n0,3000\n[Events]\n2,3000,left\n9,2000\n", "b", {0, 0, 4});
  ASSERT_EQ(m.events.size(), 2u);
  EXPECT_EQ(m.events[0].Time, 1000);  // 3000 - 500 x 4
  // The link goes by the written time, 3000 ms; no hit lies at the moved time.
  EXPECT_EQ(m.events[0].LinkHit, 0);
  EXPECT_EQ(m.events[1].Time, 2000);  // a kind beyond the table keeps its time
}

TEST(Beatmap, BeatLengthStepsAndRamps) {
  Beatmap m = ParseBeatmap("[Beats]\n0,500,4\n10000,400,4,1\n20000,300,4,0\n", "b");
  EXPECT_DOUBLE_EQ(GetBeatLength(m.beats, -5), 500);
  // Interpolation 1 on the point at 10000 ms ramps the stretch before it, so halfway between 500
  // and 400 is 450.
  EXPECT_DOUBLE_EQ(GetBeatLength(m.beats, 5000), 450);
  EXPECT_DOUBLE_EQ(GetBeatLength(m.beats, 10000), 400);
  EXPECT_DOUBLE_EQ(GetBeatLength(m.beats, 12000), 300);  // a step point's tempo holds for the stretch ending at it
  EXPECT_DOUBLE_EQ(GetBeatLength(m.beats, 25000), 300);
  Beatmap two = ParseBeatmap("[Beats]\n0,500,4\n10000,400,4,1\n", "b");
  // After the last point its tempo holds; a ramp carried on would give 380 here.
  EXPECT_DOUBLE_EQ(GetBeatLength(two.beats, 12000), 400);
}

TEST(Beatmap, BadLinesAreErrorsNamingFileAndLine) {
  struct Case {
    std::string text, expected;
  } cases[] = {
      {"[Beats]\n0,500,4,2\n", "b.txt:2: interpolation 2 must be 0 (step) or 1 (linear)"},
      {"[Beats]\n// tempo\n0,0,4\n", "b.txt:3: beat length 0 must be above 0 ms"},
      {"[Beats]\n0,-5,4\n", "b.txt:2: beat length -5 must be above 0 ms"},
      {"[Beats]\n0,abc,4\n", "b.txt:2: beat length \"abc\" is not a number"},
      {"[Beats]\n0,500\n", "b.txt:2: expected time, beatLength, timeSignature[, interpolation]"},
      {"[Beats]\n0,500,4\n[Hits]\n0,2000\n0,1000\n", "b.txt:5: hit at 1000 ms comes before the hit above it at 2000 ms"},
      {"[Beats]\n0,500,4\n[Hits]\n0,1.5\n", "b.txt:4: hit time \"1.5\" is not a whole number"},
      {"[General]\nLeadInTime\n", "b.txt:2: expected key = value, found \"LeadInTime\""},
      {"[Hits]\n0,100\n", "b.txt: no tempo points"},
  };
  for (auto& c : cases) {
    try {
      ParseBeatmap(c.text, "b.txt");
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const BeatmapError& e) {
      // Only the start is compared, so a message may go on after the expected text.
      EXPECT_EQ(std::string(e.what()).substr(0, c.expected.size()), c.expected) << c.text;
    }
  }
}

TEST(Beatmap, NoHitsReadsButIsNoSong) {
  Beatmap m = ParseBeatmap("[General]\nLeadInTime=500\n[Beats]\n0,500,4\n[Hits]\n", "b");
  EXPECT_TRUE(m.hits.empty());
  // An empty hit list is no parse error; the song rules are what refuse it.
  EXPECT_THROW(CheckBeatmap(m, {60000, 0}), BeatmapError);
}

TEST(Beatmap, AnErrorShowsAtMost64BytesOfAFieldAndCountsAreBoundedWhileReading) {
  const std::string huge(11 * 1000 * 1000, '7');
  // The huge field stands in turn as a malformed beat length, a hit time too large to hold and a
  // line without "=".
  for (const std::string& text : {"[Beats]\n0," + huge + "x,4\n", "[Beats]\n0,500,4\n[Hits]\n0," + huge + "\n",
                                  "[General]\n" + huge + "\n"}) {
    try {
      ParseBeatmap(text, "b.txt");
      ADD_FAILURE() << "no error";
    } catch (const BeatmapError& e) {
      EXPECT_LT(std::string(e.what()).size(), 200u);
      EXPECT_NE(std::string(e.what()).find(" bytes)"), std::string::npos) << std::string(e.what()).substr(0, 200);
    }
  }
  std::string many = "[Beats]\n0,500,4\n[Hits]\n";
  for (size_t i = 0; i <= MAX_NOTES; ++i) many += "0," + std::to_string(100 * i) + "\n";
  try {
    ParseBeatmap(many, "b.txt");
    ADD_FAILURE() << "no error";
  } catch (const BeatmapError& e) {
    EXPECT_EQ(std::string(e.what()), "b.txt:" + std::to_string(MAX_NOTES + 4) + ": more than 1000 notes");
  }
}

TEST(Beatmap, TheSongRulesTakeTheShippedShapeAndNameTheFirstRuleBroken) {
  // Returns the error text, or an empty string when the song passes. A length of -1 stands for no
  // clip.
  auto check = [](const std::string& text, double lengthMs, size_t kinds = 0) {
    try {
      CheckBeatmap(ParseBeatmap(text, "b.txt"), {lengthMs, kinds});
      return std::string();
    } catch (const BeatmapError& e) {
      return std::string(e.what());
    }
  };
  const std::string ok = "[General]\nLeadInTime=1000\n[Beats]\n0,500,4\n[Hits]\n0,0\n0,100\n0,60000\n[Events]\n1,100\n";
  // The limits themselves pass: notes exactly 100 ms apart, and a note exactly at the clip's end.
  EXPECT_EQ(check(ok, 60000, 2), "");
  EXPECT_EQ(check(ok, 59999, 2), "b.txt:8: note at 60000 ms lies after the end of the music (59999 ms)");
  EXPECT_EQ(check(ok, 60000, 1), "b.txt:10: event kind 1 means nothing here (kinds are 0 .. 0)");
  // With 900 ms the note at 60000 ms is too late as well, but the lead-in is reported first.
  EXPECT_EQ(check(ok, 900, 2).substr(0, 40), "b.txt: LeadInTime 1000 ms lies past the ");
  // Without a clip the longest song bounds every time.
  EXPECT_EQ(check("[Beats]\n0,500,4\n[Hits]\n0,1300000\n", -1),
            "b.txt:4: note at 1300000 ms lies after the longest song (1200000 ms)");
  EXPECT_EQ(check("[Beats]\n0,500,4\n[Hits]\n0,100\n0,199\n", -1),
            "b.txt:5: note at 199 ms follows the one above it by less than 100 ms");
  // One kind makes kind 0 valid, so the time is what fails here.
  EXPECT_EQ(check("[Beats]\n0,500,4\n[Hits]\n0,100\n[Events]\n0,-1\n", -1, 1),
            "b.txt:6: event at -1 ms lies outside the song (0 .. 1200000 ms)");
}
