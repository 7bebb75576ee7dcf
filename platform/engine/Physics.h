#pragma once
// Physics components: colliders (box, sphere, capsule, static triangle mesh), rigid bodies,
// wheel colliders, contacts and triggers, and the scene queries (ray casts, layer matrix).
//
// A Rigidbody moves its object and the colliders on it and on its children (those without a
// body of their own); colliders with no body above them are static (moving their object
// teleports them). Contacts and trigger overlaps are delivered after each fixed step to every
// component of both objects (the collider's object, and the body's object when that differs).
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Fields.h"
#include "platform/physics/PhysicsWorld.h"

namespace Platform {

class Rigidbody;
class Engine;

enum class ForceMode {
  FORCE,            // N, over the next step, scaled by mass
  ACCELERATION,     // units/s², over the next step, whatever the mass
  IMPULSE,          // N s, at once
  VELOCITY_CHANGE,  // units/s, at once, whatever the mass
};

// Surface of a collider: friction 0..1 (and more) and bounciness 0..1.
struct PhysicMaterial {
  float friction = 0.6f;
  float bounciness = 0;
  static void Describe(Fields<PhysicMaterial>& f);
};

struct ContactPoint {
  Vector3 point;     // world
  Vector3 normal;    // world, pointing away from the other collider (towards this object)
  float separation;  // negative while the shapes overlap
};

// A contact seen from one of its two objects: the other side and what the contact did.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // the other body (null for a static collider)
  GameObject* gameObject = nullptr;  // the other collider's object
  std::vector<ContactPoint> contacts;
  Vector3 impulse;           // total contact impulse this step on the other body (N s), away from this one
  Vector3 relativeVelocity;  // this object's velocity minus the other's at the contact (units/s)
  Collider* thisCollider = nullptr;  // this object's collider in the contact
};

struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the body carrying the collider, if any
  int triangleIndex = -1;          // mesh colliders
  Vector2 textureCoord;            // mesh colliders with uvs: interpolated at the hit
  GameObject* GetGameObject() const;
};

// Base of colliders: a shape in the physics world while enabled.
class Collider : public Component {
 public:
  Vector3 center;
  bool isTrigger = false;
  PhysicMaterial material;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // Moves the body to the object's current pose (the engine calls this before ray casts).
  void SyncPose();
  // The physics body id of this collider (its own, or its rigid body's); -1 while disabled.
  int Body() const;
  // The rigid body moving this collider, or null when it is static.
  Rigidbody* GetAttachedRigidbody() const { return attached; }
  // World axis-aligned bounds of the collider's shape.
  Bounds GetBounds() const;
  // The shape at the object's lossy scale, in world units.
  virtual ShapeDesc Shape() const = 0;

 protected:
  friend class PhysicsScene;
  friend class Rigidbody;
  int body = -1;  // own body (static colliders and triggers); -1 when on a rigid body or disabled
  Rigidbody* attached = nullptr;
  bool registered = false;
  uint64_t serial = 0;  // registration number in this engine: orders contact pairs the same in every run
  Vector3 lastScale{-1, -1, -1};
  Vector3 lastPosition;
  Quaternion lastRotation;
  int lastLayer = -1;
  bool builtTrigger = false;  // what the body was built with, to notice changes
  PhysicMaterial builtMaterial;
};

class BoxCollider : public Collider {
 public:
  Vector3 size{1, 1, 1};
  ShapeDesc Shape() const override;
  static void Describe(Fields<BoxCollider>& f);
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  ShapeDesc Shape() const override;
  static void Describe(Fields<SphereCollider>& f);
};

// A capsule: a cylinder of radius with half spheres on its ends, height end to end.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2;
  int direction = 1;  // axis: 0 x, 1 y, 2 z
  ShapeDesc Shape() const override;
  static void Describe(Fields<CapsuleCollider>& f);
};

// Static triangles (terrain, ramps) from a mesh: a primitive name or a "Meshes/Name" file.
class MeshCollider : public Collider {
 public:
  std::string mesh;
  // Sets the triangles in code (object space, before scale); replaces the named mesh.
  void SetMesh(const std::vector<Vector3>& positions, const std::vector<uint32_t>& indices,
               const std::vector<Vector2>& uvs = {});
  ShapeDesc Shape() const override;
  static void Describe(Fields<MeshCollider>& f);

 private:
  void Load() const;
  mutable std::shared_ptr<TriangleMesh> source;  // object space
  mutable std::string loaded;
  mutable std::shared_ptr<const TriangleMesh> scaled;
  mutable Vector3 scaledFor{0, 0, 0};
};

// A simulated body moving its object. Poses are written back to the object after each step;
// with interpolate, the object shows the pose blended between the last two steps instead.
class Rigidbody : public Component {
 public:
  float mass = 1;          // kg
  float drag = 0;          // linear damping, 1/s: v' = -drag v
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;  // moved only by MovePosition / MoveRotation (and transforms)
  bool interpolate = false;  // the object shows a pose blended between steps
  // A step that would carry the body further than half its thinnest collider is swept, so it
  // cannot pass through thin walls or meshes; slower steps cost nothing extra.
  bool continuousCollision = true;
  Vector3 centerOfMass;      // local, in the object's frame (scaled)
  bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
  bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
  static void Describe(Fields<Rigidbody>& f);

  Vector3 GetVelocity() const;  // world units/s
  // Before the body's first step (a body just made) the velocity is kept and given to it then.
  void SetVelocity(Vector3 v);
  Vector3 GetAngularVelocity() const;  // radians/s, world axes
  void SetAngularVelocity(Vector3 w);
  Vector3 GetPointVelocity(Vector3 worldPoint) const;
  // The body's pose at the last step (the object may show an interpolated one).
  Vector3 GetPosition() const;
  Quaternion GetRotation() const;
  // Teleports the body (and its object) at once, no pushing.
  void SetPosition(Vector3 p);
  void SetRotation(Quaternion r);
  void AddForce(Vector3 force, ForceMode mode = ForceMode::FORCE);
  void AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::FORCE);
  void AddRelativeForce(Vector3 localForce, ForceMode mode = ForceMode::FORCE);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::FORCE);  // world axes
  // Kinematic moves: the body reaches the pose at the next physics step, pushing dynamic bodies.
  void MovePosition(Vector3 p);
  void MoveRotation(Quaternion r);
  void SetCenterOfMass(Vector3 local);
  Vector3 GetWorldCenterOfMass() const;
  void SetKinematic(bool kinematic);
  void SetMass(float kg);
  void SetDrag(float perSecond);
  void SetAngularDrag(float perSecond);
  void SetUseGravity(bool on);
  // Applies changed authored fields (mass, drag, gravity, frozen axes, kinematic) to the body.
  void ApplySettings();
  bool IsSleeping() const;
  void WakeUp();
  int Body() const { return body; }
  // The collision group of the body's parts and the triggers riding on it (they never touch).
  int Group() const { return int(GetId().index) + 1; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsScene;
  friend class Collider;
  BodyDesc Desc() const;
  std::vector<BodyShape> CollectShapes(std::vector<Collider*>& colliders) const;
  int body = -1;
  bool shapesDirty = true;
  bool hasMove = false;
  bool hasStartVelocity = false;  // a velocity set before the body existed
  Vector3 startVelocity;
  bool moveRot = false, movePos = false;
  Vector3 targetPosition;
  Quaternion targetRotation;
  Vector3 writtenPosition;   // the pose last written to the object (to notice teleports)
  Quaternion writtenRotation;
  Vector3 steppedPosition;   // the pose the object shows without interpolation
  Quaternion steppedRotation;
  Vector3 previousPosition;  // the pose before the last step (interpolation)
  Quaternion previousRotation;
  bool swept = false;  // the last step was fast enough to be swept (debug view)
  int builtLayer = -1;  // the layer its body was given
  std::vector<Collider*> colliders;
};

// The ground contact of a wheel.
struct WheelHit {
  Vector3 point;
  Vector3 normal;
  Vector3 forwardDir, sidewaysDir;  // the tyre's directions on the ground
  float force = 0;                   // suspension force (N)
  float forwardSlip = 0;             // longitudinal slip: 0 rolling, towards ±1 spinning or locked
  float sidewaysSlip = 0;            // sideways sliding speed over the rolling speed
  Collider* collider = nullptr;
};

// A wheel on a child of a rigid body: a suspension ray down the body's up axis from the wheel's
// position (plus center), with a spring and damper, and tyre forces from motor and brake torque,
// steering and friction. The wheel's object itself does not move; use GetWorldPose for its mesh.
class WheelCollider : public Component {
 public:
  Vector3 center;
  float radius = 0.35f;
  float mass = 20;                   // kg, for spin-up
  float suspensionDistance = 0.3f;   // longest travel, world units; a bump stop ends it
  float spring = 35000;              // N per unit of compression
  float damper = 4500;               // N per unit/s of compression speed
  float motorTorque = 0;             // N m, positive drives forward
  float brakeTorque = 0;             // N m, always against the rolling
  float steerAngle = 0;              // degrees about the body's up axis, positive to the right
  float forwardFriction = 1;         // grip coefficient along the tyre
  float sidewaysFriction = 1;        // grip coefficient across the tyre
  static void Describe(Fields<WheelCollider>& f);

  bool IsGrounded() const { return grounded; }
  // The ground contact of the last step; false when the wheel is in the air.
  bool GetGroundHit(WheelHit& hit) const;
  // Where the wheel's mesh goes: the suspension travel applied and the spin and steering rotated in.
  void GetWorldPose(Vector3& position, Quaternion& rotation) const;
  float Rpm() const { return spinSpeed * 60 / (2 * PI); }
  // Suspension length of the last step (0 fully compressed .. suspensionDistance hanging).
  float SuspensionLength() const { return suspensionLength; }
  Rigidbody* GetAttachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsScene;
  Rigidbody* attached = nullptr;  // resolved by the scene when bodies or wheels change
  bool grounded = false;
  WheelHit hit;
  float suspensionLength = 0;
  float spinSpeed = 0;  // radians/s
  float spinAngle = 0;  // degrees
  Vector3 rayOrigin, rayDir;
};

// Scene queries. The layer mask has a bit per layer (Layers.h); triggers are not hit unless asked.
// A body given as `ignore` (its colliders and the triggers riding on it) is passed through.
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e30f, uint32_t layerMask = 0xffffffffu,
             bool hitTriggers = false, const Rigidbody* ignore = nullptr);
std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = 1e30f, uint32_t layerMask = 0xffffffffu,
                                   bool hitTriggers = false, const Rigidbody* ignore = nullptr);
// A sphere of radius swept from ray.origin along ray.direction: the first collider it meets
// (hit.distance is how far the centre went). Colliders it overlaps at the start are not hit.
bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = 1e30f,
                uint32_t layerMask = 0xffffffffu, bool hitTriggers = false, const Rigidbody* ignore = nullptr);
// A box of half extents and orientation swept from center along direction, as SphereCast.
bool BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, RaycastHit& hit,
             Quaternion orientation = Quaternion::Identity(), float maxDistance = 1e30f,
             uint32_t layerMask = 0xffffffffu, bool hitTriggers = false, const Rigidbody* ignore = nullptr);
// The layer collision matrix: whether objects on two layers touch (all pairs do at first).
void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool GetIgnoreLayerCollision(int layerA, int layerB);
void SetGravity(Vector3 g);  // units/s², default (0, -9.81, 0)
Vector3 GetGravity();

// A line of the physics debug view, in world space.
struct DebugLine {
  Vector3 a, b;
  Color color;
};

// The engine's bookkeeping of colliders, bodies, wheels and contacts (used by Engine).
class PhysicsScene {
 public:
  explicit PhysicsScene(PhysicsWorld& world);
  ~PhysicsScene();
  void Register(Collider* c);
  void Unregister(Collider* c);
  void Register(Rigidbody* r);
  void Unregister(Rigidbody* r);
  void Register(WheelCollider* w);
  void Unregister(WheelCollider* w);
  // Brings bodies in line with the objects (teleports, new colliders, kinematic moves).
  void Sync();
  // Before a frame's fixed steps: objects shown at an interpolated pose go back to their
  // body's pose, so fixed updates and the step read and write the simulated pose.
  void RestorePoses();
  // One fixed step: wheels, the world step, poses written back, contacts and triggers delivered.
  void FixedStep(float dt);
  // Gives enter, stay and exit hooks for a step's touching pairs (FixedStep passes the world's).
  void DeliverContacts(const std::vector<ContactPair>& contacts);
  // Writes interpolated poses of interpolating bodies (alpha 0 = the previous step, 1 = the last).
  void Interpolate(float alpha);
  const std::vector<WheelCollider*>& Wheels() const { return wheels; }
  // The contact points of the last step, for debug drawing.
  std::vector<ContactInfo> LastContacts() const;
  // Wireframes of colliders (static green, dynamic white, kinematic blue, triggers yellow),
  // contact normals (red), wheel rays and circles (cyan), wheel contacts (orange), suspension
  // travel (magenta) and the sweeps of swept bodies (violet) for the debug view.
  std::vector<DebugLine> DebugLines() const;
  // A hash of every body's pose and velocity (determinism checks).
  uint64_t StateHash() const;
  bool structureDirty = true;

 private:
  struct Pair;
  void Restructure();
  void GroupWheels();
  void SimulateWheels(Rigidbody* r, const std::vector<WheelCollider*>& group, float dt);
  BodyDesc OwnDesc(Collider* c) const;
  void DropPairsOf(Collider* c);
  PhysicsWorld& world;
  std::vector<Collider*> colliders;
  std::vector<Rigidbody*> bodies;
  std::vector<WheelCollider*> wheels;
  // Wheels by the body they push, in registration order (rebuilt when bodies or wheels change).
  std::vector<std::pair<Rigidbody*, std::vector<WheelCollider*>>> wheelGroups;
  bool wheelsDirty = true;
  struct Pairs;
  std::unique_ptr<Pairs> pairs;
  uint64_t nextSerial = 1;
};

}  // namespace Platform
