// The catalogue built from table texts, without an engine: records, lists, start and active
// items, colours, and the errors a broken table gives.
#include <gtest/gtest.h>

#include "core/application/GameApplication.h"
#include "core/shop/HtmlColor.h"
#include "core/shop/ShopCatalogue.h"

namespace {

// Uses the table syntax of the game itself, so the texts here are read by the same rules as its
// data files. The source name comes back in warnings and errors.
Ini::Document Parse(const std::string& text, const std::string& source) {
  return Ini::Reader(GameApplication::DataTableSyntax()).Parse(text, source);
}

// One category for each situation: car can be changed and has items, sticker has an item but
// cannot be changed, and song can be changed but has no items.
const char* CATEGORIES =
    "{car}\ncanChange = 1\ntext = SHOP_TAB_CAR\niconPath = UI/Icons/Shop/tab_car\n"
    "{sticker}\ncanChange = 0\n"
    "{song}\ncanChange = 1\n";

const char* ITEMS =
    "{car_a}\ncategory = car\ncurrency = cash\ncost = 0\niconColor = #FF000080\ndataPath = Prefabs/A\n"
    "{car_b}\ncategory = car\ncurrency = cash\ncost = 500\nisStartItem = 1\niconColor = blurple\n"
    "{car_c}\ncategory = car\ncurrency = video\ncost = 0\nisStartItem = 1\n"
    "{hat}\ncategory = hats\ncurrency = cash\ncost = 5\n"
    "{sticker_1}\ncategory = sticker\ncurrency = cash\ncost = 10\nisStartItem = 1\n";

// Build lets Ini::Error through, which the table error test relies on. The tests hold on to the
// returned owner while they use records from the catalogue.
std::unique_ptr<ShopCatalogue> Built(const std::string& items = ITEMS) {
  auto c = std::make_unique<ShopCatalogue>();
  c->Build(Parse(CATEGORIES, "cats.ini"), Parse(items, "items.ini"));
  return c;
}

TEST(ShopCatalogue, RecordsListsAndStartItemsFollowFileOrder) {
  auto owned = Built();
  ShopCatalogue& c = *owned;
  ASSERT_EQ(c.shopCategories.size(), 3u);
  EXPECT_EQ(c.shopCategories[0]->name, "car");
  EXPECT_TRUE(c.shopCategories[0]->canChange);
  EXPECT_EQ(c.shopCategories[0]->text, "SHOP_TAB_CAR");
  EXPECT_EQ(c.shopCategories[0]->iconPath, "UI/Icons/Shop/tab_car");
  EXPECT_FALSE(c.FindShopCategoryData("sticker")->canChange);

  const ShopItemData* a = c.FindShopItemData("car_a");
  ASSERT_NE(a, nullptr);
  // The item points at the very record the category lookup returns, so comparing addresses is
  // enough.
  EXPECT_EQ(a->category, c.FindShopCategoryData("car"));
  EXPECT_EQ(a->currency, "cash");
  EXPECT_EQ(a->dataPath, "Prefabs/A");
  EXPECT_FALSE(a->isStartItem);
  EXPECT_EQ(a->GetHash(), LevelHash::Of("car_a"));

  const auto* cars = c.GetShopItemList("car");
  ASSERT_NE(cars, nullptr);
  ASSERT_EQ(cars->size(), 3u);
  EXPECT_EQ((*cars)[2]->name, "car_c");
  EXPECT_EQ(c.FindStartShopItem("car")->name, "car_b");  // the first start item, not the last
  EXPECT_EQ(c.FindStartShopItem("song"), nullptr);
  // A category without items gives a null list, not an empty one, so callers have to test the
  // pointer before they loop.
  EXPECT_EQ(c.GetShopItemList("song"), nullptr);
  EXPECT_EQ(c.FindShopItemData("car_z"), nullptr);
}

// The link to the category is null while the name from the table is kept, and the list is filed
// under that name. Code that follows the category pointer must allow for null.
TEST(ShopCatalogue, AnItemOfAnUnknownCategoryIsListedUnderItsName) {
  auto owned = Built();
  ShopCatalogue& c = *owned;
  const ShopItemData* hat = c.FindShopItemData("hat");
  EXPECT_EQ(hat->category, nullptr);
  EXPECT_EQ(hat->categoryName, "hats");
  ASSERT_NE(c.GetShopItemList("hats"), nullptr);
  EXPECT_EQ(c.GetShopItemList("hats")->front(), hat);
}

TEST(ShopCatalogue, IconColoursAreReadAndAnUnreadableOneIsWhiteAndReported) {
  auto owned = Built();
  ShopCatalogue& c = *owned;
  const Platform::Color& a = c.FindShopItemData("car_a")->iconColor;
  EXPECT_FLOAT_EQ(a.r, 1);
  EXPECT_FLOAT_EQ(a.g, 0);
  EXPECT_FLOAT_EQ(a.b, 0);
  EXPECT_NEAR(a.a, 0.502f, 0.001f);  // 0x80: half transparent
  EXPECT_EQ(c.FindShopItemData("car_b")->iconColor, Platform::Color{});
  EXPECT_EQ(c.FindShopItemData("car_c")->iconColor, Platform::Color{});  // absent: white, no warning
  // Exactly one warning: car_b has an unreadable colour, while car_c has none at all and counts as
  // normal.
  ASSERT_EQ(c.warnings.size(), 1u);
  EXPECT_EQ(c.warnings[0], "items.ini:12: key \"iconColor\": value \"blurple\" is not a colour; the icon stays white");
}

// A stored name counts only if the item exists and belongs to that category. car_gone is in no
// table and sticker_1 is no car, so both give the start item car_b.
TEST(ShopCatalogue, ActiveItemsComeFromTheStoredNameOrFallBackToTheStartItem) {
  auto owned = Built();
  ShopCatalogue& c = *owned;
  struct Case {
    std::string storedCar;
    const char* activeCar;
  } cases[] = {{"", "car_b"}, {"car_a", "car_a"}, {"car_gone", "car_b"}, {"sticker_1", "car_b"}};
  for (const Case& k : cases) {
    std::map<std::string, std::string> prefs{{"shop_active_car", k.storedCar}, {"shop_active_sticker", "sticker_1"}};
    // The catalogue asks for a key made of "shop_active_" and the category name. Resolving again
    // replaces the earlier choice: car_a from the second case does not survive into the third.
    c.ResolveActiveItems([&](const std::string& key) { return prefs[key]; });
    ASSERT_NE(c.GetShopActiveItem("car"), nullptr) << k.storedCar;
    EXPECT_EQ(c.GetShopActiveItem("car")->name, k.activeCar) << k.storedCar;
    EXPECT_EQ(c.GetShopActiveItem("sticker"), nullptr);  // no active slot, whatever is stored
    EXPECT_EQ(c.GetShopActiveItem("song"), nullptr);     // no start item, nothing stored
  }
  EXPECT_EQ(c.ActiveItemNames(), (std::vector<std::string>{"car_b"}));
}

// A missing key is reported at the line of its section, a bad value at its own line. Numbers take
// no thousands separator, and flags are integers too, so "yes" is refused.
TEST(ShopCatalogue, TableErrorsNameTheFileTheKeyAndTheValue) {
  struct Case {
    const char* items;
    const char* message;
  } cases[] = {
      {"{car_a}\ncategory = car\n", "items.ini:1: section \"car_a\": missing key \"cost\" (a decimal integer)"},
      {"{car_a}\ncost = 1,000\n", "items.ini:2: key \"cost\": value \"1,000\" is not a decimal integer"},
      {"{car_a}\ncost = 5\nisStartItem = yes\n", "items.ini:3: key \"isStartItem\": value \"yes\" is not a decimal integer"},
  };
  for (const Case& k : cases) {
    // Stays empty if nothing is thrown, so a table that is wrongly accepted fails the comparison
    // below.
    std::string message;
    try {
      Built(k.items);
    } catch (const Ini::Error& e) {
      message = e.what();
    }
    EXPECT_EQ(message, k.message);
  }
}

// A hex colour needs "#" and exactly 6 or 8 digits; with 6 the alpha is 1. Short forms such as
// #FFF are refused. Surrounding spaces and letter case do not matter.
TEST(HtmlColor, HexAndNamedColours) {
  struct Case {
    const char* text;
    bool ok;
    Platform::Color color;
  } cases[] = {
      {"#FF000080", true, {1, 0, 0, 128 / 255.0f}},
      {"#00ff00", true, {0, 1, 0, 1}},
      {" #0000FFff ", true, {0, 0, 1, 1}},
      {"red", true, {1, 0, 0, 1}},
      {"Orange", true, {1, 165 / 255.0f, 0, 1}},
      {"GREY", true, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}},
      {"#FFF", false, {}},
      {"#FF00001", false, {}},
      {"#GG0000", false, {}},
      {"FF0000", false, {}},
      {"#", false, {}},
      {"", false, {}},
      {"blurple", false, {}},
  };
  for (const Case& k : cases) {
    // The value 0.25 appears in no expected colour, so it shows whether a failed parse left the
    // output untouched, which it must.
    Platform::Color out{0.25f, 0.25f, 0.25f, 0.25f};
    EXPECT_EQ(Shop::ParseHtmlColor(k.text, out), k.ok) << k.text;
    Platform::Color want = k.ok ? k.color : Platform::Color{0.25f, 0.25f, 0.25f, 0.25f};
    EXPECT_NEAR(out.r, want.r, 1e-6) << k.text;
    EXPECT_NEAR(out.g, want.g, 1e-6) << k.text;
    EXPECT_NEAR(out.b, want.b, 1e-6) << k.text;
    EXPECT_NEAR(out.a, want.a, 1e-6) << k.text;
  }
}

}  // namespace
