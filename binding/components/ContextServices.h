#pragma once
// Puts the context tree on an engine: creates the root, sends its errors to the engine log and
// registers the context-root service the game core publishes level values through, and the
// application's fonts for the font binder.
#include "core/services/Services.h"

namespace Binding {

// "lvl_id", "lvl_name" and other values the core writes, as root paths.
class ContextRootService : public Services::IContextRoot {
 public:
  void SetInt(const std::string& path, int value) override;
  void SetString(const std::string& path, const std::string& value) override;
};

void InstallContextServices(Platform::Engine& engine);

}  // namespace Binding
