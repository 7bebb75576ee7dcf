/*
 * Merges a level collection with its includes and resolves level names through a map. The map
 * holds pointers into items, so items must not grow or be replaced after Init without running Init
 * again.
 */
#include "core/application/LevelCollection.h"

#include <algorithm>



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

std::shared_ptr<LevelCollection> LoadLevelCollection(Platform::Resources& resources, const std::string& path) {
  auto root = resources.LoadAsset<LevelCollection>(path);
  if (!root) return nullptr;
  // A fresh copy, so loading twice never appends the includes twice to the cached asset.
  auto merged = std::make_shared<LevelCollection>(*root);
  // The copied map may still point into the cached asset's items; Init rebuilds it once all
  // includes are appended.
  merged->map.clear();
  std::vector<std::string> seen{path};
  for (size_t i = 0; i < merged->include.size(); ++i) {
    const std::string inc = merged->include[i];
    // Skips the root's own path and repeated includes. Only a part's items are taken, so its own
    // include list is not followed.
    if (std::find(seen.begin(), seen.end(), inc) != seen.end()) continue;
    seen.push_back(inc);
    auto part = resources.LoadAsset<LevelCollection>(inc);
    if (!part) throw Platform::ContentError(resources.FilePath(path + ".json") + ": include \"" + inc + "\" names no collection");
    merged->items.insert(merged->items.end(), part->items.begin(), part->items.end());
  }
  merged->Init();
  return merged;
}
