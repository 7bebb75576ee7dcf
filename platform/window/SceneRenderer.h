#pragma once
// Draws the 3D scene: every enabled camera in depth order, the mesh renderers it sees lit by the
// scene's directional light, transparent ones back to front, then particles and trails.
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/Mesh.h"
#include "platform/window/GLCommon.h"
#include "platform/window/GlowPass.h"
#include "platform/window/Shading.h"

namespace Platform {

class Light;
// The scene light as the shader takes it (direction, linear colour times its direct share, ambient).
Shading::Light ShadingLight(const Light& light);

class Engine;
class Camera;

class SceneRenderer {
 public:
  SceneRenderer(Engine& engine, TextureCache& textures);
  ~SceneRenderer();
  // Draws into the viewport (pixels of the default framebuffer).
  void Draw(Engine& engine, int viewportX, int viewportY, int viewportWidth, int viewportHeight);
  int DrawCalls() const { return drawCalls; }
  // The physics debug view (F3): collider wireframes, contacts, triggers and wheel rays on top.
  bool showPhysics = false;

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
  };
  struct Vertex {
    float px, py, pz, nx, ny, nz, u, v, r, g, b, a;
  };
  const GpuMesh* MeshFor(Engine& engine, const std::string& name);
  void DrawCamera(Engine& engine, Camera& camera, float aspect);
  void DrawDynamic(const std::vector<Vertex>& vertices, GLuint texture, GLenum mode = GL_TRIANGLES);
  void DrawPhysics(Engine& engine);

  TextureCache& textures;
  GLuint program = 0;
  GLint uModel = -1, uEye = -1, uCurvePower = -1, uCurve = -1;
  GLint uMvp = -1, uNormal = -1, uColor = -1, uLightDir = -1, uLightColor = -1, uAmbient = -1, uLit = -1, uTex = -1;
  GLint uSpecular = -1, uColorLinear = -1, uTextured = -1;
  GLuint skyProgram = 0, skyVao = 0, skyVbo = 0;
  GLint uHorizon = -1, uZenith = -1;
  std::unordered_map<std::string, GpuMesh> meshes;
  std::unordered_set<std::string> failedMeshes;
  GLuint dynVao = 0, dynVbo = 0;
  size_t dynCapacity = 0;
  GLuint dotTexture = 0;  // soft round particle for systems without a texture
  int drawCalls = 0;
  std::unique_ptr<GlowPass> glow;
};

}  // namespace Platform
