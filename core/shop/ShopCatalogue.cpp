/*
 * Builds the shop's categories and items from two parsed tables and tracks one active item for
 * each changeable category. Build fills vectors that own the records, and maps that only point
 * into them, so a rebuild invalidates record pointers handed out earlier. ResolveActiveItems has
 * to follow Build, because it looks stored names up in the new maps. Ownership of items is left to
 * the GameApplication, which Attach links through two callbacks.
 */
#include "core/shop/ShopCatalogue.h"

#include "core/application/GameApplication.h"
#include "core/shop/HtmlColor.h"
#include "platform/engine/Engine.h"

namespace {

// Turns a null asset into an Ini::Error, so InitShop can dereference the result and a missing
// table ends the load the same way as a bad required value.
std::shared_ptr<const Platform::TextAsset> LoadTable(Platform::Resources& resources, const std::string& path) {
  auto text = resources.LoadText(path);
  if (!text) throw Ini::Error("no shop table: " + resources.FilePath(path) + ".ini is missing");
  return text;
}

}  // namespace

ShopCatalogue& ShopCatalogue::Instance() {
  auto& engine = Platform::Engine::Current();
  // Returning here keeps Attach to the one call that creates the catalogue.
  if (ShopCatalogue* found = engine.FindSingleton<ShopCatalogue>()) return *found;
  // The application first: the engine destroys its single instances newest first, so the
  // application outlives the catalogue that detaches from it.
  GameApplication& application = GameApplication::Instance();
  ShopCatalogue& made = engine.Singleton<ShopCatalogue>();
  made.Attach(application);
  return made;
}

// Unlike Instance, this creates nothing: it gives null when no engine runs or the catalogue has
// not been made yet.
ShopCatalogue* ShopCatalogue::Find() {
  Platform::Engine* e = Platform::Engine::CurrentOrNull();
  return e ? e->FindSingleton<ShopCatalogue>() : nullptr;
}

ShopCatalogue::~ShopCatalogue() {
  if (!app) return;
  // The application outlives the catalogue; leave it no hook into freed memory.
  app->initShop = nullptr;
  app->activeShopItems = nullptr;
}

// Both hooks capture this, so the catalogue must stay at its address while attached; the deleted
// copy operations help to keep that true.
void ShopCatalogue::Attach(GameApplication& application) {
  app = &application;
  app->initShop = [this] { InitShop(); };
  app->activeShopItems = [this] { return ActiveItemNames(); };
}

// Both tables are loaded and parsed before Build clears anything, so a missing file leaves the
// previous catalogue as it was. A bad cost is met only inside Build, after the old records are
// gone.
void ShopCatalogue::InitShop() {
  auto& engine = Platform::Engine::Current();
  Ini::Reader reader = app ? app->parser : Ini::Reader(GameApplication::DataTableSyntax());
  auto categories = LoadTable(engine.GetResources(), "Data/shop_categories");
  auto items = LoadTable(engine.GetResources(), "Data/shop_items");
  Build(reader.Parse(categories->text, categories->file), reader.Parse(items->text, items->file));
  for (const auto& w : warnings) engine.GetLog().Warning("[Shop] " + w);
  Platform::Preferences& prefs = engine.Prefs();
  ResolveActiveItems([&](const std::string& key) { return prefs.GetString(key, ""); });
}

// Categories are read first because each item looks up its category while it is being built.
void ShopCatalogue::Build(const Ini::Document& categories, const Ini::Document& items) {
  shopCategories.clear();
  shopCategoryMap.clear();
  shopItems.clear();
  shopItemMap.clear();
  shopCategoryItems.clear();
  shopCategoryActiveItems.clear();
  warnings.clear();
  for (const Ini::Section& s : categories.sections) {
    auto c = std::make_unique<ShopCategoryData>();
    c->name = s.name;
    c->canChange = s.GetInt("canChange", 0) != 0;
    c->text = s.GetString("text", "");
    c->iconPath = s.GetString("iconPath", "");
    // The map takes the raw pointer before the move; the record itself stays where it is on the
    // heap, even when the vector grows.
    shopCategoryMap[c->name] = c.get();
    shopCategories.push_back(std::move(c));
  }
  for (const Ini::Section& s : items.sections) {
    auto item = std::make_unique<ShopItemData>();
    item->name = s.name;
    item->categoryName = s.GetString("category", "");
    item->category = FindShopCategoryData(item->categoryName);
    item->currency = s.GetString("currency", "");
    // No default is passed, which makes the cost required, unlike the other keys read here.
    item->cost = s.GetInt("cost");
    item->iconPath = s.GetString("iconPath", "");
    // An absent key skips the block and keeps the default tint. A value such as "#12345" has five
    // digits, fails to parse and adds a warning with its line.
    if (const Ini::Property* color = s.Find("iconColor"); color && !Shop::ParseHtmlColor(color->value, item->iconColor)) {
      item->iconColor = Platform::Color{};
      warnings.push_back(items.source + ":" + std::to_string(color->line) + ": key \"iconColor\": value \"" +
                         color->value + "\" is not a colour; the icon stays white");
    }
    item->dataPath = s.GetString("dataPath", "");
    item->isStartItem = s.GetInt("isStartItem", 0) != 0;
    item->SetHash(LevelHash::Of(item->name));
    shopItemMap[item->name] = item.get();
    // Filed under the written name, so an item of an unknown category is still listed although its
    // category pointer is null.
    shopCategoryItems[item->categoryName].push_back(item.get());
    shopItems.push_back(std::move(item));
  }
}

// For a category named "cars" the key asked for is "shop_active_cars". An empty name, an unknown
// item or an item of another category falls back to the start item. An empty storedName function
// counts as nothing stored.
void ShopCatalogue::ResolveActiveItems(const std::function<std::string(const std::string& key)>& storedName) {
  shopCategoryActiveItems.clear();
  for (const auto& c : shopCategories) {
    if (!c->canChange) continue;
    std::string name = storedName ? storedName(ActiveItemKey(c->name)) : "";
    const ShopItemData* active = name.empty() ? nullptr : FindShopItemData(name);
    // An item that an update moved to another category no longer fits this slot.
    if (active && active->categoryName != c->name) active = nullptr;
    if (!active) active = FindStartShopItem(c->name);
    shopCategoryActiveItems[c->name] = active;
  }
}

const ShopCategoryData* ShopCatalogue::FindShopCategoryData(const std::string& name) const {
  auto it = shopCategoryMap.find(name);
  return it == shopCategoryMap.end() ? nullptr : it->second;
}

const ShopItemData* ShopCatalogue::FindShopItemData(const std::string& name) const {
  auto it = shopItemMap.find(name);
  return it == shopItemMap.end() ? nullptr : it->second;
}

// The returned pointer leads into the map, so it holds only until the next Build.
const std::vector<const ShopItemData*>* ShopCatalogue::GetShopItemList(const std::string& category) const {
  auto it = shopCategoryItems.find(category);
  return it == shopCategoryItems.end() ? nullptr : &it->second;
}

const ShopItemData* ShopCatalogue::FindStartShopItem(const std::string& category) const {
  if (const auto* list = GetShopItemList(category))
    for (const ShopItemData* item : *list)
      if (item->isStartItem) return item;
  return nullptr;
}

const ShopItemData* ShopCatalogue::GetShopActiveItem(const std::string& category) const {
  auto it = shopCategoryActiveItems.find(category);
  return it == shopCategoryActiveItems.end() ? nullptr : it->second;
}

// InitShop reads the same preference key back, which restores the choice at the next load. The
// pointer is kept as given, so the item must belong to this catalogue.
void ShopCatalogue::SaveShopActiveItem(const ShopItemData* item) {
  if (!item || !item->category || !item->category->canChange) return;
  shopCategoryActiveItems[item->category->name] = item;
  Platform::Engine::Current().Prefs().SetString(ActiveItemKey(item->category->name), item->name);
}

// Categories without an active item are skipped, so the result can be shorter than the category
// list. The activeShopItems hook returns this list.
std::vector<std::string> ShopCatalogue::ActiveItemNames() const {
  std::vector<std::string> names;
  for (const auto& c : shopCategories)
    if (const ShopItemData* item = GetShopActiveItem(c->name)) names.push_back(item->name);
  return names;
}

// Compares by the hash that Build computed from the item's name, so renaming an item in the table
// detaches it from its saved ownership.
bool ShopCatalogue::HasShopItem(const ShopItemData* item) const {
  return item && app && app->savedItemHashes.count(item->GetHash()) != 0;
}

bool ShopCatalogue::SaveShopItemData(const ShopItemData* item, bool saveToDisk) {
  if (!item || !app) return false;
  return app->SaveShopItemData(item->name, saveToDisk);
}
