#pragma once

namespace GetOut {

// Registers GetOut's level checker, solver and generator with `minicars levels`.
void RegisterLevelTools();

}  // namespace GetOut
