#pragma once
// The level collection: maps the level names of the remote list to a scene and a data text.
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Resources.h"



struct LevelItem {
  std::string name;
  std::string scene;
  Platform::TextRef data;
  static void Describe(Platform::Fields<LevelItem>& f) {
    f("name", &LevelItem::name)("scene", &LevelItem::scene)("data", &LevelItem::data);
  }
};

class LevelCollection : public Platform::DataAsset {
 public:
  std::vector<LevelItem> items;
  // Further collections whose items follow these (each mini-game's tools write their own).
  std::vector<std::string> include;
  std::map<std::string, const LevelItem*> map;
  static void Describe(Platform::Fields<LevelCollection>& f) {
    f("items", &LevelCollection::items)("include", &LevelCollection::include);
  }
  // Builds the map; a later item with the same name replaces the earlier.
  void Init();
  // The item of that name, or null (also for an empty name).
  const LevelItem* GetItem(const std::string& name);
};

// Loads the collection at path with its includes appended in order; null when there is none.
// Malformed files throw Platform::ContentError naming the file and the place.
std::shared_ptr<LevelCollection> LoadLevelCollection(Platform::Resources& resources, const std::string& path);
