#pragma once
// Checks the shipped data tables as a build would: the game parameters and the shop catalogue
// read without errors, and the catalogue holds together.
#include <string>
#include <vector>

#include "platform/engine/Resources.h"

namespace Shop {

// Problems found in "Data/game_params", "Data/shop_categories" and "Data/shop_items", each
// naming its file and, where there is one, the line: reading errors, unreadable colours, items
// of unknown categories, changeable categories without a start item, cars without their skin
// category ("skin_" + the car name after its first "_"), cars, skins and songs without a
// dataPath, icons with no image file under the content folder. Empty when all is well.
std::vector<std::string> CheckDataTables(Platform::Resources& resources);

// The skin category of a car item: "skin_" + the part of its name after the first "_" (the
// whole name when it has none): car_taxi and taxi both give skin_taxi.
std::string SkinCategoryOf(const std::string& carName);

}  // namespace Shop
