/*
 * Checks that bound labels follow a language change immediately, first with a small written
 * content folder and then through the application with the shipped strings. Localization writes
 * strings and the language code into the context tree, and the tree calls UpdateBind on the labels
 * that read a changed value. The context root is global state, so the fixture rebuilds it around
 * each test, and it must exist before a label is made.
 */
#include <gtest/gtest.h>

#include "binding/context/Context.h"
#include "binding/context/ContextLeaves.h"
#include "core/application/GameApplication.h"
#include "core/localization/ContextTextTree.h"
#include "tests/core/localization/LocalizationFixture.h"

namespace {

// A label: shows its template expanded on the root and redraws when a value it reads changes.
struct Label : Binding::ContextBindable {
  // templ is initialised before the body runs because GetBindString and Draw both read it. This
  // first Draw bypasses UpdateBind, so it counts as no redraw and leaves no entry in drawOrder.
  explicit Label(std::string t, std::vector<std::string>* order = nullptr) : templ(std::move(t)), drawOrder(order) {
    ContextBindable::RecreateBinds();
    Draw();
  }
  std::string templ, shown;
  int redraws = 0;
  std::vector<std::string>* drawOrder;
  std::string GetBindString() override { return templ; }
  void UpdateBind() override {
    ++redraws;
    Draw();
    if (drawOrder) drawOrder->push_back(templ + "=" + shown);
  }
  void Draw() { shown = Binding::Context::Root->Process(templ); }
};

class LiveSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    // Shutting down first drops whatever an earlier test left in the global context, so Init
    // starts from a fresh root.
    Binding::Context::Shutdown();
    Binding::Context::Init();
  }
  // The labels are locals of the test body, so they are already destroyed when the root goes away.
  void TearDown() override { Binding::Context::Shutdown(); }
};

TEST_F(LiveSwitch, LoadingAnotherLanguageRedrawsEveryBoundLabelAtOnceAndTheFontLast) {
  LocTest::Content c;
  c.Write("LangList.txt", "EN\nFR\n");
  c.Language("EN", "LEVEL_TITLE = Level [/lvl_id]\nBTN_PLAY = Play\nONLY_EN = only English\n{game}\nGetOut = Get Out\n");
  c.Language("FR", "LEVEL_TITLE = Niveau [/lvl_id]\nBTN_PLAY = Jouer\n{game}\nGetOut = Sortie Libre\n", "Font FR");
  LocTest::Engine e(c.dir.Path(), "");
  Binding::Context::Root->SetData("lvl_id", 7);
  ContextTextTree tree;
  Localization loc;
  // The tree has to be attached before InitLocalization, which already loads EN and writes its
  // strings.
  loc.SetTextTree(&tree);
  loc.InitLocalization("en");

  std::vector<std::string> order;
  // ":U" turns the value into upper case, so "Play" shows as "PLAY". All labels share one order
  // list, which makes their redraws comparable.
  Label title("[/s.LEVEL_TITLE]", &order), play("[/s.BTN_PLAY:U]", &order), game("[/s.game.GetOut]", &order),
      stale("[/s.ONLY_EN]", &order);
  // The font binder follows "lang" and asks the application's current font when it redraws.
  std::string fontSeen;
  struct FontLabel : Label {
    using Label::Label;
    // Empty until the test assigns it after construction, hence the check before the call.
    std::function<void()> onDraw;
    void UpdateBind() override {
      Label::UpdateBind();
      if (onDraw) onDraw();
    }
  } font("[/lang]", &order);
  // Reading the font inside the redraw proves that the new font is already in place when "lang"
  // changes.
  font.onDraw = [&] { fontSeen = loc.GetFont().asset; };
  EXPECT_EQ(title.shown, "Level 7");
  EXPECT_EQ(play.shown, "PLAY");
  EXPECT_EQ(game.shown, "Get Out");

  loc.LoadLanguage("FR");  // no frame passes: the labels must already show French
  EXPECT_EQ(title.shown, "Niveau 7");
  EXPECT_EQ(play.shown, "JOUER");
  EXPECT_EQ(game.shown, "Sortie Libre");
  EXPECT_EQ(stale.shown, "only English");  // keys the new file lacks keep their old text
  // FR has no ONLY_EN, so that value is never written and its label is not notified.
  EXPECT_EQ(stale.redraws, 0);
  EXPECT_EQ(title.redraws, 1);
  EXPECT_EQ(font.shown, "FR");
  EXPECT_EQ(fontSeen, "Font FR");
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.back(), "[/lang]=FR");
  // Expansion is nested: [LEVEL_TITLE] gives "Niveau [/lvl_id]", and the inner part then becomes
  // 7.
  EXPECT_EQ(loc.GetLocalizedText("[LEVEL_TITLE] - [BTN_PLAY]"), "Niveau 7 - Jouer");
  EXPECT_EQ(e.engine->Prefs().GetString("LANGUAGE"), "FR");
}

TEST_F(LiveSwitch, TheApplicationLoadsTheShippedStringsIntoTheTreeAtStartUp) {
  TestSupport::TestEngine t;
  // The preference must be stored before Init, which picks the language from it.
  t->Prefs().SetString("LANGUAGE", "DE");
  GameApplication& app = GameApplication::Instance();
  app.Init();
  Binding::Context::Root->SetData("lvl_id", 12);
  // No load happens after these labels are made, so their German text shows that Init had already
  // filled the tree.
  Label title("[/s.LEVEL_TITLE]"), name("[/s.game.CarWash]");
  EXPECT_EQ(app.GetLanguageName(), "DE");
  EXPECT_EQ(title.shown, "Level 12");
  EXPECT_EQ(name.shown, "Waschanlage");
  EXPECT_EQ(app.GetLanguageSprite(), "UI/Flags/DE");
  app.LoadLanguage("JP");
  EXPECT_EQ(title.shown, "レベル 12");
  EXPECT_EQ(name.shown, "洗車");
  EXPECT_EQ(app.GetFont().asset, "Noto Sans CJK JP");
  EXPECT_EQ(app.GetLanguageSprite(), "UI/Flags/JP");
  EXPECT_EQ(GameApplication::LocalizedTextPreprocess("a\\nb"), "a\nb");
  std::string win = app.GetRandomTextId("WIN_MSG_01", "WIN_MSG_08");
  // rfind with position 0 is a starts-with test; the draw is random, so only the part shared by
  // the whole run can be checked.
  EXPECT_EQ(win.rfind("WIN_MSG_0", 0), 0u) << win;
}

}  // namespace
