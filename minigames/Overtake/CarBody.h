#pragma once
// The cars' bodies: a small rigid-body stand-in of the game's own. The player's car is moved
// kinematically (MovePosition / MoveRotation); traffic cars are driven by velocity and forces,
// fall under gravity onto the road plane and are pushed apart when their boxes overlap. Box
// overlaps between cars (yawed boxes, tested on the ground plane and in height) raise
// OnCollisionEnter on both cars once per touch.
#include <functional>
#include <vector>

#include "platform/math/Math.h"

namespace Overtake {

using Platform::Vector3;

enum class ForceMode { FORCE, ACCELERATION, IMPULSE, VELOCITY_CHANGE };

class CarBody {
 public:
  bool isKinematic = false;
  float mass = 1;               // kilograms (only ratios matter)
  Vector3 centerOfMass;         // local; kept for the authored value
  Vector3 boxCenter;            // local centre of the box, world units
  Vector3 boxHalfSize{0.5f, 0.5f, 1};
  float groundHeight = 0;       // the road plane dynamic bodies rest on

  Vector3 GetPosition() const { return position; }
  // Pitch, yaw, roll in degrees.
  Vector3 GetEuler() const { return euler; }
  Platform::Quaternion GetRotation() const { return Platform::Quaternion::Euler(euler); }
  Vector3 GetVelocity() const { return velocity; }
  void SetVelocity(Vector3 v) { velocity = v; }
  // Radians per second about x, y, z.
  Vector3 GetAngularVelocity() const { return angularVelocity; }
  void SetAngularVelocity(Vector3 w) { angularVelocity = w; }
  void SetCenterOfMass(Vector3 c) { centerOfMass = c; }
  // Places the body at once (no motion).
  void Teleport(Vector3 p, Vector3 eulerDegrees);
  // Kinematic moves, reached at the next step; the implied velocity pushes what it meets.
  void MovePosition(Vector3 p);
  void MoveRotation(Vector3 eulerDegrees);
  void AddForce(Vector3 v, ForceMode mode);
  // Shifts a dynamic body's position directly.
  void Nudge(Vector3 d) { position += d; }

  // Advances one fixed step of dt seconds.
  void Integrate(float dt);

 private:
  friend class CarWorld;
  Vector3 position, euler, velocity, angularVelocity;
  Vector3 pendingAcceleration;
  Vector3 targetPosition, targetEuler;
  bool hasTargetPosition = false, hasTargetEuler = false;
};

// A touch between two bodies as one of them sees it.
struct Collision {
  void* other = nullptr;  // the other body's owner
  Vector3 impulse;        // the impulse that separated them, pointing from this body to the other
  Vector3 normal;         // from this body to the other
};

// The bodies of one level: steps them, finds overlaps and resolves them.
class CarWorld {
 public:
  struct Entry {
    CarBody* body;
    void* owner;
  };
  // Steps every body by dt, then resolves overlaps; `onEnter(owner, collision)` runs for each
  // side of a pair that began touching in this step.
  void Step(const std::vector<Entry>& bodies, float dt, const std::function<void(void*, const Collision&)>& onEnter);
  // Whether the two boxes overlap now; when they do, normal points from a to b.
  static bool Overlap(const CarBody& a, const CarBody& b, Vector3& normal, float& depth);

 private:
  struct Pair {
    void* a;
    void* b;
    bool operator==(const Pair&) const = default;
  };
  std::vector<Pair> touching;
};

}  // namespace Overtake
