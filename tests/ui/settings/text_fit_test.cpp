// Every label of the main views in every shipped language: lines break only between words (or
// between CJK characters) and the text fits its box, shrinking as far as its minimum size. The
// texts are measured with the fonts the window draws with when they are installed, else with
// the layout's fixed-advance estimate (the same layout code either way).
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "app/Play.h"
#include "core/application/GameApplication.h"
#include "core/game/Game.h"
#include "platform/ui/UIDraw.h"
#include "platform/window/Fonts.h"
#include "tests/support/TestSupport.h"
#include "ui/settings/SettingsViews.h"
#include "ui/shop/ShopView.h"
#include "ui/views/UIManager.h"

using namespace Platform;

namespace {

size_t Utf8Length(unsigned char lead) {
  return lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
}

bool IsCjkAt(const std::string& s, size_t i) {
  // Lead bytes of the CJK, kana and hangul blocks (U+2E80 onwards) in UTF-8.
  auto b = static_cast<unsigned char>(s[i]);
  if (b == 0xE2) return i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0xBA;
  return (b >= 0xE3 && b <= 0xED) || b == 0xEF || b == 0xF0;
}

// Where the lines break inside a word of the original text: "" when nowhere, else the two halves.
std::string BreakInsideAWord(const std::string& text, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (size_t li = 0; li < lines.size(); ++li) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\n')) ++at;
    const std::string& line = lines[li];
    if (text.compare(at, line.size(), line) != 0) return "line \"" + line + "\" is not the text's next part";
    at += line.size();
    if (li + 1 == lines.size() || line.empty()) continue;
    if (at >= text.size() || text[at] == ' ' || text[at] == '\n' || line.back() == '-') continue;
    // Between two characters of a script without spaces.
    size_t last = line.size() - 1;
    while (last > 0 && (static_cast<unsigned char>(line[last]) & 0xC0) == 0x80) --last;
    if (IsCjkAt(line, last) || IsCjkAt(text, at)) continue;
    return line + "|" + text.substr(at, Utf8Length(static_cast<unsigned char>(text[at])) + 8);
  }
  return "";
}

struct Session {
  TestSupport::TempDir dir;
  std::unique_ptr<App::PlaySession> session;
  std::unique_ptr<Fonts> fonts;
  std::unique_ptr<FontTextMeasurer> measurer;
  explicit Session(const std::string& level = "") {
    App::PlayOptions o;
    o.headless = true;
    o.seed = 4;
    o.level = level;
    o.dataDir = dir.Path();
    session = std::make_unique<App::PlaySession>(o);
    session->GetEngine().GetLog().SetSink([](LogLevel, const std::string&) {});
    EXPECT_TRUE(session->Start()) << session->Error();
    fonts = std::make_unique<Fonts>(session->GetEngine().GetResources().FilePath("Fonts"));
    if (fonts->Available()) {
      measurer = std::make_unique<FontTextMeasurer>(*fonts);
      session->GetEngine().SetService<ITextMeasurer>(measurer.get());
    }
    if (level.empty())
      EXPECT_TRUE(Until([] { return ShopView::Find() && ShopView::Find()->IsSceneReady() && UIManager::Instance()->IsReady(); }));
    else
      EXPECT_TRUE(Until([&] { return session->GetGame() && session->GetGame()->IsRunning(); }));
  }
  ~Session() { session->GetEngine().SetService<ITextMeasurer>(nullptr); }
  bool Until(const std::function<bool()>& f, int frames = 2000) {
    for (int i = 0; i < frames; ++i) {
      if (f()) return true;
      session->GetEngine().RunFrame();
    }
    return f();
  }
  UIView* Push(const std::string& path) {
    UIView* view = nullptr;
    UIManager::Instance()->PushView(path, static_cast<int>(UILayer::FOREGROUND), [&](UIView* v) { view = v; });
    Until([&] { return view != nullptr; });
    for (int i = 0; i < 5; ++i) session->GetEngine().RunFrame();
    return view;
  }
  // The problems of every text drawn now: words broken across lines, texts that do not fit,
  // letters under the smallest readable size.
  void Check(const std::string& where, std::vector<std::string>& problems) {
    std::vector<UIDrawItem> items;
    CollectUIDrawList(items);
    float scale = 1;
    if (Canvas* c = session->GetEngine().FindObjectOfType<Canvas>()) scale = c->ScaleFactor();
    for (const UIDrawItem& it : items) {
      if (it.kind != UIDrawItem::TEXT) continue;
      std::string name = it.source ? it.source->name : "?";
      if (std::string b = BreakInsideAWord(it.text, it.lines); !b.empty())
        problems.push_back(where + ": " + name + " breaks inside a word: " + b);
      if (!it.fits) problems.push_back(where + ": " + name + " \"" + it.text + "\" does not fit its box");
      if (it.fontSize < 20 * scale - 0.5f)
        problems.push_back(where + ": " + name + " \"" + it.text + "\" is drawn at " + std::to_string(it.fontSize) + " px");
    }
  }
};

}  // namespace

TEST(TextFit, TheBreakCheckSeesAWordSplitAcrossLines) {
  EXPECT_EQ(BreakInsideAWord("Lackierungen", {"Lackierun", "gen"}), "Lackierun|gen");
  EXPECT_EQ(BreakInsideAWord("Noch einmal", {"Noch", "einmal"}), "");
  EXPECT_EQ(BreakInsideAWord("设置语言", {"设置", "语言"}), "");
  EXPECT_EQ(BreakInsideAWord("Multi-colour", {"Multi-", "colour"}), "");
}

TEST(TextFit, LongWordsShrinkInsteadOfBreakingAndShortOnesKeepTheirSize) {
  TestSupport::TempDir dir;
  App::PlayOptions o;
  o.headless = true;
  o.dataDir = dir.Path();
  App::PlaySession session(o);
  session.GetEngine().GetLog().SetSink([](LogLevel, const std::string&) {});
  TextFit fit;
  fit.bestFit = true;
  fit.minPx = 10;
  fit.maxPx = 40;
  // The estimate: 0.55 x size per character, 1.2 x size per line.
  TextLayout big = LayoutText("Einstellungen", "", 40, 200, 60, fit);
  EXPECT_EQ(big.lines, std::vector<std::string>{"Einstellungen"});
  EXPECT_TRUE(big.fits);
  EXPECT_LE(big.sizePx * 0.55f * 13, 200.5f);
  EXPECT_GT(big.sizePx, 20);
  TextLayout small = LayoutText("Play", "", 40, 200, 60, fit);
  EXPECT_EQ(small.sizePx, 40);
  // Two words that fit on two lines keep a larger size than on one line.
  TextLayout two = LayoutText("Watch video", "", 40, 200, 120, fit);
  EXPECT_EQ(two.lines, (std::vector<std::string>{"Watch", "video"}));
  // Without best fit a word too long for its box stays whole and is reported as not fitting.
  TextLayout fixed = LayoutText("Configurações", "", 40, 120, 60, TextFit{});
  EXPECT_EQ(fixed.lines, std::vector<std::string>{"Configurações"});
  EXPECT_FALSE(fixed.fits);
  // At its minimum size a text that still does not fit says so.
  fit.minPx = 30;
  EXPECT_FALSE(LayoutText("Configurações", "", 40, 120, 60, fit).fits);
}

TEST(TextFit, NoLabelOfTheMainViewsBreaksInsideAWordOrLeavesItsBoxInAnyLanguage) {
  Session s;
  auto& loc = GameApplication::Instance().localization;
  ASSERT_GE(loc.languageList.size(), 10u);
  std::vector<std::string> problems;
  for (int i = 0; i < static_cast<int>(loc.languageList.size()); ++i) {
    loc.LoadLanguage(i);
    const std::string lang = loc.GetLanguageName(i);
    for (int f = 0; f < 3; ++f) s.session->GetEngine().RunFrame();
    s.Check(lang + " home", problems);
    ShopView* shop = ShopView::Find();
    ASSERT_NE(shop, nullptr);
    shop->OpenPanel();
    for (int f = 0; f < 30; ++f) s.session->GetEngine().RunFrame();
    s.Check(lang + " shop", problems);
    shop->CloseShopPanel();
    for (int f = 0; f < 30; ++f) s.session->GetEngine().RunFrame();
    for (const char* view : {"UI/Views/Settings", "UI/Views/Language", "UI/Views/Rate", "UI/Views/BonusGameWarning"}) {
      UIView* v = s.Push(view);
      ASSERT_NE(v, nullptr) << view;
      s.Check(lang + " " + view, problems);
      UIManager::Instance()->PopView(v, nullptr);
      for (int f = 0; f < 10; ++f) s.session->GetEngine().RunFrame();
    }
  }
  std::ostringstream all;
  for (auto& p : problems) all << p << "\n";
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << all.str();
}

TEST(TextFit, TheHUDsLabelsFitInEveryLanguage) {
  Session s("GetOut_01");
  auto& loc = GameApplication::Instance().localization;
  std::vector<std::string> problems;
  for (int i = 0; i < static_cast<int>(loc.languageList.size()); ++i) {
    loc.LoadLanguage(i);
    for (int f = 0; f < 40; ++f) s.session->GetEngine().RunFrame();  // the HUD and hint are in
    s.Check(loc.GetLanguageName(i) + " HUD", problems);
  }
  std::ostringstream all;
  for (auto& p : problems) all << p << "\n";
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << all.str();
}
