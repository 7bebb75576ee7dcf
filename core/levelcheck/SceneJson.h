#pragma once
// What a checker reads of a game's scene and template files without loading them in the engine:
// the first component of a type, an object by its "id", a number field, all with errors that
// name the file.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace LevelCheck {

// The JSON of a content file's text; throws std::runtime_error naming `file` when it is not JSON.
nlohmann::json ParseContentJson(std::string_view text, const std::string& file);

// The first component of `type` on the objects of a scene or template (children included, depth
// first), or null.
const nlohmann::json* FindComponent(const nlohmann::json& objects, const std::string& type);

// The object whose "id" is `id` ("#start" or "start"), children included, or null.
const nlohmann::json* FindObjectById(const nlohmann::json& objects, std::string_view id);

// The number field of a component; throws std::runtime_error naming `file` and the field when
// it is missing or no number.
float NumberField(const nlohmann::json& component, const char* field, const std::string& file);

}  // namespace LevelCheck
