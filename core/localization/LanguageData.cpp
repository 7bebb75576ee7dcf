/*
 * Finds sprites by name through a map built from the entry list, or by position in the list
 * itself.
 */
#include "core/localization/LanguageData.h"

void SpriteMap::Init() {
  map.clear();
  for (const auto& e : entries) map[e.name] = e.sprite;
  built = true;
}

std::string SpriteMap::GetSprite(const std::string& name) {
  if (name.empty()) return "";
  // Entries changed after this build are seen by name only once Init runs again.
  if (!built) Init();
  auto it = map.find(name);
  return it == map.end() ? "" : it->second;
}

std::string SpriteMap::GetSprite(int index) const {
  if (index < 0 || index >= static_cast<int>(entries.size())) return "";
  return entries[static_cast<size_t>(index)].sprite;
}
