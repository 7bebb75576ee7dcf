#pragma once
// The shipped default configuration "Config/data.bin" is made by the build from a readable
// source (content/Config/default_config.json) and the shipped level order (content/LevelList.txt),
// so the two never drift apart.
#include <string>

namespace Corvane::SDK {

// The data.bin text: the source's configuration with levelsData taken from the level list.
// std::runtime_error naming the file and the place when the source is not a configuration or
// lists levels itself.
std::string BuildDefaultConfig(const std::string& sourceText, const std::string& sourceName, const std::string& levelListText);

}  // namespace Corvane::SDK
