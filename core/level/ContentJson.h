#pragma once
// What a level checker reads of a level scene or template as plain JSON, without building it:
// the file, the component of a type on an object (or anywhere below a list of objects), and a
// number field of a component. Faults are std::runtime_error naming the file.
#include <string>

#include <nlohmann/json.hpp>

namespace Platform {
class Resources;
}

namespace Base {

// The JSON of a content file ("Scenes/Overtake" reads Scenes/Overtake.json).
nlohmann::json LoadContentJson(Platform::Resources& resources, const std::string& path);
// The component of `type` on one object, or null.
const nlohmann::json* ComponentOf(const nlohmann::json& object, const std::string& type);
// The component of `type` on any object of the list or below it (children first found first), or null.
const nlohmann::json* FindComponent(const nlohmann::json& objects, const std::string& type);
// The number field of a component; `file` names the content file in the message.
float ComponentNumber(const nlohmann::json& component, const char* field, const std::string& file);

}  // namespace Base
