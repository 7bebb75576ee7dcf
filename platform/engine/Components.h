#pragma once
// Built-in components of the engine layer: cameras, colliders and the pointer ray casters,
// and the look of objects (mesh renderers, lights) that the window back end draws.
#include <string>

#include "platform/engine/Fields.h"
#include "platform/engine/Input.h"
#include "platform/engine/Physics.h"

namespace Platform {

class Camera : public Component {
 public:
  enum ClearFlags { SKYBOX = 0, SOLID_COLOR = 1, DEPTH = 2, NOTHING = 3 };
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view height in world units
  float depth = 0;             // priority: higher draws later and wins Main()
  ClearFlags clearFlags = SOLID_COLOR;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
  static void Describe(Fields<Camera>& f);

  Matrix4 ViewMatrix() const;
  Matrix4 ProjectionMatrix(float aspect) const;
  // World point to screen pixels (origin bottom-left); z is the distance in front of the camera.
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // The ray from the camera through a screen point in pixels.
  Ray ScreenPointToRay(Vector2 screen) const;
  // The enabled camera tagged "MainCamera" with the highest depth, else any enabled camera.
  static Camera* Main();

 private:
  // The matrices of the last pose, settings and screen size asked about: the HUD projects many
  // points a frame through a camera that moves at most once, so one build serves them all.
  struct Matrices {
    bool valid = false;
    bool orthographic = false;
    Vector3 position;
    Quaternion rotation;
    float fieldOfView = 0, nearClipPlane = 0, farClipPlane = 0, orthographicSize = 0;
    Vector2 screen;
    Matrix4 view, projection;
    bool hasInverse = false;
    Matrix4 inverseViewProjection;
  };
  mutable Matrices cached;
  // The cache, rebuilt when anything it depends on changed since it was built.
  const Matrices& CurrentMatrices(Vector2 screen) const;
};

// On a camera: finds colliders under the pointer, so objects with pointer hooks receive touches.
class PhysicsRaycaster : public Component, public Raycaster {
 public:
  int eventMask = -1;  // layer bits
  int Priority() const override { return 50; }
  void Raycast(const PointerEventData& e, std::vector<RaycastResult>& out) override;
  void OnEnable() override;
  void OnDisable() override;
  static void Describe(Fields<PhysicsRaycaster>& f);
};

// A full-screen surface behind everything else: takes every touch nothing else took.
class TouchSurface : public Component, public Raycaster {
 public:
  int Priority() const override { return 0; }
  void Raycast(const PointerEventData& e, std::vector<RaycastResult>& out) override;
  void OnEnable() override;
  void OnDisable() override;
};

// The look of an object: a primitive ("box", "cylinder", "sphere", "plane", "quad") or a mesh
// file path, with a material colour, optional texture and transparency.
class MeshRenderer : public Component {
 public:
  std::string mesh = "box";
  Color color{1, 1, 1, 1};
  std::string texture;
  // The texture's tiling (x, y) and offset (z, w) on the mesh's uvs ("_MainTex_ST").
  Vector4 textureScaleOffset{1, 1, 0, 0};
  bool transparent = false;
  bool castShadows = true;
  float specular = 0.2f;  // strength of the light's highlight, 0 (matt) .. 1 (glossy paint, glass)
  static void Describe(Fields<MeshRenderer>& f);
};

// The scene's directional light.
class Light : public Component {
 public:
  Color color{1, 1, 1, 1};
  float intensity = 1;
  float ambient = 0.35f;
  static void Describe(Fields<Light>& f);
};

// Registers the built-in component types by name (idempotent).
void RegisterEngineComponents();

}  // namespace Platform
