#pragma once
// Triangle meshes the renderer draws and mesh colliders collide with: the built-in primitives and authored mesh files.
//
// Primitives (object space, y up, sizes as authored scenes expect):
//   "box"      unit cube centred on the origin
//   "cylinder" radius 0.5, height 1 along y, centred (a unit cylinder, like the unit cube)
//   "sphere"   radius 0.5
//   "plane"    10 x 10 in the xz plane, facing +y
//   "quad"     1 x 1 in the xy plane, facing -z (towards a camera looking along +z)
//
// Mesh files: a resource path "Meshes/Name" is the file content/Meshes/Name.json:
//   {"vertices": [[x, y, z], ...], "triangles": [[a, b, c], ...],
//    "normals": [[x, y, z], ...] (optional), "uvs": [[u, v], ...] (optional),
//    "colors": [[r, g, b, a], ...] (optional, 0..1: multiplies the renderer's colour; white)}
// Both sides of every triangle are drawn. Without normals each face is shaded flat: its corners
// get the face normal cross(b - a, c - a), so list the corners in the order that makes it point out.
#include <string>
#include <vector>

#include "platform/math/Math.h"

namespace Platform {

struct MeshData {
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;  // one per position
  std::vector<Vector2> uvs;      // one per position
  std::vector<Vector4> colors;   // one per position (white unless the file gives them)
  std::vector<uint32_t> indices;  // three per triangle
};

// Whether the name is one of the built-in primitives.
bool IsPrimitiveMesh(const std::string& name);
// A built-in primitive; empty when the name is not one.
MeshData MakePrimitiveMesh(const std::string& name);
// Parses a mesh file; throws ContentError naming the file and the place.
MeshData ParseMeshFile(const std::string& text, const std::string& file);

}  // namespace Platform
