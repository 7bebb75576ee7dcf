#pragma once
// The rigid-body world every collider, body and ray cast of the game goes through (Bullet
// underneath; no Bullet type appears here). Bodies are addressed by id. A body is one or more
// shapes placed in the body's own frame (the frame of its scene object); its centre of mass is
// a point in that frame. Poses given and read here are always those of the body's frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Math.h"

namespace Platform {

enum class ShapeKind { BOX, SPHERE, CAPSULE, MESH };

// A triangle mesh in the body's frame (scale already applied); uvs may be empty.
struct TriangleMesh {
  std::vector<Vector3> positions;
  std::vector<uint32_t> indices;  // three per triangle
  std::vector<Vector2> uvs;       // one per position
};

struct ShapeDesc {
  ShapeKind kind = ShapeKind::BOX;
  Vector3 halfExtents{0.5f, 0.5f, 0.5f};  // box, in world units after scale
  float radius = 0.5f;                    // sphere and capsule
  float height = 2.0f;                    // capsule, end to end along its axis
  int axis = 1;                           // capsule axis: 0 x, 1 y, 2 z
  std::shared_ptr<const TriangleMesh> mesh;  // MESH (static bodies only)
};

// One shape of a body, placed in the body's frame.
struct BodyShape {
  ShapeDesc shape;
  Vector3 position;
  Quaternion rotation;
  void* userData = nullptr;  // the collider
};

enum class BodyType { STATIC, KINEMATIC, DYNAMIC };

struct BodyDesc {
  BodyType type = BodyType::STATIC;
  float mass = 1;             // kg, dynamic bodies
  Vector3 centerOfMass;       // in the body's frame
  bool trigger = false;       // reports overlaps, pushes nothing
  int layer = 0;              // 0..31
  int group = 0;              // bodies sharing a group other than 0 never touch (a body's own parts)
  float friction = 0.6f;
  float restitution = 0;      // bounciness 0..1
  float linearDamping = 0;    // drag, 1/s
  float angularDamping = 0.05f;
  bool gravity = true;
  Vector3 linearFactor{1, 1, 1};   // 0 freezes motion along a world axis
  Vector3 angularFactor{1, 1, 1};  // 0 freezes rotation about a world axis
  // Dynamic bodies: a step that would carry the body further than about half its thinnest
  // size is swept instead, so fast small bodies cannot pass through thin walls or meshes.
  bool continuous = true;
  void* userData = nullptr;        // the owner (collider or rigid body)
};

struct PhysicsHit {
  int body = -1;
  void* userData = nullptr;  // the hit shape's user data (the collider)
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  int triangle = -1;         // on meshes, the hit triangle
  Vector2 textureCoord;      // on meshes with uvs, the interpolated uv at the hit
};

struct ContactInfo {
  Vector3 point;     // world, midway between the two surfaces
  Vector3 normal;    // world, from body B towards body A
  float separation;  // negative while the shapes overlap
  float impulse;     // the solver's impulse along the normal (N s)
};

// Touching shapes of two bodies after a step.
struct ContactPair {
  int bodyA = -1, bodyB = -1;
  void* userDataA = nullptr;  // the touching shapes' user data
  void* userDataB = nullptr;
  std::vector<ContactInfo> points;
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // A body of shapes at a pose; returns its id.
  int AddBody(const BodyDesc& desc, const std::vector<BodyShape>& shapes, Vector3 position, Quaternion rotation);
  // A static collision body of one shape, its user data on both body and shape (ray casts).
  int AddBody(const ShapeDesc& shape, Vector3 position, Quaternion rotation, int layer, void* userData);
  void RemoveBody(int body);
  bool HasBody(int body) const;
  // Teleports a body (no pushing): the pose of the body's frame.
  void SetPose(int body, Vector3 position, Quaternion rotation);
  void GetPose(int body, Vector3& position, Quaternion& rotation) const;
  // A kinematic body reaches this pose at the next step, pushing dynamic bodies on the way.
  void MoveKinematic(int body, Vector3 position, Quaternion rotation);
  void SetShape(int body, const ShapeDesc& shape);
  void SetShapes(int body, const std::vector<BodyShape>& shapes);
  void SetLayer(int body, int layer);
  // Changes type, mass, centre of mass, material, damping, gravity and frozen axes; keeps velocities.
  void SetDesc(int body, const BodyDesc& desc);

  // Velocities in world units/s and radians/s (world axes).
  Vector3 GetLinearVelocity(int body) const;
  void SetLinearVelocity(int body, Vector3 v);
  Vector3 GetAngularVelocity(int body) const;
  void SetAngularVelocity(int body, Vector3 w);
  // Velocity of the body's material at a world point.
  Vector3 GetPointVelocity(int body, Vector3 worldPoint) const;
  float GetMass(int body) const;
  Vector3 GetWorldCenterOfMass(int body) const;
  // Forces (N) act over the next step; impulses (N s) at once. A world point off the centre of
  // mass adds the matching torque.
  void AddForce(int body, Vector3 force);
  void AddForceAtPoint(int body, Vector3 force, Vector3 worldPoint);
  void AddImpulse(int body, Vector3 impulse);
  void AddImpulseAtPoint(int body, Vector3 impulse, Vector3 worldPoint);
  void AddTorque(int body, Vector3 torque);
  void AddTorqueImpulse(int body, Vector3 impulse);
  // Angular velocity change an angular impulse gives (world inverse inertia applied).
  Vector3 InverseInertiaTimes(int body, Vector3 v) const;
  bool IsSleeping(int body) const;
  void WakeUp(int body);
  // Forces (N) and torques (N m) added since the last step, without gravity.
  Vector3 PendingForce(int body) const;
  Vector3 PendingTorque(int body) const;
  // The distance a body may travel in one step before it is swept (0: never swept).
  float SweepThreshold(int body) const;

  void SetGravity(Vector3 g);
  Vector3 GetGravity() const;
  // Whether shapes on layers a and b touch (both ways); all pairs touch at first.
  void SetLayersCollide(int a, int b, bool collide);
  bool LayersCollide(int a, int b) const;

  // Nearest hit of the ray within maxDistance on layers in layerMask; false when nothing is hit.
  // Bodies of group ignoreGroup (when not 0) and triggers (unless hitTriggers) are skipped.
  bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, PhysicsHit& hit, bool hitTriggers = false,
               int ignoreGroup = 0) const;
  // Every hit along the ray, nearest first.
  std::vector<PhysicsHit> RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask, bool hitTriggers = false,
                                     int ignoreGroup = 0) const;
  // First hit of a sphere or box (shape.kind) swept from `from` along the unit direction, within
  // maxDistance; hit.distance is how far the shape's centre travelled. Shapes already overlapping
  // at the start are not reported.
  bool ShapeCast(const ShapeDesc& shape, Vector3 from, Quaternion rotation, Vector3 direction, float maxDistance,
                 uint32_t layerMask, PhysicsHit& hit, bool hitTriggers = false, int ignoreGroup = 0) const;
  // Advances the simulation by dt seconds (one fixed step).
  void Step(float dt);
  // The touching shape pairs after the last step, in a stable order.
  const std::vector<ContactPair>& Contacts() const;
  int BodyCount() const;

  // Bounds of a body's shapes in world space.
  Bounds GetBounds(int body) const;
  // For debug drawing: each shape of each body as a world matrix (unit shape) and its kind.
  struct DebugShape {
    ShapeKind kind;
    Matrix4 world;  // the shape's frame in world space
    Vector3 halfExtents;
    float radius, height;
    int axis;
    bool trigger;
    BodyType type;
    const TriangleMesh* mesh;       // MESH: triangles in the shape's frame
  };
  std::vector<DebugShape> DebugShapes() const;

 private:
  PhysicsHit MakeHit(const Ray& ray, float distance, int body, int part, Vector3 normal) const;

 public:
  struct Impl;

 private:
  std::unique_ptr<Impl> impl;
};

}  // namespace Platform
