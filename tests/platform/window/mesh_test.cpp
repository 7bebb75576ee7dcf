/*
 * Checks mesh data as plain arrays, with no window or drawing. A MeshData comes either from a
 * primitive's name or from JSON text, and the tests then look at its positions, normals, uvs,
 * colours and indices. Malformed text has to end in a ContentError whose message gives the file
 * and the place. The last test reads the real content folder, so an edited scene, prefab or mesh
 * file can fail it without a code change.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/engine/Fields.h"
#include "platform/render/Mesh.h"
#include "platform/storage/Files.h"

using namespace Platform;

namespace {
// The box starts inside out, so the first point replaces both corners. A mesh without positions
// keeps min above max and fails the comparison with a real size.
struct Extent {
  Vector3 min{1e9f, 1e9f, 1e9f}, max{-1e9f, -1e9f, -1e9f};
};
Extent Of(const MeshData& m) {
  Extent b;
  for (auto p : m.positions) {
    // The axes are independent, so a corner of the box need not be a vertex: (-1, 2, 0) and (1, 0,
    // 0) give a min of (-1, 0, 0).
    b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
    b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
  }
  return b;
}
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}
}  // namespace

// Authored content places children assuming these sizes (wheels, trees, lamps are unit cylinders).
TEST(Mesh, PrimitivesHaveTheDocumentedExtentsAndOutwardUnitNormals) {
  struct Case {
    const char* name;
    Vector3 min, max;
  } cases[] = {
      {"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"cylinder", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"plane", {-5, 0, -5}, {5, 0, 5}},
      {"quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(IsPrimitiveMesh(c.name));
    MeshData m = MakePrimitiveMesh(c.name);
    ASSERT_FALSE(m.indices.empty());
    // The size checks are ASSERTs because the loops below use one index for positions and normals;
    // a shorter array would be read past its end.
    ASSERT_EQ(m.indices.size() % 3, 0u);
    ASSERT_EQ(m.normals.size(), m.positions.size());
    ASSERT_EQ(m.uvs.size(), m.positions.size());
    for (uint32_t i : m.indices) ASSERT_LT(i, m.positions.size());
    Extent b = Of(m);
    ExpectNear(b.min, c.min);
    ExpectNear(b.max, c.max);
    for (size_t i = 0; i < m.positions.size(); ++i) {
      EXPECT_NEAR(m.normals[i].Magnitude(), 1, 1e-4f);
      // Closed shapes: a normal never points back towards the centre.
      if (std::string(c.name) != "plane" && std::string(c.name) != "quad") {
        // The shapes are centred on the origin, so a position is also the direction outwards. A
        // box corner (0.5, 0.5, 0.5) with normal (1, 0, 0) gives 0.5; the small negative limit
        // allows for rounding.
        EXPECT_GE(Vector3::Dot(m.normals[i], m.positions[i]), -1e-4f);
      }
    }
  }
  ExpectNear(MakePrimitiveMesh("plane").normals[0], {0, 1, 0});
  // The quad faces -z, towards a viewer that stands at negative z and looks along +z.
  ExpectNear(MakePrimitiveMesh("quad").normals[0], {0, 0, -1});
  EXPECT_FALSE(IsPrimitiveMesh("Meshes/Car"));
  // An unknown name yields an empty mesh and no exception, so a caller that must tell the two
  // apart asks IsPrimitiveMesh first.
  EXPECT_TRUE(MakePrimitiveMesh("torus").indices.empty());
}

TEST(Mesh, AFileWithoutNormalsIsShadedFlatAndKeepsItsUvs) {
  // Vertices 0 and 2 belong to both triangles, which face different ways. One shared normal could
  // not serve both, so the four vertices become six corners.
  MeshData m = ParseMeshFile(R"({"vertices": [[0,0,0], [0,0,1], [1,0,0], [0,1,0]],
                                 "uvs": [[0,0], [0,1], [1,0], [0.5,0.5]],
                                 "triangles": [[0,1,2], [0,2,3]]})",
                             "Meshes/Ramp.json");
  ASSERT_EQ(m.positions.size(), 6u);  // every triangle has corners of its own
  ASSERT_EQ(m.indices.size(), 6u);
  ExpectNear(m.normals[0], {0, 1, 0});   // cross(b - a, c - a) of the floor triangle
  ExpectNear(m.normals[3], {0, 0, 1});   // the wall triangle
  // Corner 5 is the last of the second triangle, [0,2,3], and so carries the uv of vertex 3.
  EXPECT_FLOAT_EQ(m.uvs[5].x, 0.5f);
}

TEST(Mesh, AFileWithNormalsKeepsItsSharedVertices) {
  MeshData m = ParseMeshFile(R"({"vertices": [[0,0,0], [1,0,0], [1,0,1], [0,0,1]],
                                 "normals": [[0,2,0], [0,1,0], [0,1,0], [0,1,0]],
                                 "triangles": [[0,1,2], [0,2,3]]})",
                             "Meshes/Pad.json");
  EXPECT_EQ(m.positions.size(), 4u);
  // The text has no uvs, yet there is one per vertex, so code that indexes uvs by vertex needs no
  // special case.
  EXPECT_EQ(m.uvs.size(), 4u);
  ExpectNear(m.normals[0], {0, 1, 0});  // normalised
}

TEST(Mesh, VertexColoursFollowTheirCornersAndDefaultToWhite) {
  // Without normals the corners are split, and colours have to be copied along. The triangle lists
  // 0, 1, 2, so corner order equals vertex order here.
  MeshData flat = ParseMeshFile(R"({"vertices": [[0,0,0], [0,0,1], [1,0,0]], "triangles": [[0,1,2]],
                                    "colors": [[1,0,0,1], [0,1,0,0.5], [0,0,1,0]]})",
                                "Meshes/Blob.json");
  ASSERT_EQ(flat.colors.size(), 3u);
  EXPECT_FLOAT_EQ(flat.colors[1].y, 1);
  EXPECT_FLOAT_EQ(flat.colors[1].w, 0.5f);
  EXPECT_FLOAT_EQ(flat.colors[2].w, 0);
  MeshData plain = ParseMeshFile(R"({"vertices": [[0,0,0], [0,0,1], [1,0,0]], "triangles": [[0,1,2]],
                                     "normals": [[0,1,0], [0,1,0], [0,1,0]]})",
                                 "Meshes/Plain.json");
  ASSERT_EQ(plain.colors.size(), 3u);
  EXPECT_FLOAT_EQ(plain.colors[0].x, 1);
  EXPECT_FLOAT_EQ(plain.colors[0].w, 1);
}

TEST(Mesh, BadFilesNameTheFileAndThePlace) {
  // The expected text is searched for within the message, so a row may hold just its beginning.
  // Places count from zero: triangles[1] is the second triangle, and three vertices allow indices
  // 0 to 2.
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"{\"vertices\": [", "Meshes/X.json: bad JSON"},
      {"[1, 2]", "Meshes/X.json: top level"},
      {R"({"vertices": [[0,0,0]], "triangles": [], "colour": 1})", "Meshes/X.json: colour: unknown field"},
      {R"({"triangles": []})", "Meshes/X.json: vertices"},
      {R"({"vertices": [[0,0,0], [1,0]], "triangles": []})", "Meshes/X.json: vertices[1]: expected 3 numbers"},
      {R"({"vertices": [[0,0,0], [1,0,"a"]], "triangles": []})", "Meshes/X.json: vertices[1]: expected a number"},
      {R"({"vertices": [[0,0,0], [1,0,0], [0,1,0]], "triangles": [[0,1,2], [0,1,3]]})",
       "Meshes/X.json: triangles[1]: vertex index 3 is out of range (3 vertices)"},
      {R"({"vertices": [[0,0,0], [1,0,0], [0,1,0]], "triangles": [[0,1]]})", "Meshes/X.json: triangles[0]"},
      {R"({"vertices": [[0,0,0], [1,0,0], [0,1,0]], "triangles": [[0,1,2]], "normals": [[0,1,0]]})",
       "Meshes/X.json: normals: expected one [x, y, z] per vertex (3)"},
      {R"({"vertices": [[0,0,0], [1,0,0], [0,1,0]], "triangles": [[0,1,2]], "uvs": [[0,0],[0,0],[0]]})",
       "Meshes/X.json: uvs[2]: expected 2 numbers"},
      {R"({"vertices": [[0,0,0], [1,0,0], [0,1,0]], "triangles": [[0,1,2]], "colors": [[1,1,1,1]]})",
       "Meshes/X.json: colors: expected one [r, g, b, a] (0..1) per vertex (3)"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      // A parse that succeeds runs on into ADD_FAILURE. An exception of another type passes the
      // handler and is reported by the test framework as a failure.
      ParseMeshFile(c.text, "Meshes/X.json");
      ADD_FAILURE() << "no error";
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
}

// Every mesh the shipped content names is a primitive or a mesh file that parses.
TEST(Mesh, EveryMeshTheContentNamesExistsAndParses) {
  namespace fs = std::filesystem;
  fs::path content = MINICARS_CONTENT_DIR;
  std::set<std::string> named;
  // A std::function, because the lambda has to call itself by name to go down through nested
  // objects and arrays of unknown depth.
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
    if (j.is_object()) {
      if (j.value("type", "") == "MeshRenderer" && j.contains("mesh")) named.insert(j["mesh"].get<std::string>());
      for (auto& [k, v] : j.items()) walk(v);
    } else if (j.is_array()) {
      for (auto& v : j) walk(v);
    }
  };
  for (const char* folder : {"Scenes", "Prefabs"})
    for (auto& e : fs::recursive_directory_iterator(content / folder))
      if (e.path().extension() == ".json") walk(nlohmann::json::parse(*ReadFile(e.path().string())));
  // Guards against a walk that found nothing, with which the loop below would pass without
  // checking a mesh.
  ASSERT_TRUE(named.count("Meshes/Cone"));
  for (const std::string& name : named) {
    SCOPED_TRACE(name);
    if (IsPrimitiveMesh(name)) continue;
    // Names are relative to the content folder and lack the extension: "Meshes/Cone" is read from
    // Meshes/Cone.json.
    std::string file = (content / (name + ".json")).string();
    auto text = ReadFile(file);
    ASSERT_TRUE(text) << "no file " << file;
    MeshData m = ParseMeshFile(*text, file);
    EXPECT_FALSE(m.indices.empty());
  }
  // The cone's faces point outwards and away from its axis.
  MeshData cone = ParseMeshFile(*ReadFile((content / "Meshes/Cone.json").string()), "Meshes/Cone.json");
  for (size_t i = 0; i < cone.positions.size(); ++i) {
    Vector3 out{cone.positions[i].x, cone.positions[i].y, cone.positions[i].z};
    // The position serves as the outward direction, which needs the origin to lie inside the cone.
    // The test is strict, so a corner at the origin would fail it.
    EXPECT_GT(Vector3::Dot(cone.normals[i], out), 0);
  }
}
