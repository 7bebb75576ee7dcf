#pragma once
// A minimal level for tutorial tests: its script waits with "Tap" until a finger is down, and
// screen positions are two numbers in the script.
#include <memory>
#include <string>
#include <vector>

#include "core/level/Level.h"
#include "platform/engine/Engine.h"

namespace TestLevels {

class TapLevel;
class TapItem : public Base::LevelItemGeneric<TapLevel, TapItem> {};

struct TapWait : Base::TutorialWaitCommand {
  using TutorialWaitCommand::TutorialWaitCommand;
  bool Step(float) override { return Platform::Engine::Current().GetInput().TouchCount() > 0; }
};

class TapLevel : public Base::LevelGeneric<TapLevel, TapItem> {
 public:
  std::unique_ptr<Base::TutorialWaitCommand> CreateTutorialWaitCommand(const std::vector<std::string>& words,
                                                                      int& pos) override {
    if (pos < static_cast<int>(words.size()) && words[static_cast<size_t>(pos)] == "Tap") {
      ++pos;
      return std::make_unique<TapWait>(tutorial.get());
    }
    return nullptr;
  }
  Platform::Vector2 GetTutorialScreenPosition(const std::vector<std::string>& words, int& pos) override {
    float x = std::stof(words.at(static_cast<size_t>(pos++)));
    float y = std::stof(words.at(static_cast<size_t>(pos++)));
    return {x, y};
  }
};

}  // namespace TestLevels
