#include "core/application/LevelCollection.h"



void LevelCollection::Init() {
  map.clear();
  for (auto& item : items) map[item.name] = &item;
}

const LevelItem* LevelCollection::GetItem(const std::string& name) {
  if (name.empty()) return nullptr;
  if (map.empty() && !items.empty()) Init();
  auto it = map.find(name);
  return it == map.end() ? nullptr : it->second;
}


