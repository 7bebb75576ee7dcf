#pragma once
// How a lit surface is shaded, in the same terms as the scene shader (tests compare drawn pixels
// with it). Colours are authored in sRGB; lighting adds up in linear light and the result is
// written back as sRGB. Ambient light comes more from the sky than from the ground; the
// directional light adds its diffuse share and a soft Blinn-Phong highlight.
#include <algorithm>
#include <cmath>

#include "platform/math/Math.h"

namespace Platform::Shading {

constexpr float GAMMA = 2.2f;
constexpr float SHININESS = 24;  // highlight exponent: broad and soft

inline float ToLinear(float c) { return std::pow(std::max(c, 0.0f), GAMMA); }
inline float ToSrgb(float c) { return std::pow(std::clamp(c, 0.0f, 1.0f), 1 / GAMMA); }

struct Light {
  Vector3 direction{0, -1, 0};  // where the light travels, normalised
  Vector3 colour{1, 1, 1};      // linear, times intensity and the direct share (1 - ambient)
  float ambient = 1;
};

// Ambient scale for a surface facing n: a little more from the sky above than from the ground.
inline float SkyAmbient(Vector3 n) { return 1.0f + 0.12f * n.y; }

// The sRGB colour of a surface of sRGB colour albedo with normal n (unit), toEye the unit
// direction to the camera and specular its highlight strength (0..1).
inline Vector3 Shade(Vector3 albedo, Vector3 n, Vector3 toEye, const Light& light, float specular) {
  if (Vector3::Dot(n, toEye) < 0) n = n * -1.0f;  // both sides are drawn: light the side in view
  Vector3 l = light.direction * -1.0f;
  float d = std::max(Vector3::Dot(n, l), 0.0f);
  Vector3 h = (l + toEye).Normalized();
  float s = d > 0 ? std::pow(std::max(Vector3::Dot(n, h), 0.0f), SHININESS) * specular : 0.0f;
  float a = light.ambient * SkyAmbient(n);
  auto channel = [&](float c, float lc) { return ToSrgb(ToLinear(c) * (a + d * lc) + s * lc * 0.5f); };
  return {channel(albedo.x, light.colour.x), channel(albedo.y, light.colour.y), channel(albedo.z, light.colour.z)};
}

}  // namespace Platform::Shading
