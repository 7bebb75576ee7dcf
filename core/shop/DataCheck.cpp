/*
 * Runs the data tables through the parsing and building code and collects the complaints as text.
 * ReadTable yields a document or null with the reason recorded. Game parameters are checked on
 * their own, so a fault there does not stop the shop checks. Those need both shop tables and a
 * completed Build, because the later tests look across categories and items.
 */
#include "core/shop/DataCheck.h"

#include "core/application/GameApplication.h"
#include "core/shop/ShopCatalogue.h"
#include "platform/storage/Files.h"

namespace Shop {

namespace {

// The parsed table at path, or none with the problem recorded.
std::unique_ptr<Ini::Document> ReadTable(Platform::Resources& resources, const std::string& path,
                                         std::vector<std::string>& problems) {
  auto text = resources.LoadText(path);
  if (!text) {
    problems.push_back(resources.FilePath(path) + ".ini: missing");
    return nullptr;
  }
  try {
    return std::make_unique<Ini::Document>(Ini::Reader(GameApplication::DataTableSyntax()).Parse(text->text, text->file));
  } catch (const Ini::Error& e) {
    problems.push_back(e.what());
  }
  return nullptr;
}

// An iconPath names an image file under the content folder.
void CheckIcon(Platform::Resources& resources, const Ini::Section& section, std::vector<std::string>& problems) {
  const Ini::Property* icon = section.Find("iconPath");
  // Having no icon is allowed; only a named image must exist.
  if (!icon || icon->value.empty()) return;
  std::string file = resources.FilePath(icon->value + ".png");
  if (!Platform::FileExists(file))
    problems.push_back(section.source + ":" + std::to_string(icon->line) + ": key \"iconPath\": value \"" +
                       icon->value + "\": no image " + file);
}

}  // namespace

// Swaps everything up to the first underscore for "skin_": "car_old_bus" gives "skin_old_bus". A
// name without an underscore is kept whole, so "taxi" gives "skin_taxi".
std::string SkinCategoryOf(const std::string& carName) {
  size_t cut = carName.find('_');
  return "skin_" + (cut == std::string::npos ? carName : carName.substr(cut + 1));
}

std::vector<std::string> CheckDataTables(Platform::Resources& resources) {
  std::vector<std::string> problems;
  if (auto params = ReadTable(resources, "Data/game_params", problems)) {
    try {
      // The result is dropped; the call is made for the error it throws on a bad value.
      GameApplication::ReadGameParams(*params);
    } catch (const Ini::Error& e) {
      problems.push_back(e.what());
    }
  }
  auto categories = ReadTable(resources, "Data/shop_categories", problems);
  auto items = ReadTable(resources, "Data/shop_items", problems);
  if (!categories || !items) return problems;
  ShopCatalogue catalogue;
  try {
    catalogue.Build(*categories, *items);
  } catch (const Ini::Error& e) {
    problems.push_back(e.what());
    // Stops here, since tests on a partly built catalogue would report follow-on errors.
    return problems;
  }
  problems.insert(problems.end(), catalogue.warnings.begin(), catalogue.warnings.end());
  for (const auto& c : catalogue.shopCategories) {
    const Ini::Section* s = categories->FindSection(c->name);
    CheckIcon(resources, *s, problems);
    if (c->canChange && !catalogue.FindStartShopItem(c->name))
      problems.push_back(s->Describe() + ": a changeable category without a start item");
  }
  for (const auto& item : catalogue.shopItems) {
    const Ini::Section* s = items->FindSection(item->name);
    if (!item->category) problems.push_back(s->Describe() + ": no category \"" + item->categoryName + "\"");
    CheckIcon(resources, *s, problems);
    // Skin categories carry a suffix, as in "skin_taxi", so "skin" is searched for within the name
    // while the other two must match exactly.
    bool shown = item->categoryName == "car" || item->categoryName == "song" ||
                 item->categoryName.find("skin") != std::string::npos;
    if (shown && item->dataPath.empty())
      problems.push_back(s->Describe() + ": no dataPath (the car template, skin material or song folder)");
    // A car "car_taxi" therefore needs a category "skin_taxi".
    if (item->categoryName == "car" && !catalogue.FindShopCategoryData(SkinCategoryOf(item->name)))
      problems.push_back(s->Describe() + ": no skin category \"" + SkinCategoryOf(item->name) + "\" for this car");
  }
  return problems;
}

}  // namespace Shop
