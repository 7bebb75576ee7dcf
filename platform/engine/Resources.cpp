/*
 * Loads JSON templates and text files from a content directory and caches them by their path
 * without extension. Callers share ownership with the cache, so an entry's use count tells whether
 * it is still held outside. The prepare methods fill the template cache ahead of use by walking
 * parsed JSON for the names of further templates. Each template load stamps its entry from a
 * running counter, and unloading uses those stamps to decide which unheld templates stay.
 */
#include "platform/engine/Resources.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/engine/Fields.h"
#include "platform/storage/Files.h"
#include "platform/text/Quote.h"

namespace Platform {

Resources::Resources(std::string dir) : contentDir(std::move(dir)) {}

namespace {
// A NUL byte would cut the path short wherever it is handed on as C text: another file would
// load, or a message would end early.
void RefuseNul(const std::string& path) {
  if (path.find('\0') != std::string::npos)
    throw ContentError("the resource path \"" + QuoteInput(path) + "\" holds a NUL byte");
}
}  // namespace

std::string Resources::FilePath(const std::string& relative) const { return JoinPath(contentDir, relative); }

// Returns null when the file cannot be read, and throws ContentError when its text does not parse.
// The size is stored before parsing and left untouched for an unreadable file.
std::unique_ptr<Json> Resources::ReadJson(const std::string& relative, size_t* bytes) {
  std::string file = FilePath(relative);
  auto text = ReadFile(file);
  if (!text) return nullptr;
  if (bytes) *bytes = text->size();
  try {
    return std::make_unique<Json>(Json::parse(*text));
  } catch (const Json::parse_error& e) {
    // nlohmann reports the byte offset; turn it into a line and column for the author.
    size_t offset = std::min(e.byte, text->size());
    int line = 1, col = 1;
    for (size_t i = 0; i + 1 < offset; ++i) {
      if ((*text)[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    throw ContentError(file + ":" + std::to_string(line) + ":" + std::to_string(col) + ": not valid JSON (" +
                       e.what() + ")");
  }
}

// A missing file is cached too, as a null entry, so later calls return null without touching the
// disk until UnloadUnusedAssets drops it.
std::shared_ptr<const ObjectTemplate> Resources::LoadTemplate(const std::string& path) {
  RefuseNul(path);
  if (auto it = templates.find(path); it != templates.end()) {
    it->second.used = ++useCounter;
    return it->second.ptr;
  }
  size_t bytes = 0;
  auto json = ReadJson(path + ".json", &bytes);
  std::shared_ptr<ObjectTemplate> t;
  if (json) {
    ++templateParses;
    t = std::make_shared<ObjectTemplate>();
    t->path = path;
    t->file = FilePath(path + ".json");
    t->root = std::move(*json);
    // Throws before the entry is stored, so a bad template is parsed and reported again on the
    // next load.
    if (!t->root.is_object()) throw ContentError(t->file + ": a template is one JSON object");
  }
  templates[path] = {t, bytes, ++useCounter};
  return t;
}

std::shared_ptr<const TextAsset> Resources::LoadText(const std::string& path) {
  RefuseNul(path);
  if (auto it = texts.find(path); it != texts.end() && it->second) return it->second;
  // The first extension that can be read wins: "a" finds a.txt before a.ini. The empty one comes
  // last and takes the path as written. Unlike templates, misses are not cached.
  for (const char* ext : {".txt", ".ini", ".bytes", ""}) {
    std::string file = FilePath(path + ext);
    if (!FileExists(file)) continue;
    auto text = ReadFile(file);
    if (!text) continue;
    auto t = std::make_shared<TextAsset>();
    t->path = path;
    t->file = file;
    t->text = std::move(*text);
    texts[path] = t;
    return t;
  }
  return nullptr;
}

std::shared_ptr<const ObjectTemplate> Resources::LoadSceneFile(const std::string& sceneName) {
  return LoadTemplate("Scenes/" + sceneName);
}

void Resources::PrepareScene(const std::string& sceneName) { PrepareTemplate("Scenes/" + sceneName, 0); }

void Resources::PrepareTemplate(const std::string& path, int depth) {
  // Templates naming templates nest a few levels at most; the bound keeps a cycle finite.
  if (depth > 8 || templates.count(path)) return;
  try {
    if (auto t = LoadTemplate(path)) PrepareNamed(t->root, depth + 1);
  } catch (const ContentError&) {
    templates.erase(path);  // the load itself parses it again and reports where it is wrong
  }
}

// Depth passes unchanged through nested objects and arrays; it grows only from one template to the
// next.
void Resources::PrepareNamed(const Json& value, int depth) {
  if (value.is_object()) {
    for (auto& [key, v] : value.items())
      if (key == "template" && v.is_string()) PrepareTemplate(v.get<std::string>(), depth);
      else PrepareNamed(v, depth);
  } else if (value.is_array()) {
    for (auto& v : value) PrepareNamed(v, depth);
  } else if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    // Other strings count as template names only with this prefix and an existing file, which
    // keeps ordinary text from being cached as missing templates.
    if (s.rfind("Prefabs/", 0) == 0 && FileExists(FilePath(s + ".json"))) PrepareTemplate(s, depth);
  }
}

void Resources::PrepareTemplates(const std::string& folder) {
  namespace fs = std::filesystem;
  // With an error code, a folder that does not exist gives an empty list instead of an exception.
  std::error_code error;
  fs::path root = fs::path(FilePath(folder));
  std::vector<std::string> paths;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error) || it->path().extension() != ".json") continue;
    // Builds the same key LoadTemplate is given: Enemies/Orc.json under folder "Prefabs" becomes
    // "Prefabs/Enemies/Orc", with forward slashes on every platform.
    std::string relative = it->path().lexically_relative(root).replace_extension().generic_string();
    paths.push_back(folder + "/" + relative);
  }
  std::sort(paths.begin(), paths.end());  // the same order on every file system
  for (auto& p : paths) PrepareTemplate(p, 0);
}

void Resources::UnloadUnusedAssets() {
  // Unheld templates stay parsed while they fit the budget, the most recently used first.
  std::vector<std::map<std::string, CachedTemplate>::iterator> unheld;
  size_t kept = 0;
  for (auto it = templates.begin(); it != templates.end(); ++it) {
    // The cache itself holds one reference, so a count above 1 means someone else uses the
    // template. Held templates do not count towards the budget.
    if (it->second.ptr && it->second.ptr.use_count() > 1) continue;
    unheld.push_back(it);
  }
  std::sort(unheld.begin(), unheld.end(), [](auto& a, auto& b) { return a->second.used > b->second.used; });
  for (auto& it : unheld) {
    // The sum also grows for erased entries, so once it passes the budget everything older goes
    // too. With a budget of 100 and sizes 60, 50 and 10, only the first stays. Erasing from a map
    // leaves the other stored iterators valid.
    kept += it->second.bytes;
    if (kept > templateBudget || !it->second.ptr) templates.erase(it);
  }
  // Texts and assets have no budget: they go as soon as only the cache holds them.
  for (auto it = texts.begin(); it != texts.end();)
    it = it->second.use_count() <= 1 ? texts.erase(it) : std::next(it);
  for (auto it = assets.begin(); it != assets.end();)
    it = it->second.use_count() <= 1 ? assets.erase(it) : std::next(it);
}

}  // namespace Platform
