/*
 * Converts between layer names and layer indices by scanning a fixed table of 32 slots.
 */
#include "platform/engine/Layers.h"

namespace Platform {

namespace {
const char* const NAMES[32] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "",
                               "Car", "Ground", "Obstacle", "Trigger", "Player", "Road", "Item"};
}

int NameToLayer(const std::string& name) {
  if (name.empty()) return -1;
  // Slots past the listed names are null, and a null must not reach the string comparison.
  for (int i = 0; i < 32; ++i)
    if (NAMES[i] && name == NAMES[i]) return i;
  return -1;
}

std::string LayerToName(int layer) {
  if (layer < 0 || layer > 31 || !NAMES[layer]) return "";
  return NAMES[layer];
}

}  // namespace Platform
