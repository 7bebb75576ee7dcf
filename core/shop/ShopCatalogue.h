#pragma once
// The shop catalogue: categories and items read from "Data/shop_categories" and
// "Data/shop_items", which items the player owns (hashes in the save file, kept by
// GameApplication) and the active item of every changeable category (preference
// "shop_active_" + category name).
//
// Table rules on top of the INI reader's: every section is one category or item, named by the
// section. Item "cost" is a required decimal integer; "canChange" and "isStartItem" are decimal
// integers (non-zero = yes) and count as 0 when absent; text keys are "" when absent. An
// "iconColor" that is absent or unreadable is white (an unreadable one is reported in warnings).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/application/LevelHash.h"
#include "core/ini/Ini.h"
#include "platform/math/Math.h"

class GameApplication;

struct ShopCategoryData {
  std::string name;
  bool canChange = false;  // has one active (equipped) item the player can change
  std::string text;        // text id of the tab title
  std::string iconPath;    // resource path of the tab icon
};

struct ShopItemData {
  std::string name;
  const ShopCategoryData* category = nullptr;  // none when the named category does not exist
  std::string categoryName;                    // the category as written in the table
  std::string currency;                        // "cash": bought with cash; anything else: not for sale
  int cost = 0;                                // price in cash
  std::string iconPath;
  Platform::Color iconColor;                   // icon tint, RGBA 0..1
  std::string dataPath;                        // car template, skin material or song folder
  bool isStartItem = false;                    // owned and active from the first run
  LevelHash hash;                              // MD5 of name: the owned-item key in the save file
  void SetHash(const LevelHash& value) { hash = value; }
  const LevelHash& GetHash() const { return hash; }
};

class ShopCatalogue {
 public:
  // The catalogue of the running engine, created on first use and attached to its
  // GameApplication, which then reads it during Init and owns its active items at start-up.
  static ShopCatalogue& Instance();
  static ShopCatalogue* Find();
  ShopCatalogue() = default;
  ShopCatalogue(const ShopCatalogue&) = delete;
  ShopCatalogue& operator=(const ShopCatalogue&) = delete;
  ~ShopCatalogue();

  // Makes app read this catalogue in Init and merge its active items into the owned ones.
  void Attach(GameApplication& app);

  std::vector<std::unique_ptr<ShopCategoryData>> shopCategories;  // file order
  std::map<std::string, const ShopCategoryData*> shopCategoryMap;
  std::vector<std::unique_ptr<ShopItemData>> shopItems;  // file order
  std::map<std::string, const ShopItemData*> shopItemMap;
  std::map<std::string, std::vector<const ShopItemData*>> shopCategoryItems;  // by category as written
  std::map<std::string, const ShopItemData*> shopCategoryActiveItems;        // changeable categories only
  std::vector<std::string> warnings;  // content problems that did not stop reading ("file:line: …")

  // Loads both tables through the engine's resources and the active items from its
  // preferences. Throws Ini::Error on a missing table or a bad required value.
  void InitShop();
  // Replaces the catalogue with the parsed tables; throws Ini::Error. Active items are cleared.
  void Build(const Ini::Document& categories, const Ini::Document& items);
  // Active item per changeable category: the stored name when it names an existing item of
  // that category, else the category's start item (may be none). storedName gives the stored
  // name or "".
  void ResolveActiveItems(const std::function<std::string(const std::string& key)>& storedName);
  // The preference key that holds a category's active item.
  static std::string ActiveItemKey(const std::string& categoryName) { return "shop_active_" + categoryName; }

  const ShopCategoryData* FindShopCategoryData(const std::string& name) const;
  const ShopItemData* FindShopItemData(const std::string& name) const;
  // The category's items in file order, or null for a category no item names.
  const std::vector<const ShopItemData*>* GetShopItemList(const std::string& category) const;
  // The first start item of the category in file order, or null.
  const ShopItemData* FindStartShopItem(const std::string& category) const;
  // The active item of the category, or null (always null when it cannot change).
  const ShopItemData* GetShopActiveItem(const std::string& category) const;
  // Makes the item active and stores its name, when its category has an active slot.
  // Ownership is not checked: the shop screen only activates owned items.
  void SaveShopActiveItem(const ShopItemData* item);
  // Names of the active items, in category order.
  std::vector<std::string> ActiveItemNames() const;

  // Whether the player owns the item (GameApplication's owned set).
  bool HasShopItem(const ShopItemData* item) const;
  // Marks the item owned and saves when asked; false for none or an item already owned.
  bool SaveShopItemData(const ShopItemData* item, bool saveToDisk);

 private:
  GameApplication* app = nullptr;
};
