// No frame shows a text id: the labels of every view that opens at a level's end (the HUD's win,
// the result screen, the home screen coming back) are in the player's language from their first
// frame on, in every language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>

#include "app/Play.h"
#include "core/game/Game.h"
#include "core/ini/Ini.h"
#include "platform/storage/Files.h"
#include "platform/ui/UI.h"
#include "platform/ui/UIDraw.h"
#include "tests/support/TestSupport.h"
#include "ui/hud/HUDView.h"

namespace {

// Keys of the global part and of each section go into one set, so an id repeated across sections
// counts once. If the file can't be read, the failure is recorded and the set comes back empty,
// which the size check in the test then stops on.
std::set<std::string> TextIds() {
  std::string file = Platform::JoinPath(TestSupport::ContentDir(), "Localization/Strings/EN.ini");
  auto text = Platform::ReadFile(file);
  EXPECT_TRUE(text) << file;
  std::set<std::string> ids;
  if (!text) return ids;
  Ini::Document d = Ini::Reader(Ini::Syntax{"#", "{", "}"}).Parse(*text, file);
  for (const auto& p : d.global.properties) ids.insert(p.key);
  for (const auto& s : d.sections)
    for (const auto& p : s.properties) ids.insert(p.key);
  return ids;
}

// One code per non-empty line. A missing list reads as empty text and gives no codes, so the count
// of 10 in the test fails instead of the loop running over nothing.
std::vector<std::string> Languages() {
  std::vector<std::string> codes;
  std::istringstream in(Platform::ReadFile(Platform::JoinPath(TestSupport::ContentDir(), "LangList.txt")).value_or(""));
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) codes.push_back(line);
  return codes;
}

// The locale that picks each language on a first start.
std::string Locale(const std::string& code) {
  static const std::map<std::string, std::string> LOCALES = {
      {"EN", "en_GB.UTF-8"}, {"PT", "pt_BR.UTF-8"}, {"RU", "ru_RU.UTF-8"}, {"ES", "es_ES.UTF-8"}, {"VI", "vi_VN.UTF-8"},
      {"SC", "zh_CN.UTF-8"}, {"FR", "fr_FR.UTF-8"}, {"DE", "de_DE.UTF-8"}, {"JP", "ja_JP.UTF-8"}, {"KO", "ko_KR.UTF-8"}};
  auto it = LOCALES.find(code);
  // A code with no entry gives an empty string, which the test asserts against, so a language
  // added to the list needs its locale here too.
  return it == LOCALES.end() ? "" : it->second;
}

}  // namespace

TEST(TextIds, NoFrameOfALevelsEndShowsATextId) {
  const std::set<std::string> ids = TextIds();
  // With no ids loaded, no label could match and the test would pass without checking anything.
  ASSERT_GT(ids.size(), 50u);
  std::vector<std::string> languages = Languages();
  ASSERT_EQ(languages.size(), 10u);
  for (const std::string& code : languages) {
    SCOPED_TRACE(code);
    ASSERT_FALSE(Locale(code).empty());
    // Set before the session starts, because the locale picks the language on a first start. The
    // new data directory for each language keeps each start a first one.
    setenv("LC_ALL", Locale(code).c_str(), 1);
    TestSupport::TempDir data;
    App::PlayOptions o;
    o.headless = true;
    o.autoplay = true;
    o.bonus = false;
    o.seed = 7;
    o.dataDir = data.Path();
    App::PlaySession session(o);
    ASSERT_TRUE(session.Start()) << session.Error();
    // From the first level's win through its result screen to the second level's start.
    int shown = 0, afterWin = -1;
    std::set<std::string> seen;
    while (session.Frame() && session.FramesRun() < 20000) {
      // Keeps the frame of the first result; -1 means there is none yet.
      if (afterWin < 0 && !session.Results().empty()) afterWin = session.FramesRun();
      for (Platform::Text* t : session.GetEngine().FindObjectsOfType<Platform::Text>()) {
        if (!t->IsActiveAndEnabled()) continue;
        ++shown;
        // insert().second is true only the first time, so an id that stays up for many frames is
        // reported once per language.
        if (ids.count(t->text) && seen.insert(t->text).second)
          ADD_FAILURE() << "frame " << session.FramesRun() << ": \"" << t->GetGameObject()->name << "\" shows the text id "
                        << t->text;
      }
      if (session.Results().size() >= 2) break;
    }
    EXPECT_GE(afterWin, 0) << "the first level was never won";
    EXPECT_EQ(session.Results().size(), 2u);
    // This counts a label again in each frame, so 11 labels over 100 frames give 1100. The floor
    // shows that the scan had text to look at.
    EXPECT_GT(shown, 1000);
  }
  unsetenv("LC_ALL");
}

TEST(LevelTitle, ALevelTriedOnItsOwnShowsItsOwnNumber) {
  struct Case {
    std::string level, title;
  } cases[] = {{"GetOut_05", "Level 5"}, {"Amaze_24", "Level 24"}, {"GetOut_43", "Level 43"}};
  // The expected titles are English, so the language is pinned.
  setenv("LC_ALL", "en_GB.UTF-8", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    App::PlayOptions o;
    o.headless = true;
    o.level = c.level;
    o.seed = 7;
    App::PlaySession session(o);
    ASSERT_TRUE(session.Start()) << session.Error();
    Game* game = session.GetGame();
    ASSERT_NE(game, nullptr);
    // The title is read once the game runs with a level; the wait gives up after 300 frames.
    for (int i = 0; i < 300 && !(game->IsRunning() && game->GetLevel()); ++i) session.Frame();
    auto* hud = dynamic_cast<HUDView*>(game->hud);
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->nameTextContext->text, c.title);
  }
  unsetenv("LC_ALL");
  // Digits count only behind a name: "Overtake_07" gives 7 without its leading zero, while bare
  // digits and a name without digits give 0.
  EXPECT_EQ(App::NumberInName("Drive_neon"), 0);
  EXPECT_EQ(App::NumberInName("Overtake_07"), 7);
  EXPECT_EQ(App::NumberInName("12"), 0);
}

TEST(LoadingCard, BetweenLevelsTheCardCoversTheHUDUntilALevelIsThereAndThenFades) {
  TestSupport::TempDir data;
  App::PlayOptions o;
  o.headless = true;
  o.autoplay = true;
  o.bonus = false;
  o.seed = 7;
  o.dataDir = data.Path();
  App::PlaySession session(o);
  ASSERT_TRUE(session.Start()) << session.Error();
  int loadingFrames = 0, fadingFrames = 0;
  while (session.Frame() && session.FramesRun() < 20000 && session.Results().size() < 2) {
    Game* game = session.GetGame();
    if (!game) continue;
    std::vector<Platform::UIDrawItem> items;
    Platform::CollectUIDrawList(items);
    // Positions in the draw list, where a higher index is drawn on top; -1 means not drawn in this
    // frame.
    int card = -1, hudTitle = -1;
    float cardAlpha = 0;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
      const Platform::GameObject* src = items[i].source;
      // The loading card, or the splash's backdrop while the game starts.
      bool splash = src && src->name == "Background" && src->GetParent() && src->GetParent()->name == "Splash";
      // LoadingBackground counts at any alpha but the splash's backdrop only while opaque, so the
      // splash's own fade adds nothing to fadingFrames.
      if (src && (src->name == "LoadingBackground" || (splash && items[i].color.a >= 1)))
        card = i, cardAlpha = items[i].color.a;
      auto* hud = dynamic_cast<HUDView*>(game->hud);
      if (hud && items[i].source == hud->nameTextContext->GetGameObject()) hudTitle = i;
    }
    if (hudTitle >= 0 && !game->GetLevel()) {
      // The HUD with no level under it (between levels): the card hides both.
      ++loadingFrames;
      ASSERT_GE(card, 0) << "frame " << session.FramesRun() << ": the HUD shows with no level and no card";
      EXPECT_FLOAT_EQ(cardAlpha, 1) << "frame " << session.FramesRun();
      EXPECT_GT(card, hudTitle) << "frame " << session.FramesRun() << ": the HUD is drawn over the card";
    } else if (card >= 0 && cardAlpha < 1) {
      // Reached when a level is in place or the HUD title is not drawn, with the card no longer
      // opaque. The count adds up over the whole run.
      ++fadingFrames;
    }
  }
  EXPECT_GE(loadingFrames, 2);
  EXPECT_GE(fadingFrames, 10);  // fades, not cuts
  EXPECT_LE(fadingFrames, 80);  // and short ones
}
