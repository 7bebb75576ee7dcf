#pragma once
// Content by resource path. A path such as "Prefabs/GetOut/Car2_Red" names a file under the
// content folder with an extension chosen by its kind: object templates and data assets are
// JSON (.json), text resources are .txt (or .ini / .bytes), scenes live in Scenes/<name>.json.
// Loaded resources are cached by path until UnloadUnusedAssets drops those nobody holds; parsed
// object templates and scenes stay cached within a budget (the least recently used go first),
// so the next level does not parse again what the last one used.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "platform/engine/Fields.h"

namespace Platform {

// A parsed object template (one root object with components and children).
class ObjectTemplate {
 public:
  std::string path;  // resource path
  std::string file;  // file it came from
  Json root;
};

class TextAsset {
 public:
  std::string path;
  std::string file;
  std::string text;
};

// Base of data assets ("LevelCollection"): records loaded from JSON through their field list.
class DataAsset {
 public:
  virtual ~DataAsset() = default;
  std::string path;
};

class Resources {
 public:
  explicit Resources(std::string contentDir);
  const std::string& ContentDir() const { return contentDir; }
  // Template at a resource path; null when no such file exists. A malformed file throws ContentError.
  std::shared_ptr<const ObjectTemplate> LoadTemplate(const std::string& path);
  // Text resource at a path; null when none exists.
  std::shared_ptr<const TextAsset> LoadText(const std::string& path);
  // Data asset of type T at a path; null when none exists; ContentError when malformed.
  template <class T>
  std::shared_ptr<T> LoadAsset(const std::string& path) {
    auto key = std::make_pair(path, std::type_index(typeid(T)));
    if (auto it = assets.find(key); it != assets.end()) return std::static_pointer_cast<T>(it->second);
    auto json = ReadJson(path + ".json");
    if (!json) return nullptr;
    auto asset = std::make_shared<T>();
    asset->path = path;
    LoadContext ctx(*this, FilePath(path + ".json"));
    try {
      FieldsOf<T>().Load(asset.get(), *json, ctx);
    } catch (const Json::exception& e) {
      ctx.Fail(e.what());  // a type mismatch no field check names is still the content's fault
    }
    assets[key] = asset;
    return asset;
  }
  // Scene description by scene name; null when there is no such scene.
  std::shared_ptr<const ObjectTemplate> LoadSceneFile(const std::string& sceneName);
  // Parses ahead the scene file and every template it names ("template" keys and "Prefabs/..."
  // paths in its fields), and the ones those name, so that loading the scene later only builds
  // objects. A missing or malformed file is left for the load itself to report.
  void PrepareScene(const std::string& sceneName);
  // Parses ahead every template file under a folder of templates (and its subfolders), so the
  // first spawn of each does not parse mid-level.
  void PrepareTemplates(const std::string& folder);
  // Drops cached resources that no one else holds; of the templates only those beyond the budget.
  void UnloadUnusedAssets();
  // Bytes of template source kept parsed when no one holds them (default 8 MB).
  void SetTemplateBudget(size_t bytes) { templateBudget = bytes; }
  // Files parsed as templates or scenes so far (each parse of the same file counts).
  size_t TemplateParses() const { return templateParses; }
  std::string FilePath(const std::string& relative) const;

 private:
  std::unique_ptr<Json> ReadJson(const std::string& relative, size_t* bytes = nullptr);
  // The template at path, parsed unless cached, and the templates it names; null on any error.
  void PrepareTemplate(const std::string& path, int depth);
  void PrepareNamed(const Json& value, int depth);
  std::string contentDir;
  struct CachedTemplate {
    std::shared_ptr<const ObjectTemplate> ptr;
    size_t bytes = 0;     // source size, the measure of the budget
    uint64_t used = 0;    // load counter at the last use
  };
  std::map<std::string, CachedTemplate> templates;
  size_t templateBudget = 8u << 20;
  size_t templateParses = 0;
  uint64_t useCounter = 0;
  std::map<std::string, std::shared_ptr<const TextAsset>> texts;
  std::map<std::pair<std::string, std::type_index>, std::shared_ptr<void>> assets;
};

}  // namespace Platform
