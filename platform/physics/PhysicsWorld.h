#pragma once
// The collision world every collider and ray cast of the game goes through (Bullet underneath;
// no Bullet type appears here). Bodies are addressed by id.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Math.h"

namespace Platform {

enum class ShapeKind { BOX, SPHERE, CAPSULE };

struct ShapeDesc {
  ShapeKind kind = ShapeKind::BOX;
  Vector3 halfExtents{0.5f, 0.5f, 0.5f};  // box, in world units after scale
  float radius = 0.5f;                    // sphere and capsule
  float height = 2.0f;                    // capsule, along local y
};

struct PhysicsHit {
  int body = -1;
  void* userData = nullptr;
  Vector3 point;
  Vector3 normal;
  float distance = 0;
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Adds a collision body with its shape, pose and layer (0..31); returns its id.
  int AddBody(const ShapeDesc& shape, Vector3 position, Quaternion rotation, int layer, void* userData);
  void RemoveBody(int body);
  void SetPose(int body, Vector3 position, Quaternion rotation);
  void SetShape(int body, const ShapeDesc& shape);
  void SetLayer(int body, int layer);
  // Nearest hit of the ray within maxDistance on layers in layerMask; false when nothing is hit.
  bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, PhysicsHit& hit) const;
  // Every hit along the ray, nearest first.
  std::vector<PhysicsHit> RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask) const;
  // Advances the simulation by dt seconds (one fixed step).
  void Step(float dt);
  int BodyCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl;
};

}  // namespace Platform
