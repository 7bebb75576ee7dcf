/*
 * Turns hits and world positions into brush stamps on a paint mask addressed by UV. A mesh
 * collider hit brings its UV along; other hits go through a search for the nearest triangle of the
 * object's mesh, which is loaded on demand and kept until the renderer names another mesh. Both
 * ways end in PaintUV. The canvas also tracks which renderers share its layer.
 */
#include "platform/paint/PaintCanvas.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/storage/Files.h"

namespace Platform {

namespace {
// The point of triangle abc nearest p, as barycentric weights (Ericson's region test).
Vector3 NearestOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c) {
  const Vector3 ab = b - a, ac = c - a, ap = p - a;
  const float d1 = Vector3::Dot(ab, ap), d2 = Vector3::Dot(ac, ap);
  // The dot products tell which corner, edge or face region p lies in; here it is nearest corner
  // a.
  if (d1 <= 0 && d2 <= 0) return {1, 0, 0};
  const Vector3 bp = p - b;
  const float d3 = Vector3::Dot(ab, bp), d4 = Vector3::Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return {0, 1, 0};
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) {
    // Position along the edge from a to b. If ab has length 4 and p lies above 1 of it, d1 is 4
    // and d3 is -12, so v is 4 / 16 = 0.25.
    const float v = d1 / (d1 - d3);
    return {1 - v, v, 0};
  }
  const Vector3 cp = p - c;
  const float d5 = Vector3::Dot(ab, cp), d6 = Vector3::Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return {0, 0, 1};
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) {
    const float w = d2 / (d2 - d6);
    return {1 - w, 0, w};
  }
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
    const float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
    return {0, 1 - w, w};
  }
  const float sum = va + vb + vc;
  // A triangle without area would divide by about zero, so corner a stands in. The negated test
  // also catches NaN.
  if (!(std::fabs(sum) > 1e-20f)) return {1, 0, 0};
  const float v = vb / sum, w = vc / sum;
  return {1 - v - w, v, w};
}
}  // namespace

void PaintCanvas::OnCreated() {
  // Compares with the clamped size, so a setting above the maximum does not replace a mask already
  // at that maximum.
  if (mask->Resolution() != std::clamp(resolution, 1, PaintMask::MAX_RESOLUTION))
    mask = std::make_unique<PaintMask>(resolution);
}

void PaintCanvas::ResetPaint() { mask->Reset(); }

bool PaintCanvas::PaintUV(Vector2 uv, const Brush& brush, bool erase) {
  // The hook runs before the stamp, so it sees the mask without this stroke and runs even if Stamp
  // returns false.
  OnPaintUV(uv, erase);
  return mask->Stamp(uv, brush, erase);
}

bool PaintCanvas::PaintHit(const RaycastHit& hit, const Brush& brush, bool erase) {
  // A null or non-mesh collider fails the cast and takes the search by position.
  if (dynamic_cast<MeshCollider*>(hit.collider)) return PaintUV(hit.textureCoord, brush, erase);
  return PaintNearestSurfacePoint(hit.point, brush, erase);
}

bool PaintCanvas::PaintNearestSurfacePoint(Vector3 world, const Brush& brush, bool erase) {
  Vector2 uv;
  return NearestSurfaceUV(world, uv) && PaintUV(uv, brush, erase);
}

bool PaintCanvas::NearestSurfaceUV(Vector3 world, Vector2& uv) {
  auto* r = GetGameObject()->GetComponent<MeshRenderer>();
  if (!r) return false;
  if (meshLoaded != r->mesh) {
    // Noted before loading, so a mesh that fails to load logs its error once and is not read again
    // on each stroke; the empty mesh then fails the check below.
    meshLoaded = r->mesh;
    mesh = MeshData{};
    if (IsPrimitiveMesh(r->mesh)) {
      mesh = MakePrimitiveMesh(r->mesh);
    } else {
      Engine& e = Engine::Current();
      const std::string file = e.GetResources().FilePath(r->mesh + ".json");
      try {
        auto text = ReadFile(file);
        if (!text) throw ContentError("paint canvas mesh \"" + r->mesh + "\": no file " + file);
        mesh = ParseMeshFile(*text, file);
      } catch (const ContentError& err) {
        e.GetLog().Error(err.what());
      }
    }
  }
  // Without one UV per position, the lookups by vertex index below would not match.
  if (mesh.indices.size() < 3 || mesh.uvs.size() != mesh.positions.size()) return false;
  // In the mesh's own space, so the object's scale and turn cost one transform of the point.
  const Vector3 p = GetGameObject()->InverseTransformPoint(world);
  float best = INFINITY;
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const uint32_t ia = mesh.indices[i], ib = mesh.indices[i + 1], ic = mesh.indices[i + 2];
    const Vector3 a = mesh.positions[ia], b = mesh.positions[ib], c = mesh.positions[ic];
    const Vector3 w = NearestOnTriangle(p, a, b, c);
    const Vector3 q = a * w.x + b * w.y + c * w.z;
    const Vector3 e = q - p;
    // Squared distance is enough to compare triangles and avoids a square root. On a tie the
    // earlier triangle wins.
    const float d = Vector3::Dot(e, e);
    if (d < best) {
      best = d;
      // The weights that give the nearest point also blend the corners' UVs.
      uv = mesh.uvs[ia] * w.x + mesh.uvs[ib] * w.y + mesh.uvs[ic] * w.z;
    }
  }
  return best < INFINITY;
}

void PaintCanvas::ShareLayer(MeshRenderer& renderer) {
  // Draws is also true for the canvas's own renderer, so neither it nor a duplicate enters the
  // list.
  if (!Draws(renderer)) shared.push_back(&renderer);
}

bool PaintCanvas::Draws(const MeshRenderer& renderer) const {
  if (renderer.GetGameObject() == GetGameObject()) return true;
  return std::any_of(shared.begin(), shared.end(), [&](const Handle<MeshRenderer>& h) { return h.Get() == &renderer; });
}

std::vector<MeshRenderer*> PaintCanvas::LayerRenderers() const {
  std::vector<MeshRenderer*> out;
  if (auto* own = GetGameObject()->GetComponent<MeshRenderer>()) out.push_back(own);
  // Handles that no longer give a renderer are skipped but stay in the list.
  for (const auto& h : shared)
    if (MeshRenderer* r = h.Get()) out.push_back(r);
  return out;
}

void RegisterPaintComponents() { TypeRegistry::Global().Register<PaintCanvas>("PaintCanvas"); }

}  // namespace Platform
