#pragma once
// What a level checker reads of a scene or a template without loading it: the parsed JSON file,
// the first object holding a component of a type, and a component's number fields, each fault
// naming the file and the field.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace Platform {
class Resources;
}

namespace LevelCheck {

// The content file `path` + ".json" ("Scenes/DrivePark", "Prefabs/DrivePark/Parked/Blue"),
// parsed; throws std::runtime_error naming it when it is missing or not JSON.
nlohmann::json LoadContentJson(Platform::Resources& resources, const std::string& path);

// The JSON of a content file's text; throws std::runtime_error naming `file` when it is not JSON.
nlohmann::json ParseContentJson(std::string_view text, const std::string& file);

// The object whose "id" is `id` ("#start" or "start") among `objects`, children included, or null.
const nlohmann::json* FindObjectById(const nlohmann::json& objects, std::string_view id);

// The component of `type` on one object (its own "components" only), or null.
const nlohmann::json* ComponentOf(const nlohmann::json& object, const std::string& type);

// The component of `type` on any object of `objects` or below it (children searched depth
// first), or null.
const nlohmann::json* FindComponent(const nlohmann::json& objects, const std::string& type);

// The first object of `objects` (an array of objects, children searched depth first) with a
// component of `type`, or null; `component` is set to that component when given.
const nlohmann::json* FindObjectWith(const nlohmann::json& objects, const std::string& type,
                                     const nlohmann::json** component = nullptr);

// A component's number field; throws std::runtime_error naming the file and the field when it
// is missing or no number.
float NumberField(const nlohmann::json& component, const std::string& field, const std::string& file);

// Entry `index` (0..2) of a component's three-number field ("size", "driftOffset"); throws as
// NumberField does.
float VectorField(const nlohmann::json& component, const std::string& field, int index, const std::string& file);

}  // namespace LevelCheck
