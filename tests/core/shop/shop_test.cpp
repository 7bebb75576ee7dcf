// The catalogue inside the game: start items on a fresh install, active items across
// restarts, ownership in the save file, the shipped tables.
#include <gtest/gtest.h>

#include <sstream>

#include "app/DataTool.h"
#include "app/Registry.h"
#include "core/application/GameApplication.h"
#include "core/shop/DataCheck.h"
#include "core/shop/ShopCatalogue.h"
#include "platform/storage/Files.h"
#include "tests/support/TestSupport.h"

using Platform::JoinPath;

namespace {

// One run of the game: a fresh engine over a content folder and a data folder that outlive it,
// so a second run over the same folders is a restart.
struct GameRun {
  // Owned here, while app and shop are plain pointers to the shared instances and must not be used
  // once the run has ended.
  std::unique_ptr<Platform::Engine> engine;
  GameApplication* app = nullptr;
  ShopCatalogue* shop = nullptr;
  // The order matters: components are registered before the engine is built, and the two instances
  // are fetched after it exists. The fixed seed makes runs repeatable, and the empty sink keeps
  // log lines out of the test output. Init is left to the caller, so a test can catch what it
  // throws.
  GameRun(const std::string& contentDir, const std::string& dataDir) {
    App::RegisterAllComponents();
    Platform::EngineOptions o;
    o.contentDir = contentDir;
    o.dataDir = dataDir;
    o.seed = 1;
    engine = std::make_unique<Platform::Engine>(std::move(o));
    engine->GetLog().SetSink([](Platform::LogLevel, const std::string&) {});
    shop = &ShopCatalogue::Instance();
    app = &GameApplication::Instance();
  }
  GameRun& Init() {
    app->Init();
    return *this;
  }
  std::string SavePath() const { return app->SavePath(); }
  // Decodes the file instead of looking at the application, so a change that was made in memory
  // but never saved shows up. If the file cannot be read, the test fails and default contents are
  // returned.
  SaveContents Saved() const {
    SaveContents c;
    auto bytes = Platform::ReadFile(SavePath());
    EXPECT_TRUE(bytes.has_value());
    if (bytes) {
      EXPECT_TRUE(DecodeSave(*bytes, c).complete);
    }
    return c;
  }
};

// A content folder with tables written by the test.
struct Tables {
  TestSupport::TempDir dir;
  // Replaces a whole table, so a test can build the default set and then overwrite just the one it
  // is about. It has to return void, because ASSERT_TRUE leaves by a plain return; for the same
  // reason the constructor calls it instead of asserting itself.
  void Write(const std::string& name, const std::string& text) {
    Platform::MakeFolders(JoinPath(dir.Path(), "Data"));
    ASSERT_TRUE(Platform::WriteFileAtomically(JoinPath(dir.Path(), "Data/" + name + ".ini"), text));
  }
  // The smallest shop that covers the rules: a start car, a second car for 100 cash, a changeable
  // song category with no items, and a start sticker in a category that cannot be changed.
  Tables() {
    Write("game_params",
          "levelCash = 50\nlevelVideoCashMultiplier = 2\nshopVideoCash = 150\ncashPerNote = 5\n"
          "bonusStamina = 4\nbonusStaminaRefillCash = 250\n");
    Write("shop_categories", "{car}\ncanChange = 1\n{song}\ncanChange = 1\n{sticker}\ncanChange = 0\n");
    Write("shop_items",
          "{car_red}\ncategory = car\ncurrency = cash\ncost = 0\nisStartItem = 1\n"
          "{car_blue}\ncategory = car\ncurrency = cash\ncost = 100\n"
          "{sticker_star}\ncategory = sticker\ncurrency = cash\ncost = 0\nisStartItem = 1\n");
  }
};

TEST(Shop, AFreshInstallOwnsAndActivatesTheStartItemsOfTheShippedCatalogue) {
  TestSupport::TempDir data;
  GameRun run(TestSupport::ContentDir(), data.Path());
  run.Init();
  ShopCatalogue& shop = *run.shop;
  // Collected from the catalogue itself, so the test keeps working when the shipped start items
  // change. Categories that cannot be changed are skipped because they have no active item.
  std::set<LevelHash> expected;
  for (const auto& c : shop.shopCategories) {
    if (!c->canChange) continue;
    const ShopItemData* active = shop.GetShopActiveItem(c->name);
    ASSERT_NE(active, nullptr) << c->name;
    EXPECT_EQ(active, shop.FindStartShopItem(c->name)) << c->name;
    EXPECT_TRUE(shop.HasShopItem(active)) << c->name;
    expected.insert(active->GetHash());
  }
  // Compared with the file and with memory, since ownership granted at start-up has to be saved at
  // once and must hold nothing beyond the start items.
  EXPECT_EQ(run.Saved().items, expected);
  EXPECT_EQ(run.app->savedItemHashes, expected);
  EXPECT_FALSE(shop.HasShopItem(shop.FindShopItemData("car_taxi")));
}

// The six table values all differ, so a getter that returned the wrong field would fail.
TEST(Shop, TheGameParametersComeFromTheTable) {
  Tables tables;
  TestSupport::TempDir data;
  GameRun run(tables.dir.Path(), data.Path());
  run.Init();
  EXPECT_EQ(run.app->GetLevelCash(), 50);
  EXPECT_EQ(run.app->GetLevelVideoCashMultiplier(), 2);
  EXPECT_EQ(run.app->GetShopVideoCash(), 150);
  EXPECT_EQ(run.app->GetCashPerNote(), 5);
  EXPECT_EQ(run.app->GetBonusStamina(), 4);
  EXPECT_EQ(run.app->GetBonusStaminaRefillCash(), 250);
  EXPECT_EQ(run.app->GetBonusActiveStamina(), 4);  // a fresh save starts full
}

TEST(Shop, ABoughtAndActivatedItemIsRestoredAfterARestart) {
  Tables tables;
  TestSupport::TempDir data;
  {
    GameRun run(tables.dir.Path(), data.Path());
    run.Init();
    const ShopItemData* blue = run.shop->FindShopItemData("car_blue");
    run.app->AddCash(300, true);
    // Passing false changes the amount in memory alone. The next call saves with true and writes
    // the cash and the new item together, so the file never holds a payment without its item.
    run.app->AddCash(-blue->cost, false);
    EXPECT_TRUE(run.shop->SaveShopItemData(blue, true));
    // The active choice goes to the preferences under the category's key, not into game.bin, which
    // records ownership.
    run.shop->SaveShopActiveItem(blue);
    EXPECT_EQ(run.engine->Prefs().GetString("shop_active_car"), "car_blue");
  }
  // The first run has ended with its block, so this one can know only what the two folders hold.
  // The cash is 300 - 100 = 200.
  GameRun again(tables.dir.Path(), data.Path());
  again.Init();
  EXPECT_EQ(again.shop->GetShopActiveItem("car")->name, "car_blue");
  EXPECT_TRUE(again.shop->HasShopItem(again.shop->FindShopItemData("car_blue")));
  EXPECT_TRUE(again.shop->HasShopItem(again.shop->FindShopItemData("car_red")));
  EXPECT_EQ(again.app->GetCashAmount(), 200);
}

TEST(Shop, AStoredItemThatLeftTheCatalogueFallsBackToTheStartItem) {
  Tables tables;
  TestSupport::TempDir data;
  {
    GameRun run(tables.dir.Path(), data.Path());
    run.Init();
    // Stores the name without buying the car; activating does not check ownership here.
    run.shop->SaveShopActiveItem(run.shop->FindShopItemData("car_blue"));
  }
  // Rewritten between the runs because the tables are read during Init. The preferences still name
  // car_blue, which no longer exists.
  tables.Write("shop_items", "{car_red}\ncategory = car\ncurrency = cash\ncost = 0\nisStartItem = 1\n");
  GameRun again(tables.dir.Path(), data.Path());
  again.Init();
  EXPECT_EQ(again.shop->GetShopActiveItem("car")->name, "car_red");
  EXPECT_EQ(again.shop->GetShopActiveItem("song"), nullptr);  // changeable, but nothing to pick
}

TEST(Shop, OwningAndActivatingFollowTheRules) {
  Tables tables;
  TestSupport::TempDir data;
  GameRun run(tables.dir.Path(), data.Path());
  run.Init();
  ShopCatalogue& shop = *run.shop;
  // The sticker category has no active slot, so its start item is not owned by the start-up merge.
  EXPECT_FALSE(shop.HasShopItem(shop.FindShopItemData("sticker_star")));
  // Activating an item of a category that cannot be changed is ignored: no active item is set and
  // no preference key is created.
  shop.SaveShopActiveItem(shop.FindShopItemData("sticker_star"));
  EXPECT_EQ(shop.GetShopActiveItem("sticker"), nullptr);
  EXPECT_FALSE(run.engine->Prefs().HasKey("shop_active_sticker"));

  // Owning twice, or owning nothing, writes nothing.
  ASSERT_TRUE(Platform::DeleteFile(run.SavePath()));
  // With the file deleted, any write would bring it back. The return value says whether the item
  // was newly added, so an owned item and a null one both give false.
  EXPECT_FALSE(shop.SaveShopItemData(shop.FindShopItemData("car_red"), true));
  EXPECT_FALSE(shop.SaveShopItemData(nullptr, true));
  EXPECT_FALSE(Platform::FileExists(run.SavePath()));
  // Owning without saving keeps the file as it is until the next save.
  EXPECT_TRUE(shop.SaveShopItemData(shop.FindShopItemData("car_blue"), false));
  EXPECT_FALSE(Platform::FileExists(run.SavePath()));
  EXPECT_TRUE(shop.HasShopItem(shop.FindShopItemData("car_blue")));
}

TEST(Shop, AStartUpThatChangesNothingDoesNotRewriteTheSave) {
  Tables tables;
  TestSupport::TempDir data;
  std::string save = JoinPath(data.Path(), "game.bin");
  // A version-2 file that already owns the start item: any rewrite would make it version 3.
  std::string v2 = EncodeSave({{}, 70, {LevelHash::Of("car_red")}, 0});
  // Turns the encoded save into version 2 by hand: the low byte of the version becomes 2, and the
  // last 4 bytes, the stamina that version 3 added, are cut off. That leaves 30 - 4 = 26 bytes.
  v2[0] = 2;
  v2.resize(v2.size() - 4);
  ASSERT_TRUE(Platform::WriteFileAtomically(save, v2));
  {
    GameRun run(tables.dir.Path(), data.Path());
    run.Init();
    EXPECT_EQ(run.app->GetCashAmount(), 70);
  }
  // Comparing all bytes catches even a rewrite that kept the same cash and items.
  EXPECT_EQ(Platform::ReadFile(save), v2);
  // A file that lacks the start item gains it and is rewritten.
  ASSERT_TRUE(Platform::WriteFileAtomically(save, EncodeSave({{}, 70, {}, 1})));
  GameRun run(tables.dir.Path(), data.Path());
  run.Init();
  EXPECT_EQ(run.Saved().items, std::set<LevelHash>{LevelHash::Of("car_red")});
  EXPECT_EQ(run.Saved().cash, 70);
}

TEST(Shop, BrokenTablesStopTheStartWithTheFileAndKeyNamed) {
  struct Case {
    const char* table;
    const char* text;
    const char* words[2];
  } cases[] = {
      {"game_params", "levelCash = 100\n", {"game_params.ini", "missing key \"levelVideoCashMultiplier\""}},
      {"game_params",
       "levelCash = lots\nlevelVideoCashMultiplier = 2\nshopVideoCash = 1\ncashPerNote = 1\nbonusStamina = 1\n"
       "bonusStaminaRefillCash = 1\n",
       {"game_params.ini:1", "key \"levelCash\": value \"lots\""}},
      {"shop_items", "{car_red}\ncategory = car\n", {"shop_items.ini:1", "missing key \"cost\""}},
      {"shop_categories", "{car}\ncanChange = 1\n{car}\n", {"shop_categories.ini:3", "section \"car\""}},
  };
  for (const Case& k : cases) {
    // Starts from the complete set each time, so the replaced table is the one thing wrong.
    Tables tables;
    tables.Write(k.table, k.text);
    TestSupport::TempDir data;
    GameRun run(tables.dir.Path(), data.Path());
    std::string message;
    try {
      run.Init();
    } catch (const Ini::Error& e) {
      message = e.what();
    }
    // If Init throws nothing, the message is empty and both searches fail. The application must
    // not count as initialised after a failed start.
    for (const char* w : k.words) EXPECT_NE(message.find(w), std::string::npos) << message << " / " << w;
    EXPECT_FALSE(run.app->IsInitialised());
  }
}

// The tables are checked first without an engine, then loaded by a real start, so a table problem
// is listed in full before the start can stop at it.
TEST(ShopContent, TheShippedTablesPassTheCheckAndStockTheShop) {
  Platform::Resources resources(TestSupport::ContentDir());
  auto problems = Shop::CheckDataTables(resources);
  std::string all;
  for (auto& p : problems) all += p + "\n";
  EXPECT_TRUE(problems.empty()) << all;

  TestSupport::TempDir data;
  GameRun run(TestSupport::ContentDir(), data.Path());
  run.Init();
  ShopCatalogue& shop = *run.shop;
  for (const char* name : {"car", "song"}) ASSERT_NE(shop.FindShopCategoryData(name), nullptr) << name;
  ASSERT_NE(shop.GetShopItemList("car"), nullptr);
  EXPECT_GE(shop.GetShopItemList("car")->size(), 8u);
  for (const ShopItemData* car : *shop.GetShopItemList("car")) {
    // The skin category is derived from the car's name, as car_blue gives skin_blue. Each car in
    // the table therefore needs a category of its own with at least three skins in it.
    const auto* skins = shop.GetShopItemList(Shop::SkinCategoryOf(car->name));
    ASSERT_NE(skins, nullptr) << car->name;
    EXPECT_GE(skins->size(), 3u) << car->name;
  }
  EXPECT_GE(shop.GetShopItemList("song")->size(), 5u);
}

TEST(ShopContent, TheCheckNamesEachProblemWithItsPlace) {
  Tables tables;
  // skin_red exists, so car_red passes the skin check, but the category has no start item and is
  // reported for that instead.
  tables.Write("shop_categories", "{car}\ncanChange = 1\n{skin_red}\ncanChange = 1\n");
  tables.Write("shop_items",
               "{car_red}\ncategory = car\ncurrency = cash\ncost = 0\nisStartItem = 1\niconPath = UI/none\n"
               "{car_blue}\ncategory = car\ncurrency = cash\ncost = 5\niconColor = #12345\n"
               "{hat}\ncategory = hats\ncost = 5\n");
  std::ostringstream out, err;
  // Problems in the tables give exit code 1. One run has to list them all, across both files,
  // instead of stopping at the first.
  EXPECT_EQ(App::RunData({"check", "--content-dir", tables.dir.Path()}, out, err), 1);
  std::string text = out.str();
  for (const char* w : {"shop_items.ini:6: key \"iconPath\"", "shop_items.ini:11: key \"iconColor\"",
                        "shop_items.ini:12: section \"hat\": no category \"hats\"",
                        "shop_items.ini:7: section \"car_blue\": no skin category \"skin_blue\"",
                        "shop_items.ini:7: section \"car_blue\": no dataPath",
                        "shop_categories.ini:3: section \"skin_red\": a changeable category without a start item"})
    EXPECT_NE(text.find(w), std::string::npos) << w << "\n" << text;

  std::ostringstream out2, err2;
  // With no --content-dir the command falls back to its default content folder, which has to pass.
  EXPECT_EQ(App::RunData({"check"}, out2, err2), 0) << out2.str();
}

}  // namespace
