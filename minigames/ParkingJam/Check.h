#pragma once

namespace ParkingJam {

// Registers ParkingJam's level checker, solver and generator with `minicars levels`.
void RegisterLevelTools();

}  // namespace ParkingJam
