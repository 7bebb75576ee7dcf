#pragma once
// Global shader values by name ("_CurveMultiplier"): game code sets them, the window's renderer
// reads the ones its shaders know; headless nothing reads them.
#include <map>
#include <string>

#include "platform/math/Math.h"

namespace Platform {

class Engine;

struct ShaderGlobals {
  std::map<std::string, float> floats;
  std::map<std::string, Vector4> vectors;
  void SetFloat(const std::string& name, float v) { floats[name] = v; }
  void SetVector(const std::string& name, Vector4 v) { vectors[name] = v; }
  float GetFloat(const std::string& name, float fallback = 0) const {
    auto it = floats.find(name);
    return it == floats.end() ? fallback : it->second;
  }
  Vector4 GetVector(const std::string& name, Vector4 fallback = {}) const {
    auto it = vectors.find(name);
    return it == vectors.end() ? fallback : it->second;
  }
};

}  // namespace Platform
