// The physics debug view: wireframes of shapes, contacts, wheels and sweeps.
#include <algorithm>
#include <cmath>

#include "platform/engine/Physics.h"

namespace Platform {

// Shapes come from the physics world in their own local space and go through their world matrix.
// Contacts, wheels and sweeps are already in world space, so they are drawn with the identity
// matrix. The list is built anew on each call.
std::vector<DebugLine> PhysicsScene::DebugLines() const {
  std::vector<DebugLine> out;
  auto line = [&](const Matrix4& m, Vector3 a, Vector3 b, Color c) {
    out.push_back({m.MultiplyPoint3x4(a), m.MultiplyPoint3x4(b), c});
  };
  // Draws 16 chords of 22.5 degrees each. u and v must be perpendicular unit vectors, or the
  // result is an ellipse. The last chord ends at 2 pi, which closes the loop.
  auto circle = [&](const Matrix4& m, Vector3 centre, Vector3 u, Vector3 v, float r, Color c) {
    constexpr int N = 16;
    for (int i = 0; i < N; ++i) {
      float a0 = 2 * PI * float(i) / N, a1 = 2 * PI * float(i + 1) / N;
      line(m, centre + (u * std::cos(a0) + v * std::sin(a0)) * r, centre + (u * std::cos(a1) + v * std::sin(a1)) * r, c);
    }
  };
  const Vector3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
  // Counted across all mesh shapes of the call, so several meshes share one limit.
  size_t meshLines = 0;
  for (auto& s : world.DebugShapes()) {
    Color c = s.trigger ? Color{1, 0.9f, 0.2f, 1}
              : s.type == BodyType::STATIC  ? Color{0.3f, 1, 0.3f, 1}
              : s.type == BodyType::KINEMATIC ? Color{0.4f, 0.6f, 1, 1}
                                              : Color{1, 1, 1, 1};
    switch (s.kind) {
      case ShapeKind::BOX: {
        Vector3 h = s.halfExtents;
        // The two low bits of i give the four sign pairs, and each pair places one edge along x, y
        // and z: 4 x 3 = 12 edges. For i = 1 the pair is (+1, -1).
        for (int i = 0; i < 4; ++i) {
          float sy = (i & 1) ? 1.0f : -1.0f, sz = (i & 2) ? 1.0f : -1.0f;
          line(s.world, {-h.x, sy * h.y, sz * h.z}, {h.x, sy * h.y, sz * h.z}, c);
          line(s.world, {sy * h.x, -h.y, sz * h.z}, {sy * h.x, h.y, sz * h.z}, c);
          line(s.world, {sy * h.x, sz * h.y, -h.z}, {sy * h.x, sz * h.y, h.z}, c);
        }
        break;
      }
      case ShapeKind::SPHERE:
        circle(s.world, {}, X, Y, s.radius, c);
        circle(s.world, {}, Y, Z, s.radius, c);
        circle(s.world, {}, X, Z, s.radius, c);
        break;
      case ShapeKind::CAPSULE: {
        Vector3 axis = s.axis == 0 ? X : s.axis == 2 ? Z : Y;
        // u and v span the plane across the axis: Y and Z for x, X and Z for y, X and Y for z.
        Vector3 u = s.axis == 0 ? Y : X, v = s.axis == 2 ? Y : Z;
        // Half the length of the straight part: height 2 and radius 0.5 give 0.5. A height below
        // two radii gives 0, so the capsule is drawn as a sphere.
        float half = std::max(0.0f, s.height * 0.5f - s.radius);
        for (float side : {-1.0f, 1.0f}) {
          circle(s.world, axis * (half * side), u, v, s.radius, c);
          circle(s.world, axis * (half * side), u, axis, s.radius, c);
        }
        for (Vector3 d : {u, -u, v, -v}) line(s.world, d * s.radius - axis * half, d * s.radius + axis * half, c);
        break;
      }
      case ShapeKind::MESH:
        // Three lines are counted per triangle, so drawing stops after 20000 triangles. The i + 2
        // test skips an incomplete last triangle.
        if (!s.mesh) break;
        // Terrain can be large: the first triangles are enough to see where it lies.
        for (size_t i = 0; i + 2 < s.mesh->indices.size() && meshLines < 60000; i += 3, meshLines += 3) {
          Vector3 a = s.mesh->positions[s.mesh->indices[i]], b = s.mesh->positions[s.mesh->indices[i + 1]],
                  d = s.mesh->positions[s.mesh->indices[i + 2]];
          line(s.world, a, b, c);
          line(s.world, b, d, c);
          line(s.world, d, a, c);
        }
        break;
    }
  }
  Matrix4 id = Matrix4::Identity();
  for (auto& p : LastContacts()) line(id, p.point, p.point + p.normal * 0.5f, {1, 0.2f, 0.2f, 1});
  for (WheelCollider* w : wheels) {
    if (!w->IsActiveAndEnabled()) continue;
    Vector3 end = w->rayOrigin + w->rayDir * (w->suspensionDistance + w->radius);
    line(id, w->rayOrigin, end, {0.2f, 1, 1, 1});
    Vector3 p;
    Quaternion r;
    w->GetWorldPose(p, r);
    // The circle lies in the local YZ plane because the wheel turns about its local x axis.
    circle(Matrix4::TRS(p, r, {1, 1, 1}), {}, Y, Z, w->radius, {0.2f, 1, 1, 1});
    // Suspension travel: from the top of the travel to the hub.
    line(id, w->rayOrigin, w->rayOrigin + w->rayDir * w->suspensionLength, {1, 0.3f, 1, 1});
    if (w->grounded) {
      const Color orange{1, 0.6f, 0.1f, 1};
      Vector3 c = w->hit.point;
      line(id, c, c + w->hit.normal * 0.4f, orange);
      line(id, c - w->hit.forwardDir * 0.2f, c + w->hit.forwardDir * 0.2f, orange);
      line(id, c - w->hit.sidewaysDir * 0.2f, c + w->hit.sidewaysDir * 0.2f, orange);
    }
  }
  // Swept bodies: the last step's path of the body and its sweep sphere at both ends.
  for (Rigidbody* r : bodies) {
    if (r->body < 0 || !r->swept) continue;
    const Color violet{0.6f, 0.3f, 1, 1};
    // GetPosition gives the simulated pose, not the interpolated one on show, so the line spans
    // exactly the last step.
    Vector3 to = r->GetPosition();
    float radius = world.SweepThreshold(r->body) * 0.8f;
    line(id, r->previousPosition, to, violet);
    for (Vector3 c : {r->previousPosition, to}) circle(id, c, X, Z, radius, violet);
  }
  return out;
}

}  // namespace Platform
