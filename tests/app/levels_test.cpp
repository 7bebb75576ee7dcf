/*
 * Runs the levels command in process, and calls the level-check functions behind it, then compares
 * exit codes, text and returned values with exact expectations. Command tests go through one
 * helper that turns an argument list into a code and two captured streams; the codes expected are
 * 0 for a completed answer, 1 for a failed check, 2 for bad input or usage and 3 for a search that
 * gave up. Function tests pass small hand-made orders, recipes or scene texts straight in. Tests
 * that write files do so in temporary directories of their own, so they do not depend on each
 * other's order.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/LevelsTool.h"
#include "core/levelcheck/LevelCheck.h"
#include "core/levelcheck/LevelSet.h"
#include "core/levelcheck/Sequence.h"
#include "core/levelcontent/ContentJson.h"
#include "platform/storage/Files.h"
#include "tests/support/TestSupport.h"

namespace {
// What one command run leaves behind. The streams are kept apart so that a test can parse out as
// JSON with no messages from err mixed into it.
struct Outcome {
  int code;
  std::string out, err;
};

// The arguments start at the subcommand, such as check or solve, with no program name before it.
// Both streams are new for each call, so text from one run cannot satisfy an expectation about
// another.
Outcome Levels(std::vector<std::string> args) {
  std::ostringstream out, err;
  int code = App::RunLevels(args, out, err);
  return {code, out.str(), err.str()};
}

// The path climbs out of the content directory, so it holds only while tests/fixtures is a sibling
// of that directory.
std::string Fixtures() { return TestSupport::ContentDir() + "/../tests/fixtures/levels"; }
}  // namespace

TEST(LevelsTool, CheckReportsEveryBrokenLevelByNameAndToken) {
  Outcome r = Levels({"check", "--json", "--content-dir", Fixtures()});
  EXPECT_EQ(r.code, 1);
  std::map<std::string, nlohmann::json> byName;
  std::istringstream lines(r.out);
  // With --json each output line must be a complete object with a text "level". A line that is not
  // JSON, or one without that key, throws here and fails the test.
  for (std::string line; std::getline(lines, line);) {
    auto j = nlohmann::json::parse(line);
    byName[j["level"]] = j;
  }
  // The one sound level among the broken ones shows that the command goes on and still reports a
  // level's moves when others fail.
  EXPECT_EQ(byName["Good"]["moves"], 1);
  struct Case {
    const char* level;
    const char* words[2];
  } cases[] = {
      {"Overlap", {"car 1", "overlaps car 0"}},
      {"Typo", {"token 6 'two'", "target car row"}},
      {"BadTutorial", {"Tutorials/Wrong line 2", "car 4 is not a car of this board"}},
      {"Missing", {"LevelList", "not in the level collection"}},
  };
  for (auto& c : cases) {
    // The lookup below would insert a null entry for an absent level and then throw on reading
    // "ok", so a level that was not reported is caught here with its name.
    ASSERT_TRUE(byName.count(c.level)) << c.level;
    EXPECT_FALSE(byName[c.level]["ok"].get<bool>());
    // Both pieces must occur in the same error: one says where the fault is, the other what it is.
    for (const char* w : c.words)
      EXPECT_NE(byName[c.level]["error"].get<std::string>().find(w), std::string::npos) << byName[c.level];
  }
}

// Each checked level shows the measure its game grades by; a set that falls in it fails.
TEST(LevelsTool, CheckFailsASetThatDoesNotRiseInTheGradingMeasure) {
  const std::string fixture = TestSupport::ContentDir() + "/../tests/fixtures/levels-order";
  Outcome r = Levels({"check", "--content-dir", fixture});
  EXPECT_EQ(r.code, 1) << r.out;
  // Two passes by itself, so a fault in that level does not explain the exit code of 1; the set's
  // own BROKEN line does.
  EXPECT_NE(r.out.find("Two: ok, 2 moves, minimum moves 2\n"), std::string::npos) << r.out;
  // The set plays Two before One, so the minimum goes from 2 to 1. With a tolerance of 0 % any
  // fall counts.
  EXPECT_NE(r.out.find("GetOut: BROKEN: the levels do not rise in minimum moves:\n"
                       "One: minimum moves 1 falls below 2 of Two (tolerance 0 %)\n"),
            std::string::npos)
      << r.out;
  // One level alone has no order to keep.
  EXPECT_EQ(Levels({"check", "--levels", "One", "--content-dir", fixture}).code, 0);
}

// A level may fall below an earlier value by the tolerance, a fraction of that value. With 0.1 and
// an earlier 10 the floor is 9: 9.5 passes and 8 is reported. An equal value is not a fall, as the
// third case shows with 10 and 10.
TEST(LevelsTool, OrderProblemsAllowTheStatedTolerance) {
  struct Case {
    std::vector<LevelCheck::Graded> levels;
    double tolerance;
    std::string problems;
  } cases[] = {
      {{{"a", 10}, {"b", 9.5}, {"c", 12}}, 0.1, ""},
      {{{"a", 10}, {"b", 8}, {"c", 12}}, 0.1, "b: m 8 falls below 10 of a (tolerance 10 %)\n"},
      {{{"a", 10}, {"b", NAN}, {"c", 10}}, 0, ""},  // a broken level is skipped
      {{{"a", 3}, {"b", 5}, {"c", 4}}, 0, "c: m 4 falls below 5 of b (tolerance 0 %)\n"},
  };
  // The whole text is compared, so an empty expectation demands silence and a second problem line
  // would fail a case. The fraction 0.1 is printed as 10 %.
  for (const Case& c : cases) EXPECT_EQ(LevelCheck::OrderProblems(c.levels, {"m", c.tolerance}), c.problems);
}

// The level sequence's rules, each broken once by an order otherwise kept.
TEST(LevelsTool, TheSequenceRulesNameTheRuleAndTheLine) {
  // Kinds A, B, C: each brings its first level, a new one every 2 levels, runs of two after 20.
  auto make = [](const std::string& kinds) {
    // One letter makes one level, named by its kind and a rank counted from 0 within that kind:
    // "AAB" gives A0, A1 and B0.
    std::vector<LevelCheck::SequenceLevel> order;
    std::map<char, int> next;
    // The increment has to stay in the last element. A braced list is evaluated from left to
    // right, so the name and the rank both see the count from before it.
    for (char k : kinds) order.push_back({std::string(1, k) + std::to_string(next[k]), std::string(1, k), next[k]++});
    return order;
  };
  // The first two pieces are 6 and 14 letters long, which fills the opening 20 levels exactly. The
  // runs CC, AA and BB in the last piece therefore fall under the stricter limit of two in a row
  // and just meet it.
  const std::string good = "AABBCC" + std::string("ABCABCABCABCAB") + "CCAABBCAB";
  ASSERT_TRUE(LevelCheck::SequenceProblems(make(good), {"A", "B", "C"}, "L").empty());
  struct Case {
    std::vector<LevelCheck::SequenceLevel> order;
    std::vector<std::string> kinds;
    std::string problem;  // the first line expected
  };
  auto late = make(good);
  late[2].rank = 1;  // B first appears with its second level
  auto swapped = make(good);
  std::swap(swapped[6].rank, swapped[9].rank);  // A's levels out of their set's order
  std::vector<Case> cases = {
      {late, {"A", "B", "C"}, "L line 3 'B0': B first appears with its level 2, not its first"},
      {swapped, {"A", "B", "C"}, "L line 10 'A3': comes after A's level 4 (a kind's levels come in their set's order, each once)"},
      {make("AAAAAAB"), {"A", "B"},
       "L line 7 'B0': no new kind for 5 levels before it (a new kind at least every 5 levels until every kind has appeared)"},
      {make(std::string(20, 'A').replace(0, 2, "AB") + "BBB"), {"A", "B"},
       "L line 23 'B3': more than 2 B levels in a row (at most 2 after the opening 20 levels)"},
      {make("AB"), {"A", "B", "C"}, "L: no C level (every kind must appear)"},
  };
  for (const Case& c : cases) {
    const auto problems = LevelCheck::SequenceProblems(c.order, c.kinds, "L");
    // front() on an empty vector is undefined, so the test must stop here if no problem was found.
    ASSERT_FALSE(problems.empty()) << c.problem;
    // One change can break a later line too: the altered B0 shares rank 1 with the B after it.
    // Only the first problem is compared for that reason.
    EXPECT_EQ(problems.front(), c.problem);
  }
}

// A set shared out over its scenes in equal runs, and the message for a start that comes late.
TEST(LevelsTool, ScenesInRunsAndLateStarts) {
  const std::vector<std::string> scenes{"A", "B", "C"};
  std::string order;
  // Eight levels over three scenes give runs of 8 / 3 rounded up, which is 3: indexes 0 to 2, 3 to
  // 5, then 6 and 7.
  for (int i = 0; i < 8; ++i) order += LevelCheck::SceneInRuns(i, 8, scenes);
  EXPECT_EQ(order, "AAABBBCC");  // runs of three, the last one shorter
  EXPECT_EQ(LevelCheck::SceneInRuns(5, 3, scenes), "C");  // past the set: the last scene
  // An empty text means the start is in time. A negative time stands for an event that never came,
  // so it must be reported although it is below the limit.
  EXPECT_EQ(LevelCheck::LateStart("A", "car comes", 2.5, 3), "");
  EXPECT_EQ(LevelCheck::LateStart("A", "car comes", 3.4, 3), "in scene A the first car comes after 3.4 s (at most 3.0 s)");
  EXPECT_EQ(LevelCheck::LateStart("B", "peel comes", -1, 3), "in scene B the first peel comes never (at most 3.0 s)");
}

// The kit's level-set writer: every level and the list, or, when one level cannot be made, nothing.
TEST(LevelsTool, ALevelSetIsWrittenWholeOrNotAtAll) {
  TestSupport::TempDir dir;
  auto made = [](const std::string& text) {
    // The text is captured by value because the recipe runs later, inside the writer, when the
    // temporary string passed to this lambda is gone.
    return [text] { return LevelCheck::MadeLevel{true, text, "made", ""}; };
  };
  std::ostringstream log;
  std::vector<LevelCheck::LevelRecipe> levels{{LevelCheck::LevelName("Foo", 1), made("a\n")},
                                              {LevelCheck::LevelName("Foo", 2), made("b\n")}};
  ASSERT_TRUE(LevelCheck::WriteLevelSet("Foo", levels, dir.Path(), log)) << log.str();
  EXPECT_EQ(log.str(), "Foo_01: made\nFoo_02: made\n");
  // An unreadable file becomes an empty text, which differs from the expected one, so the
  // comparison fails instead of reading an empty optional.
  EXPECT_EQ(Platform::ReadFile(dir.Path() + "/Levels/Foo/Foo_02.txt").value_or(""), "b\n");
  EXPECT_EQ(Platform::ReadFile(dir.Path() + "/FooLevels.json").value_or(""),
            LevelCheck::LevelListJson("Foo", {"Foo_01", "Foo_02"}));

  TestSupport::TempDir other;
  // The failing recipe comes last, after two that succeed. A writer that saved each level as soon
  // as it was made would leave Foo_01.txt behind and fail the checks below.
  levels.push_back({"Foo_03", [] { return LevelCheck::MadeLevel{false, "", "", "no board found"}; }});
  std::ostringstream failed;
  EXPECT_FALSE(LevelCheck::WriteLevelSet("Foo", levels, other.Path(), failed));
  // The log holds the failure alone: no "made" line may appear for levels that were not written.
  EXPECT_EQ(failed.str(), "Foo: Foo_03: no board found\n");
  EXPECT_FALSE(Platform::FileExists(other.Path() + "/Levels/Foo/Foo_01.txt"));
  EXPECT_FALSE(Platform::FileExists(other.Path() + "/FooLevels.json"));
}

TEST(LevelsTool, NumberedRecipesNameEachLevelAndMakeItFromItsIndex) {
  const auto recipes = LevelCheck::NumberedRecipes("Foo", 12, [](int i) {
    return LevelCheck::MadeLevel{true, std::to_string(i) + "\n", "made", ""};
  });
  ASSERT_EQ(recipes.size(), 12u);
  EXPECT_EQ(recipes[0].name, "Foo_01");
  // Names count from 1 and are padded to two digits, while the maker gets an index from 0, so
  // Foo_12 is made from 11.
  EXPECT_EQ(recipes[11].name, "Foo_12");
  EXPECT_EQ(recipes[11].make().text, "11\n");
}

TEST(LevelsTool, ASetCheckStopsTheWriteAndExtraFilesAreWrittenWithTheSet) {
  auto made = [](const std::string& text, std::vector<LevelCheck::ExtraFile> files) {
    return [text, files] { return LevelCheck::MadeLevel{true, text, "made", "", files}; };
  };
  const std::vector<LevelCheck::LevelRecipe> levels{{"Foo_01", made("a\n", {{"Tutorials/Foo_1.txt", "Wait Tap\n"}})},
                                                    {"Foo_02", made("a\n", {})}};
  // The check sees the whole made set at once, which lets it compare levels with each other. Each
  // text it returns is a problem, and an empty list lets the write go on. Both recipes make "a\n",
  // so this one objects.
  const LevelCheck::SetCheck alike = [](const std::vector<LevelCheck::MadeLevel>& set) {
    return set[0].text == set[1].text ? std::vector<std::string>{"levels 1 and 2 are the same"}
                                      : std::vector<std::string>{};
  };
  TestSupport::TempDir refused;
  std::ostringstream log;
  EXPECT_FALSE(LevelCheck::WriteLevelSet("Foo", levels, refused.Path(), log, alike));
  EXPECT_EQ(log.str(), "Foo: levels 1 and 2 are the same\n");
  EXPECT_FALSE(Platform::FileExists(refused.Path() + "/Levels/Foo/Foo_01.txt"));
  // A level's extra files follow the same rule as the levels: a refused set leaves none of them.
  EXPECT_FALSE(Platform::FileExists(refused.Path() + "/Tutorials/Foo_1.txt"));

  TestSupport::TempDir written;
  std::ostringstream done;
  // The same duplicate levels are accepted when no check is passed, so the refusal above came from
  // the check and not from the writer.
  ASSERT_TRUE(LevelCheck::WriteLevelSet("Foo", levels, written.Path(), done)) << done.str();
  EXPECT_EQ(Platform::ReadFile(written.Path() + "/Tutorials/Foo_1.txt").value_or(""), "Wait Tap\n");
}

// A generate option is read within its bounds: a value past them (or past 32 bits) is refused,
// never wrapped into a small one.
TEST(LevelsTool, GenerateOptionsAreBoundedNotWrapped) {
  struct Case {
    std::vector<std::string> args;
    int width;          // the value read, when it is read
    std::string fault;  // else a piece of the usage error
  };
  // 4294967303 is 2^32 + 7 and would become 7 if cut to 32 bits, a width within the bounds.
  // 4294967296 is one past the largest seed and would become 0.
  const std::vector<Case> cases{
      {{"--width", "7"}, 7, ""},
      {{"--width", "4294967303"}, 0, "--width expects an integer from 1 to 32, got '4294967303'"},
      {{"--width", "33"}, 0, "--width expects an integer from 1 to 32, got '33'"},
      {{"--width", "0"}, 0, "from 1 to 32"},
      {{"--width", "-1"}, 0, "from 1 to 32"},
      {{"--width", "7x"}, 0, "--width expects an integer, got '7x'"},
      {{"--seed", "4294967296"}, 0, "--seed expects an integer from 0 to 4294967295, got '4294967296'"},
      {{"--seed", "-1"}, 0, "--seed expects an integer from 0 to 4294967295"},
      {{"--fov", "0"}, 0, "--fov expects a positive decimal number, got '0'"},
  };
  for (const Case& c : cases) {
    const LevelCheck::Options options(c.args, {"--width", "--seed", "--fov"});
    try {
      // A case without --width must read the fallback of 5, which its width of 0 stands for. When
      // the width itself is at fault, Int throws before anything is compared.
      EXPECT_EQ(options.Int("--width", 5, 1, 32), c.width ? c.width : 5) << c.args[1];
      // The results of these two reads do not matter here, only whether they throw. In the seed
      // and field-of-view cases the width has already been read without trouble.
      options.Seed("--seed", 1);
      options.PositiveDecimal("--fov", 50);
      EXPECT_TRUE(c.fault.empty()) << c.args[1] << " was taken";
    } catch (const LevelCheck::UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
      // An empty fault is found in any message, so the search above cannot tell that a case
      // expected to pass has thrown; this line does.
      EXPECT_FALSE(c.fault.empty()) << e.what();
    }
  }
  // Through a game's generate command: a width that once wrapped to 7 is refused with the usage.
  const Outcome huge = Levels({"generate", "--game", "GetOut", "--width", "4294967303", "--height", "5"});
  EXPECT_EQ(huge.code, 2);
  EXPECT_NE(huge.err.find("--width expects an integer from 1 to 32"), std::string::npos) << huge.err;
  EXPECT_NE(huge.err.find("usage: levels generate --game GetOut"), std::string::npos) << huge.err;
}

TEST(LevelsTool, ShippedContentPasses) {
  Outcome r = Levels({"check"});
  EXPECT_EQ(r.code, 0) << r.out;
  // The leading space matters: without it "10 broken" would match as well.
  EXPECT_NE(r.out.find(" 0 broken"), std::string::npos);
}

TEST(LevelsTool, SolveAnswersInJsonAndFailsOnlyOnMalformedData) {
  TestSupport::TempDir dir;
  // Writes a one-off level into this test's directory and returns its path, which stays usable
  // until dir goes out of scope.
  auto file = [&](const char* name, const char* text) {
    std::string path = Platform::JoinPath(dir.Path(), name);
    Platform::WriteFileAtomically(path, text);
    return path;
  };
  Outcome ok = Levels({"solve", "--game", "GetOut", Fixtures() + "/Levels/GetOut/Good.txt", "--json"});
  ASSERT_EQ(ok.code, 0) << ok.err;
  auto j = nlohmann::json::parse(ok.out);
  EXPECT_TRUE(j["solvable"].get<bool>());
  EXPECT_EQ(j["moves"], 1);
  EXPECT_EQ(j["solution"].size(), 1u);
  // A horizontal car on the exit row can never leave it.
  Outcome stuck = Levels({"solve", "--game", "GetOut", file("stuck.txt", "none 5 5 50 0 0 2 3 2 1 Car2"), "--json"});
  // "Not solvable" is a valid answer and exits with 0, so a caller has to read the JSON field and
  // not the code.
  EXPECT_EQ(stuck.code, 0);
  EXPECT_FALSE(nlohmann::json::parse(stuck.out)["solvable"].get<bool>());
  Outcome bad = Levels({"solve", "--game", "GetOut", Fixtures() + "/Levels/GetOut/Typo.txt"});
  EXPECT_EQ(bad.code, 2);
  // Tokens are counted from 0 with the leading "none" as token 0, so token 6 is the seventh word.
  EXPECT_NE(bad.err.find("token 6"), std::string::npos);
  // Four free vertical cars and a stuck one on a 32x32 grid make tens of millions of positions:
  // the search stops at its budget and says so.
  Outcome huge = Levels({"solve", "--game", "GetOut",
                         file("huge.txt", "none 32 32 55.0 0 0 0 5 0 1 Car2 10 1 0 Car2 12 1 0 Car2 14 1 0 Car2 16 1 0 Car2")});
  // Giving up has a code of its own because it says nothing about whether the board can be solved.
  EXPECT_EQ(huge.code, 3);
  EXPECT_EQ(huge.out, "gave up after 1000000 positions\n");
  // A board past 32 cells a side or a field of view outside 1..179 degrees is a content error.
  Outcome wide = Levels({"solve", "--game", "GetOut", file("wide.txt", "none 20000 20000 50.0 0 0 1")});
  EXPECT_EQ(wide.code, 2);
  EXPECT_NE(wide.err.find("token 1 '20000': expected an integer from 1 to 32 for width"), std::string::npos) << wide.err;
  Outcome fov = Levels({"solve", "--game", "GetOut", file("fov.txt", "none 6 6 1e64 0 0 2 3 2 0 Car2")});
  EXPECT_EQ(fov.code, 2);
  EXPECT_NE(fov.err.find("token 3 '1e64': expected a decimal number from 1 to 179 for camera field of view"), std::string::npos) << fov.err;
}

TEST(LevelsTool, PlaytestPlaysEachLevelWithItsBotAndFailsWhenOneIsNotWon) {
  Outcome won = Levels({"check", "--playtest", "--json", "--levels", "GetOut_01,GetOut_20"});
  EXPECT_EQ(won.code, 0) << won.out << won.err;
  std::istringstream lines(won.out);
  int count = 0;
  long frames = 0;
  nlohmann::json kind;
  for (std::string line; std::getline(lines, line);) {
    auto j = nlohmann::json::parse(line);
    if (j.contains("kind")) {
      kind = j;  // the tally per kind of level, after the levels
      continue;
    }
    ++count;
    EXPECT_EQ(j["playtest"], "win") << line;
    EXPECT_GT(j["frames"].get<int>(), 0) << line;
    EXPECT_GT(j["playSeconds"].get<double>(), 0) << line;
    // The frames are summed here so that the tally can be held to the exact total of the level
    // lines.
    frames += j["frames"].get<long>();
  }
  EXPECT_EQ(count, 2);
  // The whole object is compared, so an extra or absent field fails too. playSeconds is compared
  // with itself, which leaves its value open; the next check only asks that it is above 0.
  EXPECT_EQ(kind, nlohmann::json({{"kind", "GetOut"}, {"played", 2}, {"won", 2}, {"frames", frames},
                                  {"playSeconds", kind.value("playSeconds", 0.0)}}));
  EXPECT_GT(kind.value("playSeconds", 0.0), 0);
  // Too few frames to finish: the level is reported and the command fails.
  Outcome cut = Levels({"check", "--playtest", "--levels", "GetOut_20", "--max-frames", "30"});
  EXPECT_EQ(cut.code, 1);
  EXPECT_NE(cut.out.find("GetOut_20: ok, "), std::string::npos) << cut.out;
  EXPECT_NE(cut.out.find("playtest: unfinished"), std::string::npos) << cut.out;
  EXPECT_NE(cut.out.find("1 played by their bots, 0 won, 1 not won"), std::string::npos) << cut.out;
}

// A shipped set's recipes are numbered and played in their scene's run; a level that names its
// own scene keeps it.
TEST(LevelsTool, ASetsRecipesAreNumberedAndPlayedInTheirScenesRun) {
  const auto recipes = LevelCheck::ShippedRecipes("Foo", 3, [](int i) {
    LevelCheck::MadeLevel m{true, std::to_string(i), "", ""};
    // Three levels over two scenes make runs of two, so index 2 would fall to B. Setting a scene
    // here must win over that, which is why B does not appear among the expected scenes.
    if (i == 2) m.scene = "Own";
    return m;
  }, {"A", "B"});
  ASSERT_EQ(recipes.size(), 3u);
  const std::vector<std::string> names{"Foo_01", "Foo_02", "Foo_03"}, scenes{"A", "A", "Own"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(recipes[i].name, names[i]);
    const LevelCheck::MadeLevel m = recipes[i].make();
    EXPECT_EQ(m.text, std::to_string(i));
    EXPECT_EQ(m.scene, scenes[i]);
  }
}

TEST(LevelsTool, ACheckerFindsComponentsObjectsAndNumbersInSceneJson) {
  const nlohmann::json scene = LevelCheck::ParseContentJson(R"({"objects": [
      {"id": "a", "components": [{"type": "Camera", "fieldOfView": 60}]},
      {"name": "Root", "children": [{"id": "start", "position": [0, 1, 4],
                                     "components": [{"type": "Foo.Level", "speed": "fast"}]}]}]})",
                                                            "Scenes/Test.json");
  const nlohmann::json& objects = scene["objects"];
  // The wanted component belongs to a child of Root, so this succeeds only if the search goes down
  // into children.
  const nlohmann::json* level = LevelCheck::FindComponent(objects, "Foo.Level");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(LevelCheck::FindComponent(objects, "Foo.Car"), nullptr);
  const nlohmann::json* start = LevelCheck::FindObjectById(objects, "#start");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ((*start)["position"][2], 4);
  // The id is accepted with or without the leading "#". The pointer must equal the address of the
  // element itself: results point into the scene, which has to outlive them.
  EXPECT_EQ(LevelCheck::FindObjectById(objects, "a"), &objects[0]);
  EXPECT_EQ(LevelCheck::FindObjectById(objects, "#nowhere"), nullptr);
  EXPECT_FLOAT_EQ(LevelCheck::NumberField(*LevelCheck::FindComponent(objects, "Camera"), "fieldOfView", "f"), 60);
  try {
    // "speed" exists but holds the text "fast". It must be refused like a missing number, with the
    // given file name at the head of the message.
    LevelCheck::NumberField(*level, "speed", "Scenes/Test.json");
    ADD_FAILURE() << "a text read as a number";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Scenes/Test.json: no number \"speed\"");
  }
  // The JSON library's own parse error does not derive from std::runtime_error, so this passes
  // only if the function reports broken text with an exception of that type.
  EXPECT_THROW(LevelCheck::ParseContentJson("{", "Scenes/Broken.json"), std::runtime_error);
}
