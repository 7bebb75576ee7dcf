/*
 * Searches parsed scene or template JSON for components and objects and reads numbers from them.
 * Both searches share one recursive walk and differ only in the test they pass to it. The pointers
 * they return lead into the caller's JSON, so that must outlive them and stay unchanged.
 */
#include "core/levelcheck/SceneJson.h"

#include <stdexcept>

namespace LevelCheck {

nlohmann::json ParseContentJson(std::string_view text, const std::string& file) {
  // With exceptions turned off a syntax error yields a discarded value, which lets the error
  // thrown here name the file.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) throw std::runtime_error(file + ": not JSON");
  return j;
}

namespace {
// Visits the objects depth first until `match` answers something other than null.
template <class Match>
const nlohmann::json* Visit(const nlohmann::json& objects, const Match& match) {
  if (!objects.is_array()) return nullptr;
  for (const auto& o : objects) {
    if (!o.is_object()) continue;
    // The object itself is tried before its children, so a parent wins over a match nested inside
    // it.
    if (const nlohmann::json* found = match(o)) return found;
    if (auto children = o.find("children"); children != o.end())
      if (const nlohmann::json* found = Visit(*children, match)) return found;
  }
  return nullptr;
}
}  // namespace

const nlohmann::json* FindComponent(const nlohmann::json& objects, const std::string& type) {
  return Visit(objects, [&](const nlohmann::json& o) -> const nlohmann::json* {
    auto c = o.find("components");
    if (c == o.end() || !c->is_array()) return nullptr;
    for (const auto& component : *c)
      if (component.is_object() && component.value("type", "") == type) return &component;
    return nullptr;
  });
}

const nlohmann::json* FindObjectById(const nlohmann::json& objects, std::string_view id) {
  // Only one leading "#" is dropped, so "#start" and "start" find the same object.
  if (!id.empty() && id.front() == '#') id.remove_prefix(1);
  return Visit(objects, [&](const nlohmann::json& o) -> const nlohmann::json* {
    auto i = o.find("id");
    return i != o.end() && i->is_string() && i->get<std::string>() == id ? &o : nullptr;
  });
}

float NumberField(const nlohmann::json& component, const char* field, const std::string& file) {
  auto f = component.find(field);
  // A missing field and one of another type, such as "3" in quotes, give the same error; integers
  // are accepted and converted.
  if (f == component.end() || !f->is_number()) throw std::runtime_error(file + ": no number \"" + field + "\"");
  return f->get<float>();
}

}  // namespace LevelCheck
