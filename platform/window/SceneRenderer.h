#pragma once
// Draws the 3D scene: every enabled camera in depth order, the mesh renderers it sees lit by the
// scene's directional light, transparent ones back to front, then particles and trails. Opaque
// pieces that keep still are drawn merged, a few calls for the whole scenery (StaticBatches).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/Mesh.h"
#include "platform/window/GLCommon.h"
#include "platform/window/GlowPass.h"
#include "platform/window/Shading.h"
#include "platform/window/StaticBatches.h"

namespace Platform {

class Light;
// The scene light as the shader takes it (direction, linear colour times its direct share, ambient).
Shading::Light ShadingLight(const Light& light);

class Engine;
class Camera;
class MeshRenderer;
class PaintCanvas;

class SceneRenderer {
 public:
  SceneRenderer(Engine& engine, TextureCache& textures);
  ~SceneRenderer();
  // Draws into the viewport (pixels of the default framebuffer). `gameArea` (x, y, width,
  // height, pixels; null: the viewport) is the part the cameras' views are authored for: it shows
  // exactly what it would alone, and the rest of the viewport shows more of the scene around it.
  void Draw(Engine& engine, int viewportX, int viewportY, int viewportWidth, int viewportHeight,
            const int* gameArea = nullptr);
  int DrawCalls() const { return drawCalls; }
  int StillFramesDrawn() const { return still.drawn; }
  // The physics debug view (F3): collider wireframes, contacts, triggers and wheel rays on top.
  bool showPhysics = false;

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    std::vector<float> vertices;  // 12 floats a corner as uploaded, kept for baking batches
    std::vector<uint32_t> indices;
    Vector3 lo, hi;  // bounds of the corners, in the mesh's own space
  };
  struct Vertex {
    float px, py, pz, nx, ny, nz, u, v, r, g, b, a;
  };
  // One form of the scene shader and where its uniforms are.
  struct Program {
    GLuint id = 0;
    GLint uMvp = -1, uModel = -1, uNormal = -1, uEye = -1, uCurvePower = -1, uCurve = -1, uColor = -1;
    GLint uColorLinear = -1, uLightDir = -1, uLightColor = -1, uAmbient = -1, uSpecular = -1, uTex = -1;
    GLint uMask = -1, uST = -1, uLayerColor = -1;
  };
  // LAYER: a paint canvas's layer drawn over its mesh (lit, textured, masked, blended);
  // LAYER_MIXED: an untextured mesh and its layer in one opaque pass.
  enum { LIT, LIT_TEXTURED, UNLIT, LAYER, LAYER_MIXED, PROGRAMS };
  // A paint canvas's mask on the GPU, uploaded again (the changed rows) when it changes.
  struct PaintLayerTexture {
    GLuint texture = 0;
    int side = 0;
    uint64_t version = 0;
  };
  // A group's merged vertices in world space, colours baked in.
  struct Batch {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    GLuint texture = 0;
    std::vector<Vector3> origins;  // members' positions, for ordering the batch among other draws
  };
  struct Item {
    MeshRenderer* renderer;
    Matrix4 model;
    const GpuMesh* mesh;
    float color[4];
  };
  const GpuMesh* MeshFor(Engine& engine, const std::string& name);
  void CollectPieces(Engine& engine, Vector3 eye);
  void Bake(Batch& batch, const StaticBatches::Group& group, Vector3 eye);
  // Draws one camera into the viewport; alone says it is the only camera this frame.
  void DrawCamera(Engine& engine, Camera& camera, const int viewport[4], const int gameArea[4], bool alone);
  void Clear(Camera& camera);
  // A rectangle of the still frame, in its pixels.
  struct Area {
    int x0, y0, x1, y1;
  };
  // Where this frame's batch changes show in a width x height still frame under viewProj, as
  // rectangles that do not overlap; false when that cannot be told (a piece reaching behind the
  // eye, a mesh no longer known).
  bool ChangedAreas(const Matrix4& viewProj, int width, int height, std::vector<Area>& areas) const;
  bool StillFrameUsable();
  bool EnsureStillFrame(int width, int height);
  void Use(int kind);
  void DrawDynamic(const std::vector<Vertex>& vertices, GLuint texture, GLenum mode = GL_TRIANGLES);
  void DrawPhysics(Engine& engine);
  // A shown paint canvas's layer on one renderer this frame: the canvas, its mask's and its
  // picture's textures, and whether a single draw took it already.
  struct PaintLayer {
    PaintCanvas* canvas;
    GLuint mask, picture;
    bool drawn;
  };
  // Uploads the changed masks and notes which renderers carry a layer (before any camera draws).
  void PreparePaintLayers(Engine& engine);
  // The layer's uniforms and textures (picture on unit 0, mask on unit 1) for program p.
  void BindLayer(const Program& p, const PaintLayer& layer);
  // The layers not drawn with their piece, over the meshes they cover, after the opaque pieces.
  void DrawPaintLayers();

  TextureCache& textures;
  Program programs[PROGRAMS];
  int inUse = -1;
  GLuint skyProgram = 0, skyVao = 0, skyVbo = 0;
  GLint uHorizon = -1, uZenith = -1;
  std::unordered_map<std::string, GpuMesh> meshes;
  std::unordered_set<std::string> failedMeshes;
  GLuint dynVao = 0, dynVbo = 0;
  size_t dynCapacity = 0;
  std::unordered_map<uint64_t, PaintLayerTexture> paintMasks;  // by canvas id
  std::unordered_map<const MeshRenderer*, PaintLayer> paintLayers;  // this frame's
  GLuint dotTexture = 0;  // soft round particle for systems without a texture
  int drawCalls = 0;
  std::unique_ptr<GlowPass> glow;
  // This frame's opaque and transparent pieces (the same for every camera).
  std::vector<Item> opaque, transparent;
  std::vector<StaticBatches::Piece> pieces;
  StaticBatches statics;
  std::vector<Batch> batches;  // by StaticBatches group
  uint64_t batchVersion = 0;   // counts rebuilds of any batch
  uint64_t lastBatchVersion = 0;  // before this frame's rebuilds
  // The same bookkeeping for transparent pieces: they are never merged (they are drawn sorted),
  // but when all of them and all opaque ones keep still, the still frame holds them too.
  StaticBatches blends;
  uint64_t blendVersion = 0;
  // The still frame: for a lone camera that clears the screen, its background and batches (and
  // the transparent pieces when nothing moves) as drawn, kept while nothing they depend on
  // changes (camera, light, viewport, batches). A frame then starts by copying it in, colour and
  // depth, and draws only what moves or blends. When only batches change under a still view, it
  // is drawn again just where the pieces that left or joined them are.
  struct StillFrame {
    GLuint fbo = 0, colour = 0, depth = 0;
    int width = 0, height = 0;
    bool valid = false;
    int usable = -1;  // -1 not yet known, 0 the screen cannot take it, 1 usable, 2 copied fine once
    GLenum depthFormat = 0;  // the screen's, as a depth copy needs the same
    std::vector<float> key, lastKey;  // the view it shows; the last frame's view
    int steadyFrames = 0;             // frames in a row the view has not changed
    int drawn = 0;                    // times drawn anew
    std::vector<float> blends;        // whether and which transparent pieces it holds
    uint64_t batchVersion = 0;        // of the batches it shows
  } still;
};

}  // namespace Platform
