#pragma once

namespace Amaze {

// Registers Amaze's level checker, solver and generator with `minicars levels`.
void RegisterLevelTools();

}  // namespace Amaze
