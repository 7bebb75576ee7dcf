#pragma once
// A game's component types, registered under "<Game>.<Type>", the names its scenes use.
#include <string>
#include <utility>

#include "platform/engine/Fields.h"

namespace Base {

// Base::GameTypes("Foo").Add<Level>("Level").Add<Car>("Car") registers "Foo.Level", "Foo.Car".
class GameTypes {
 public:
  explicit GameTypes(std::string game) : prefix(std::move(game) + ".") {}
  // Registers T as "<Game>.<name>" in the global type registry.
  template <class T>
  GameTypes& Add(const std::string& name) {
    Platform::TypeRegistry::Global().Register<T>(prefix + name);
    return *this;
  }

 private:
  std::string prefix;
};

}  // namespace Base
