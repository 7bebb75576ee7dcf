#pragma once

namespace RoadFill {

// Registers RoadFill's level checker, solver and generator with `minicars levels`.
void RegisterLevelTools();

}  // namespace RoadFill
