/*
 * Reads single facts out of content files as plain JSON, without building the objects they
 * describe. Text is loaded and parsed first; the finders then walk the nested "children" arrays,
 * and the field readers take numbers from a component that was found. The finders return pointers
 * into the caller's JSON, so it must outlive them and stay unchanged. Absence is a null from the
 * finders but an exception from the loaders and field readers.
 */
#include "core/levelcontent/ContentJson.h"

#include <stdexcept>

#include "platform/engine/Resources.h"

namespace LevelCheck {

nlohmann::json ParseContentJson(std::string_view text, const std::string& file) {
  // With exceptions turned off a syntax error yields a discarded value, which lets the error name
  // the file.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) throw std::runtime_error(file + ": not JSON");
  return j;
}

nlohmann::json LoadContentJson(Platform::Resources& resources, const std::string& path) {
  auto text = resources.LoadText(path + ".json");
  if (!text) throw std::runtime_error("no " + path + ".json");
  return ParseContentJson(text->text, path + ".json");
}

const nlohmann::json* FindObjectById(const nlohmann::json& objects, std::string_view id) {
  if (!id.empty() && id.front() == '#') id.remove_prefix(1);
  // Also ends the recursion for a "children" value that is no array.
  if (!objects.is_array()) return nullptr;
  for (const auto& o : objects) {
    if (!o.is_object()) continue;
    // An object is tested before its children, so a parent wins over a descendant with the same
    // id.
    if (auto i = o.find("id"); i != o.end() && i->is_string() && i->get<std::string>() == id) return &o;
    if (auto children = o.find("children"); children != o.end())
      if (const nlohmann::json* found = FindObjectById(*children, id)) return found;
  }
  return nullptr;
}

const nlohmann::json* ComponentOf(const nlohmann::json& object, const std::string& type) {
  if (!object.is_object()) return nullptr;
  if (auto c = object.find("components"); c != object.end() && c->is_array())
    for (const auto& component : *c)
      if (component.is_object() && component.value("type", "") == type) return &component;
  return nullptr;
}

const nlohmann::json* FindComponent(const nlohmann::json& objects, const std::string& type) {
  // Must start null, as FindObjectWith writes it only on a match.
  const nlohmann::json* component = nullptr;
  FindObjectWith(objects, type, &component);
  return component;
}

const nlohmann::json* FindObjectWith(const nlohmann::json& objects, const std::string& type,
                                     const nlohmann::json** component) {
  if (!objects.is_array()) return nullptr;
  for (const auto& o : objects) {
    if (!o.is_object()) continue;
    if (auto c = o.find("components"); c != o.end() && c->is_array())
      for (const auto& k : *c)
        if (k.is_object() && k.value("type", "") == type) {
          if (component) *component = &k;
          return &o;
        }
    if (auto children = o.find("children"); children != o.end())
      if (const nlohmann::json* found = FindObjectWith(*children, type, component)) return found;
  }
  return nullptr;
}

float NumberField(const nlohmann::json& component, const std::string& field, const std::string& file) {
  auto f = component.find(field);
  if (f == component.end() || !f->is_number()) throw std::runtime_error(file + ": no number \"" + field + "\"");
  return f->get<float>();
}

float VectorField(const nlohmann::json& component, const std::string& field, int index, const std::string& file) {
  auto f = component.find(field);
  // The order matters: size and index are checked before the element is read.
  if (f == component.end() || !f->is_array() || f->size() != 3 || index < 0 || index > 2 || !(*f)[index].is_number())
    throw std::runtime_error(file + ": no three numbers \"" + field + "\"");
  return (*f)[index].get<float>();
}

}  // namespace LevelCheck
