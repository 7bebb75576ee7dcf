#pragma once

namespace RoadBuild {

// Registers RoadBuild's level checker, solver and generator with `minicars levels`.
void RegisterLevelTools();

}  // namespace RoadBuild
