/*
 * Simulates particles and trail points as plain lists and leaves the drawing to others. A particle
 * system's Update ages and moves what is alive, removes the dead and then emits new particles. A
 * trail works in LateUpdate, after the frame's Update calls, so it records where the object ended
 * up. Colours and sizes are not stored but worked out from age on request. Emission draws from the
 * engine's shared random source and so shifts later draws elsewhere.
 */
#include "platform/engine/Effects.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"

namespace Platform {

namespace {
Color LerpColor(Color a, Color b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}
}  // namespace

void ParticleSystem::Describe(Fields<ParticleSystem>& f) {
  f("duration", &ParticleSystem::duration)("looping", &ParticleSystem::looping)(
      "playOnAwake", &ParticleSystem::playOnAwake)("startLifetime", &ParticleSystem::startLifetime)(
      "startSpeed", &ParticleSystem::startSpeed)("startSize", &ParticleSystem::startSize)(
      "endSize", &ParticleSystem::endSize)("startColor", &ParticleSystem::startColor)(
      "endColor", &ParticleSystem::endColor)("rateOverTime", &ParticleSystem::rateOverTime)(
      "burstCount", &ParticleSystem::burstCount)("maxParticles", &ParticleSystem::maxParticles)(
      "gravityModifier", &ParticleSystem::gravityModifier)("shape", &ParticleSystem::shape)(
      "angle", &ParticleSystem::angle)("radius", &ParticleSystem::radius)("texture", &ParticleSystem::texture);
}

void ParticleSystem::OnEnable() {
  // A system still playing when enabled again carries on with its cycle, without a second opening
  // burst.
  if (playOnAwake && !playing) Play();
}

// Restarts the cycle but keeps the live particles, so calling it again while playing adds another
// burst.
void ParticleSystem::Play() {
  playing = true;
  cycleTime = 0;
  emitDebt = 0;
  if (burstCount > 0) Emit(burstCount);
}

void ParticleSystem::Stop() { playing = false; }

void ParticleSystem::Emit(int n) {
  Random& random = Engine::Current().GetRandom();
  GameObject* o = GetGameObject();
  Vector3 origin = o->GetPosition();
  Quaternion rotation = o->GetRotation();
  // Particles over the limit are dropped, not saved for a later frame.
  for (int i = 0; i < n && static_cast<int>(particles.size()) < maxParticles; ++i) {
    Vector3 dir;
    Vector3 offset;
    if (shape == SPHERE) {
      // Uniform direction: z uniform in [-1, 1] and an angle around it.
      float z = random.Range(-1.0f, 1.0f), a = random.Range(0.0f, 2 * PI), r = std::sqrt(std::max(0.0f, 1 - z * z));
      // r makes the direction one unit long: z = 0.6 gives r = 0.8.
      dir = {r * std::cos(a), z, r * std::sin(a)};
      offset = dir * (radius * random.Value());
    } else {
      // Picks a point on a disc one unit up the axis. The square root spreads points evenly by
      // area, as half the radius covers a quarter of the disc. The clamp stops short of 90
      // degrees, where the tangent has no bound.
      float spread = std::tan(Clamp(angle, 0.0f, 89.0f) * DEG2RAD) * std::sqrt(random.Value());
      float a = random.Range(0.0f, 2 * PI);
      Vector3 local = Vector3{spread * std::cos(a), 1, spread * std::sin(a)}.Normalized();
      dir = rotation * local;
      float rr = radius * std::sqrt(random.Value()), b = random.Range(0.0f, 2 * PI);
      offset = rotation * Vector3{rr * std::cos(b), 0, rr * std::sin(b)};
    }
    Particle p;
    p.position = origin + offset;
    p.velocity = dir * startSpeed;
    // Keeps the age / lifetime divisions in ColorAt and SizeAt away from zero.
    p.lifetime = std::max(startLifetime, 1e-3f);
    particles.push_back(p);
  }
}

void ParticleSystem::Update(float dt) {
  Vector3 gravity{0, -9.81f * gravityModifier, 0};
  for (auto& p : particles) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  // The dead go before the emission below, which frees their places under maxParticles in the same
  // frame.
  particles.erase(std::remove_if(particles.begin(), particles.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                  particles.end());
  if (!playing) return;
  cycleTime += dt;
  emitDebt += rateOverTime * dt;
  // Only whole particles are emitted: rate 10 over 0.25 s gives a debt of 2.5, so 2 appear and 0.5
  // carries over.
  int n = static_cast<int>(emitDebt);
  emitDebt -= static_cast<float>(n);
  Emit(n);
  if (cycleTime >= duration) {
    if (looping) {
      // Keeps the overshoot so that cycles do not drift: 1.25 s into a 1 s cycle becomes 0.25. A
      // frame longer than several cycles still gives one burst.
      cycleTime = std::fmod(cycleTime, std::max(duration, 1e-3f));
      if (burstCount > 0) Emit(burstCount);
    } else {
      playing = false;
    }
  }
}

Color ParticleSystem::ColorAt(const Particle& p) const { return LerpColor(startColor, endColor, Clamp01(p.age / p.lifetime)); }

float ParticleSystem::SizeAt(const Particle& p) const { return Lerp(startSize, endSize, Clamp01(p.age / p.lifetime)); }

void TrailRenderer::Describe(Fields<TrailRenderer>& f) {
  f("time", &TrailRenderer::time)("startWidth", &TrailRenderer::startWidth)("endWidth", &TrailRenderer::endWidth)(
      "startColor", &TrailRenderer::startColor)("endColor", &TrailRenderer::endColor)(
      "minVertexDistance", &TrailRenderer::minVertexDistance)("emitting", &TrailRenderer::emitting)(
      "texture", &TrailRenderer::texture);
}

// Without this the ribbon would join the place where the object was disabled to the place where it
// comes back.
void TrailRenderer::OnEnable() { points.clear(); }

float TrailRenderer::AgeFraction(const Point& p) const {
  if (time <= 0) return 1;
  return Clamp01(static_cast<float>(Engine::Current().GetTime().time - p.birth) / time);
}

Color TrailRenderer::ColorAt(float ageFraction) const { return LerpColor(startColor, endColor, ageFraction); }

void TrailRenderer::LateUpdate(float) {
  // Points are stored in order of birth, so expired ones are found at the front. Birth is in
  // scaled time, so the trail stands still while timeScale is 0.
  double now = Engine::Current().GetTime().time;
  while (!points.empty() && now - points.front().birth >= time) points.pop_front();
  if (!emitting) return;
  Vector3 here = GetGameObject()->GetPosition();
  if (points.empty() || Vector3::Distance(points.back().position, here) >= minVertexDistance)
    points.push_back({here, now});
}

}  // namespace Platform
