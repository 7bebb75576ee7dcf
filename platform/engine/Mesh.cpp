/*
 * Produces triangle meshes from two sources: built-in shapes computed from constants, and JSON
 * text that is checked before use. Helpers append positions, normals, uvs and indices together,
 * numbering new indices from the current position count, so one MeshData can be filled by repeated
 * calls. A bad mesh file ends in a ContentError, never in a partly filled mesh. Given normals keep
 * vertices shared; without them the triangles are split apart for flat shading.
 */
#include "platform/engine/Mesh.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/engine/Fields.h"

namespace Platform {

namespace {

// Corners run around the outline and are split along the a-c diagonal into a, b, c and a, c, d. A
// second quad starts at base 4 and adds indices 4, 5, 6, 4, 6, 7. The normal is stored as passed
// and is not checked against the corner order.
void AddQuad(MeshData& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 normal) {
  auto base = static_cast<uint32_t>(m.positions.size());
  m.positions.insert(m.positions.end(), {a, b, c, d});
  m.normals.insert(m.normals.end(), {normal, normal, normal, normal});
  m.uvs.insert(m.uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Six separate quads give 24 positions instead of 8 shared corners, because a corner needs a
// different normal on each of its three faces.
MeshData Box() {
  MeshData m;
  const float h = 0.5f;
  AddQuad(m, {h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, {1, 0, 0});
  AddQuad(m, {-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-1, 0, 0});
  AddQuad(m, {-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, {0, 1, 0});
  AddQuad(m, {-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, {0, -1, 0});
  AddQuad(m, {h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, {0, 0, 1});
  AddQuad(m, {-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1});
  return m;
}

// Each of the 24 segments adds 10 positions of its own, four for the side and three for each cap,
// so the result has 240 positions and 96 triangles. Nothing is shared, since side and cap normals
// differ at the rim and u must be both 0 and 1 at the seam.
MeshData Cylinder() {
  MeshData m;
  const int n = 24;
  const float r = 0.5f, h = 0.5f;  // h is half the height
  for (int i = 0; i < n; ++i) {
    float a0 = 2 * PI * static_cast<float>(i) / n, a1 = 2 * PI * static_cast<float>(i + 1) / n;
    Vector3 p0{r * std::cos(a0), 0, r * std::sin(a0)}, p1{r * std::cos(a1), 0, r * std::sin(a1)};
    auto base = static_cast<uint32_t>(m.positions.size());
    // Side: smooth normals pointing out.
    m.positions.insert(m.positions.end(), {p0 + Vector3{0, -h, 0}, p1 + Vector3{0, -h, 0}, p1 + Vector3{0, h, 0},
                                           p0 + Vector3{0, h, 0}});
    // p0 and p1 still have y = 0 here, so normalizing them gives directions straight out from the
    // axis.
    Vector3 n0 = p0.Normalized(), n1 = p1.Normalized();
    m.normals.insert(m.normals.end(), {n0, n1, n1, n0});
    float u0 = static_cast<float>(i) / n, u1 = static_cast<float>(i + 1) / n;
    m.uvs.insert(m.uvs.end(), {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    // Caps: a fan triangle on each end.
    for (float y : {h, -h}) {
      auto c = static_cast<uint32_t>(m.positions.size());
      Vector3 normal{0, y > 0 ? 1.0f : -1.0f, 0};
      m.positions.insert(m.positions.end(), {{0, y, 0}, p0 + Vector3{0, y, 0}, p1 + Vector3{0, y, 0}});
      m.normals.insert(m.normals.end(), {normal, normal, normal});
      m.uvs.insert(m.uvs.end(), {{0.5f, 0.5f}, {0.5f + p0.x, 0.5f + p0.z}, {0.5f + p1.x, 0.5f + p1.z}});
      m.indices.insert(m.indices.end(), {c, c + 1, c + 2});
    }
  }
  return m;
}

// Rows run from the bottom (theta 0, y -0.5) to the top. Each has 25 columns for 24 segments, as
// the first and last share a place but need u 0 and 1. That makes 13 x 25 = 325 positions.
MeshData Sphere() {
  MeshData m;
  const int rings = 12, segments = 24;
  for (int y = 0; y <= rings; ++y) {
    float v = static_cast<float>(y) / rings, theta = v * PI;
    for (int x = 0; x <= segments; ++x) {
      float u = static_cast<float>(x) / segments, phi = u * 2 * PI;
      Vector3 n{std::sin(theta) * std::cos(phi), -std::cos(theta), std::sin(theta) * std::sin(phi)};
      m.positions.push_back(n * 0.5f);
      m.normals.push_back(n);
      m.uvs.push_back({u, v});
    }
  }
  for (int y = 0; y < rings; ++y)
    for (int x = 0; x < segments; ++x) {
      // The row stride is segments + 1. For y = 1, x = 2 that gives a = 27, b = 28 and, one row
      // up, c = 52, d = 53.
      auto a = static_cast<uint32_t>(y * (segments + 1) + x), b = a + 1;
      auto c = a + static_cast<uint32_t>(segments + 1), d = c + 1;
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
  return m;
}

[[noreturn]] void Fail(const std::string& file, const std::string& where, const std::string& what) {
  throw ContentError(file + ": " + where + ": " + what);
}

// Writes N consecutive floats starting at out, so callers pass the address of a vector's first
// component and rely on the rest following it in memory.
template <size_t N>
void ReadFloats(const nlohmann::json& v, float* out, const std::string& file, const std::string& where) {
  if (!v.is_array() || v.size() != N) Fail(file, where, "expected " + std::to_string(N) + " numbers, found " + v.dump());
  for (size_t i = 0; i < N; ++i) {
    if (!v[i].is_number()) Fail(file, where, "expected a number, found " + v[i].dump());
    out[i] = v[i].get<float>();
  }
}

std::string At(const char* key, size_t i) {
  std::string s = key;
  s += '[';
  s += std::to_string(i);
  s += ']';
  return s;
}

}  // namespace

bool IsPrimitiveMesh(const std::string& name) {
  return name == "box" || name == "cylinder" || name == "sphere" || name == "plane" || name == "quad";
}

MeshData MakePrimitiveMesh(const std::string& name) {
  if (name == "box") return Box();
  if (name == "cylinder") return Cylinder();
  if (name == "sphere") return Sphere();
  MeshData m;
  if (name == "plane") AddQuad(m, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {0, 1, 0});
  if (name == "quad") AddQuad(m, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
  return m;
}

MeshData ParseMeshFile(const std::string& text, const std::string& file) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    throw ContentError(file + ": bad JSON at byte " + std::to_string(e.byte) + ": " + e.what());
  }
  if (!j.is_object()) Fail(file, "top level", "expected an object with vertices and triangles");
  // An unlisted key is an error, so a misspelled optional field such as "normal" is reported
  // instead of quietly giving flat shading.
  for (auto& [key, value] : j.items())
    if (key != "vertices" && key != "triangles" && key != "normals" && key != "uvs" && key != "colors")
      Fail(file, key, "unknown field");
  if (!j.contains("vertices") || !j["vertices"].is_array()) Fail(file, "vertices", "expected a list of [x, y, z]");
  if (!j.contains("triangles") || !j["triangles"].is_array()) Fail(file, "triangles", "expected a list of [a, b, c]");
  const auto& jv = j["vertices"];
  std::vector<Vector3> vertices(jv.size());
  for (size_t i = 0; i < jv.size(); ++i) ReadFloats<3>(jv[i], &vertices[i].x, file, At("vertices", i));
  std::vector<uint32_t> triangles;
  const auto& jt = j["triangles"];
  for (size_t i = 0; i < jt.size(); ++i) {
    if (!jt[i].is_array() || jt[i].size() != 3) Fail(file, At("triangles", i), "expected three vertex indices");
    for (size_t k = 0; k < 3; ++k) {
      const auto& e = jt[i][k];
      // The integer test comes first because 1.5 converted to an integer would pass as 1. With 4
      // vertices, 3 is accepted and 4 or -1 is rejected; the unchecked indexing further down
      // depends on this.
      if (!e.is_number_integer() || e.get<int64_t>() < 0 || e.get<int64_t>() >= static_cast<int64_t>(vertices.size()))
        Fail(file, At("triangles", i), "vertex index " + e.dump() + " is out of range (" + std::to_string(vertices.size()) + " vertices)");
      triangles.push_back(e.get<uint32_t>());
    }
  }
  std::vector<Vector3> normals;
  std::vector<Vector2> uvs;
  if (j.contains("normals")) {
    const auto& jn = j["normals"];
    if (!jn.is_array() || jn.size() != vertices.size())
      Fail(file, "normals", "expected one [x, y, z] per vertex (" + std::to_string(vertices.size()) + ")");
    normals.resize(jn.size());
    for (size_t i = 0; i < jn.size(); ++i) ReadFloats<3>(jn[i], &normals[i].x, file, At("normals", i));
    for (auto& n : normals) n = n.Normalized();
  }
  if (j.contains("uvs")) {
    const auto& ju = j["uvs"];
    if (!ju.is_array() || ju.size() != vertices.size())
      Fail(file, "uvs", "expected one [u, v] per vertex (" + std::to_string(vertices.size()) + ")");
    uvs.resize(ju.size());
    for (size_t i = 0; i < ju.size(); ++i) ReadFloats<2>(ju[i], &uvs[i].x, file, At("uvs", i));
  }
  std::vector<Vector4> colors;
  if (j.contains("colors")) {
    const auto& jc = j["colors"];
    if (!jc.is_array() || jc.size() != vertices.size())
      Fail(file, "colors", "expected one [r, g, b, a] (0..1) per vertex (" + std::to_string(vertices.size()) + ")");
    colors.resize(jc.size());
    for (size_t i = 0; i < jc.size(); ++i) ReadFloats<4>(jc[i], &colors[i].x, file, At("colors", i));
  }
  const Vector4 white{1, 1, 1, 1};
  MeshData m;
  if (!normals.empty()) {
    // vertices must not be used after this move, so the sizes below come from m.positions.
    m.positions = std::move(vertices);
    m.normals = std::move(normals);
    m.uvs = uvs.empty() ? std::vector<Vector2>(m.positions.size()) : std::move(uvs);
    m.colors = colors.empty() ? std::vector<Vector4>(m.positions.size(), white) : std::move(colors);
    m.indices = std::move(triangles);
    return m;
  }
  // Flat shading: every triangle gets corners of its own.
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    Vector3 a = vertices[triangles[t]], b = vertices[triangles[t + 1]], c = vertices[triangles[t + 2]];
    // With a = (0, 0, 0), b = (0, 0, 1) and c = (1, 0, 0) the cross product is (0, 1, 0), a face
    // pointing up.
    Vector3 n = Vector3::Cross(b - a, c - a).Normalized();
    for (size_t k = 0; k < 3; ++k) {
      // The index is taken before the push, so corners are numbered 0, 1, 2 and so on; a square of
      // 4 vertices and 2 triangles becomes 6 positions.
      m.indices.push_back(static_cast<uint32_t>(m.positions.size()));
      m.positions.push_back(vertices[triangles[t + k]]);
      m.normals.push_back(n);
      m.uvs.push_back(uvs.empty() ? Vector2{} : uvs[triangles[t + k]]);
      m.colors.push_back(colors.empty() ? white : colors[triangles[t + k]]);
    }
  }
  return m;
}

}  // namespace Platform
