#pragma once
// Particle effects and trails: authored fields and their simulation, which runs headless; the
// window back end draws particles as camera-facing billboards and trails as ribbons.
#include <deque>
#include <string>
#include <vector>

#include "platform/engine/Fields.h"

namespace Platform {

// Emits particles from its object: a cone around the object's up axis or a sphere.
// Particles live in world space, so moving the emitter leaves them behind.
class ParticleSystem : public Component {
 public:
  enum Shape { CONE = 0, SPHERE = 1 };
  float duration = 1;         // seconds of one emission cycle
  bool looping = true;        // starts a new cycle when one ends
  bool playOnAwake = true;    // plays when enabled
  float startLifetime = 1;    // seconds a particle lives
  float startSpeed = 2;       // world units per second
  float startSize = 0.25f;    // world units across
  float endSize = 0.25f;      // size at the end of its life (linear in between)
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};  // colour at the end of its life (linear in between)
  float rateOverTime = 10;    // particles per second while playing
  int burstCount = 0;         // particles emitted at once when a cycle starts
  int maxParticles = 200;
  float gravityModifier = 0;  // times 9.81 units/s² downwards
  Shape shape = CONE;
  float angle = 25;           // cone half-angle, degrees
  float radius = 0.1f;        // emission radius, world units
  std::string texture;        // resource path of the particle image; none draws soft dots
  static void Describe(Fields<ParticleSystem>& f);

  struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0;       // seconds
    float lifetime = 1;  // seconds
  };

  void Play();
  // Stops emitting; live particles finish their lives.
  void Stop();
  void Clear() { particles.clear(); }
  // Emits n particles now (up to maxParticles).
  void Emit(int n);
  bool IsPlaying() const { return playing; }
  // Playing or still showing particles.
  bool IsAlive() const { return playing || !particles.empty(); }
  const std::vector<Particle>& Particles() const { return particles; }
  Color ColorAt(const Particle& p) const;
  float SizeAt(const Particle& p) const;

  void OnEnable() override;
  void Update(float dt) override;

 private:
  std::vector<Particle> particles;
  bool playing = false;
  float cycleTime = 0;
  float emitDebt = 0;  // fractional particles carried to the next frame
};

// Leaves a ribbon behind its moving object; the ribbon's points fade out after `time`.
class TrailRenderer : public Component {
 public:
  float time = 0.5f;              // seconds a point stays
  float startWidth = 0.2f;        // world units at the object
  float endWidth = 0;             // world units at the oldest point
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};
  float minVertexDistance = 0.1f;  // world units between recorded points
  bool emitting = true;
  std::string texture;
  static void Describe(Fields<TrailRenderer>& f);

  struct Point {
    Vector3 position;
    double birth = 0;  // scaled game time, seconds
  };
  // Recorded points, oldest first, at least minVertexDistance apart. While emitting, the
  // ribbon runs on from the newest to the object itself.
  const std::deque<Point>& Points() const { return points; }
  void Clear() { points.clear(); }
  // 0 at the object, 1 at the end of a point's life.
  float AgeFraction(const Point& p) const;
  float WidthAt(float ageFraction) const { return startWidth + (endWidth - startWidth) * ageFraction; }
  Color ColorAt(float ageFraction) const;

  void OnEnable() override;
  void LateUpdate(float dt) override;

 private:
  std::deque<Point> points;
};

}  // namespace Platform
