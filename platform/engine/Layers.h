#pragma once
// Named scene layers (0..31) used for ray-cast masks.
#include <string>

namespace Platform {

// Index of a layer name, or -1 when there is none. Layers: Default 0, TransparentFX 1,
// Ignore Raycast 2, Water 4, UI 5, Car 8, Ground 9, Obstacle 10, Trigger 11, Player 12, Road 13,
// Item 14 (the parts of a car a jet or a brush can reach).
int NameToLayer(const std::string& name);
std::string LayerToName(int layer);
constexpr unsigned ALL_LAYERS = 0xffffffffu;

}  // namespace Platform
