// The level checkers' view of content files as JSON.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/levelcontent/ContentJson.h"
#include "platform/engine/Resources.h"
#include "tests/support/TestSupport.h"

// Loads scene files from a temporary content folder and looks things up in the parsed JSON. Files
// are named by their path without the .json ending. The component type leads to the object that
// holds it, here a child one level below the listed object, and fields are then read from the
// component found. Each failure has to name the file concerned.
TEST(LevelContent, FindsNestedComponentsAndNamesTheFileOfAMissingField) {
  TestSupport::TempDir dir;
  const std::filesystem::path root(dir.Path());
  std::filesystem::create_directories(root / "Scenes");
  std::ofstream(root / "Scenes" / "S.json")
      << R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "X", "speed": 4, "size": [1, 2, 3]}]}]}]})";
  std::ofstream(root / "Scenes" / "Bad.json") << "{";
  Platform::Resources resources(dir.Path());
  const nlohmann::json j = LevelCheck::LoadContentJson(resources, "Scenes/S");
  const nlohmann::json* component = nullptr;
  const nlohmann::json* object = LevelCheck::FindObjectWith(j["objects"], "X", &component);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ((*object)["name"], "B");
  EXPECT_EQ(LevelCheck::NumberField(*component, "speed", "Scenes/S"), 4);
  // The index counts from zero, so 2 picks the 3 out of [1, 2, 3].
  EXPECT_EQ(LevelCheck::VectorField(*component, "size", 2, "Scenes/S"), 3);
  EXPECT_EQ(LevelCheck::FindObjectWith(j["objects"], "Y"), nullptr);
  // A call that throws nothing gives an empty string, so a missing error fails the comparison.
  auto message = [](auto f) {
    try {
      f();
    } catch (const std::runtime_error& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_EQ(message([&] { LevelCheck::NumberField(*component, "mass", "Scenes/S"); }), "Scenes/S: no number \"mass\"");
  EXPECT_EQ(message([&] { LevelCheck::LoadContentJson(resources, "Scenes/None"); }), "no Scenes/None.json");
  EXPECT_EQ(message([&] { LevelCheck::LoadContentJson(resources, "Scenes/Bad"); }), "Scenes/Bad.json: not JSON");
}
