/*
 * Reads content files as raw JSON and searches them for components. A missing file, bad JSON or an
 * absent number throws, while a component that is not found gives null; found pointers point into
 * the caller's JSON and last only as long as it does.
 */
#include "core/level/ContentJson.h"

#include <stdexcept>

#include "platform/engine/Resources.h"

namespace Base {

nlohmann::json LoadContentJson(Platform::Resources& resources, const std::string& path) {
  auto text = resources.LoadText(path + ".json");
  if (!text) throw std::runtime_error("no " + path + ".json");
  // With exceptions turned off, a syntax error gives a discarded value, so the check below can
  // name the file.
  nlohmann::json j = nlohmann::json::parse(text->text, nullptr, false);
  if (j.is_discarded()) throw std::runtime_error(path + ".json: not JSON");
  return j;
}

const nlohmann::json* ComponentOf(const nlohmann::json& object, const std::string& type) {
  if (!object.is_object()) return nullptr;
  if (auto c = object.find("components"); c != object.end() && c->is_array())
    for (const auto& component : *c)
      if (component.is_object() && component.value("type", "") == type) return &component;
  return nullptr;
}

const nlohmann::json* FindComponent(const nlohmann::json& objects, const std::string& type) {
  if (!objects.is_array()) return nullptr;
  // Depth first: an object's own component wins over its children's, and its whole subtree is
  // searched before the next sibling.
  for (const auto& o : objects) {
    if (const nlohmann::json* found = ComponentOf(o, type)) return found;
    if (!o.is_object()) continue;
    if (auto children = o.find("children"); children != o.end())
      if (const nlohmann::json* found = FindComponent(*children, type)) return found;
  }
  return nullptr;
}

float ComponentNumber(const nlohmann::json& component, const char* field, const std::string& file) {
  auto f = component.find(field);
  if (f == component.end() || !f->is_number()) throw std::runtime_error(file + ": no number \"" + field + "\"");
  return f->get<float>();
}

}  // namespace Base
