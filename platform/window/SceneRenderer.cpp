/*
 * Draws the engine's cameras with OpenGL. Draw chooses the cameras, sorts mesh renderers into
 * opaque and transparent items, bakes grouped opaque ones into shared world-space buffers and
 * uploads paint masks; DrawCamera then draws each view, and the glow comes last. A lone camera
 * whose view holds still is copied from an offscreen still frame, with loose pieces and effects
 * drawn over it. The items are rebuilt in each Draw and point at renderers and meshes, so they
 * must not be kept beyond it. A current GL context is needed from constructor to destructor.
 */
#include "platform/window/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/engine/Effects.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ShaderGlobals.h"
#include "platform/paint/PaintCanvas.h"
#include "platform/storage/Files.h"

namespace Platform {

namespace {

// The corners of every scene buffer, as the shaders read them: position, normal, uv and a
// colour (per-vertex colours, trim parts and soft shadow rims, multiply the renderer's), 12 floats.
void SetCornerLayout() {
  const GLsizei stride = 12 * sizeof(float);
  const int sizes[4] = {3, 3, 2, 4}, offsets[4] = {0, 3, 6, 8};
  for (GLuint a = 0; a < 4; ++a) {
    glEnableVertexAttribArray(a);
    // This call records the buffer bound to GL_ARRAY_BUFFER in the bound vertex array, so callers
    // bind both first. The byte offsets come to 0, 12, 24 and 32 within a corner of 48 bytes.
    glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsets[a] * sizeof(float)));
  }
}

// The scene shader comes in three forms, chosen per draw: lit surfaces with and without a
// texture, and unlit effects. Leaving out what a draw does not use (a texture fetch of the white
// stand-in, the other branch) keeps a software renderer's per-pixel work down; the results are
// the same as one shader with uniform switches.
const char* SCENE_VERTEX = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uMvp;
uniform mat4 uModel;
uniform mat3 uNormal;
uniform vec3 uEye;
uniform float uCurvePower;
uniform vec2 uCurve;
uniform vec4 uST;  // the texture's tiling and offset on the mesh's uvs
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
out vec2 vMeshUv;
out vec4 vColor;
void main() {
  // The world bend of the rhythm levels: points ahead of the eye move sideways and up by their
  // distance raised to uCurvePower times uCurve (0 leaves every point where it is). Light is
  // worked out on the unbent surface.
  vec4 world = uModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  float a = pow(max(world.z - uEye.z, 0.0), uCurvePower);
  world.xy += a * uCurve;
  gl_Position = uMvp * world;
  vNormal = uNormal * aNormal;
  vUv = aUv * uST.xy + uST.zw;
  vMeshUv = aUv;
#if LIT
  // Lit surfaces work in linear light: the vertex colour is linearised here, once per corner.
  vColor = vec4(pow(aColor.rgb, vec3(2.2)), aColor.a);
#else
  vColor = aColor;
#endif
}
)";

// Shading.h says the same in C++ (the window tests check drawn pixels against it).
const char* SCENE_FRAGMENT = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
in vec2 vMeshUv;
in vec4 vColor;
uniform vec4 uColor;      // sRGB (unlit effects)
uniform vec4 uColorLinear;  // the same colour in linear light (lit surfaces)
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform float uAmbient;
uniform float uSpecular;
uniform vec3 uEye;
uniform sampler2D uTex;
#if LAYER
uniform sampler2D uMask;  // a paint canvas's mask: the layer shows where it is unpainted
uniform vec4 uLayerColor;  // linear
#endif
out vec4 fragColor;
const float GAMMA = 2.2;
void main() {
#if !LIT
  fragColor = uColor * vColor * texture(uTex, vUv);
#else
  vec4 c = uColorLinear * vColor;
#if TEXTURED
  vec4 t = texture(uTex, vUv);
  t.rgb = pow(t.rgb, vec3(GAMMA));
  c *= t;
#endif
#if LAYER == 1
  c.a *= 1.0 - texture(uMask, vMeshUv).r;
#elif LAYER == 2
  // The surface and its layer in one pass: the layer's picture over the surface's colour.
  vec4 layer = texture(uTex, vUv);
  layer = uLayerColor * vec4(pow(layer.rgb, vec3(GAMMA)), layer.a);
  c.rgb = mix(c.rgb, layer.rgb, layer.a * (1.0 - texture(uMask, vMeshUv).r));
#endif
  vec3 n = normalize(vNormal);
  vec3 v = normalize(uEye - vWorld);
  if (dot(n, v) < 0.0) n = -n;
  vec3 l = -uLightDir;
  float d = max(dot(n, l), 0.0);
  vec3 h = normalize(l + v);
  // The highlight: cos^24 by squaring (cheaper than pow on a software renderer).
  float k = max(dot(n, h), 0.0);
  float k2 = k * k, k4 = k2 * k2, k8 = k4 * k4;
  float s = d > 0.0 ? k8 * k8 * k8 * uSpecular : 0.0;
  float a = uAmbient * (1.0 + 0.12 * n.y);
  vec3 lin = c.rgb * (vec3(a) + d * uLightColor) + s * uLightColor * 0.5;
  fragColor = vec4(pow(clamp(lin, 0.0, 1.0), vec3(1.0 / GAMMA)), c.a);
#endif
}
)";

// The sky behind a camera that clears to its skybox: a vertical gradient in screen space.
const char* SKY_VERTEX = R"(#version 330 core
layout(location = 0) in vec2 aPos;
out float vHeight;
void main() {
  gl_Position = vec4(aPos, 1.0, 1.0);
  vHeight = aPos.y * 0.5 + 0.5;
}
)";
// smoothstep flattens the gradient at both ends: a quarter of the way up, t is 0.0625 * 2.5, about
// 0.16.
const char* SKY_FRAGMENT = R"(#version 330 core
in float vHeight;
uniform vec3 uHorizon;
uniform vec3 uZenith;
out vec4 fragColor;
void main() {
  float t = smoothstep(0.0, 1.0, vHeight);
  fragColor = vec4(mix(uHorizon, uZenith, t), 1.0);
}
)";

// The normal matrix: inverse transpose of the model matrix's upper 3x3 (column-major).
void NormalMatrix(const Matrix4& model, float out[9]) {
  // Writing row c of the inverse as column c does the transposing. A piece stretched by 2 along x
  // gets 0.5 there, which keeps normals perpendicular to the stretched surface; the fragment
  // shader restores their length.
  Matrix4 inv = model.Inverse();
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c * 3 + r] = inv.At(c, r);
}

}  // namespace

// Shares the light between direct and ambient: with intensity 1 and ambient 0.3 the linear colour
// is scaled by 0.7. The ambient share is passed on as it is, without intensity or tint. The
// direction points away from the light, and the shader negates it.
Shading::Light ShadingLight(const Light& light) {
  Shading::Light l;
  l.direction = light.GetGameObject()->Forward().Normalized();
  float k = light.intensity * (1 - light.ambient);
  l.colour = {Shading::ToLinear(light.color.r) * k, Shading::ToLinear(light.color.g) * k,
              Shading::ToLinear(light.color.b) * k};
  l.ambient = light.ambient;
  return l;
}

SceneRenderer::SceneRenderer(Engine&, TextureCache& tex) : textures(tex) {
  for (int kind = 0; kind < PROGRAMS; ++kind) {
    // The position in this table is the kind passed to Use, so the order must match the kind
    // constants. GLSL wants #version first, which is why each entry begins with it and the shared
    // sources have none.
    static const char* const DEFINES[PROGRAMS] = {
        "#version 330 core\n#define LIT 1\n#define TEXTURED 0\n#define LAYER 0\n",
        "#version 330 core\n#define LIT 1\n#define TEXTURED 1\n#define LAYER 0\n",
        "#version 330 core\n#define LIT 0\n#define TEXTURED 0\n#define LAYER 0\n",
        "#version 330 core\n#define LIT 1\n#define TEXTURED 1\n#define LAYER 1\n",
        "#version 330 core\n#define LIT 1\n#define TEXTURED 0\n#define LAYER 2\n"};
    std::string vertex = DEFINES[kind], fragment = DEFINES[kind];
    vertex.append(SCENE_VERTEX);
    fragment.append(SCENE_FRAGMENT);
    Program& p = programs[kind];
    p.id = CompileProgram(vertex.c_str(), fragment.c_str());
    // A form that does not use a uniform reports -1 for it, and glUniform calls skip that
    // location. This lets DrawCamera set the same values on every program.
    p.uMvp = glGetUniformLocation(p.id, "uMvp");
    p.uModel = glGetUniformLocation(p.id, "uModel");
    p.uNormal = glGetUniformLocation(p.id, "uNormal");
    p.uEye = glGetUniformLocation(p.id, "uEye");
    p.uCurvePower = glGetUniformLocation(p.id, "uCurvePower");
    p.uCurve = glGetUniformLocation(p.id, "uCurve");
    p.uColor = glGetUniformLocation(p.id, "uColor");
    p.uColorLinear = glGetUniformLocation(p.id, "uColorLinear");
    p.uLightDir = glGetUniformLocation(p.id, "uLightDir");
    p.uLightColor = glGetUniformLocation(p.id, "uLightColor");
    p.uAmbient = glGetUniformLocation(p.id, "uAmbient");
    p.uSpecular = glGetUniformLocation(p.id, "uSpecular");
    p.uTex = glGetUniformLocation(p.id, "uTex");
    p.uMask = glGetUniformLocation(p.id, "uMask");
    p.uST = glGetUniformLocation(p.id, "uST");
    p.uLayerColor = glGetUniformLocation(p.id, "uLayerColor");
  }
  skyProgram = CompileProgram(SKY_VERTEX, SKY_FRAGMENT);
  // Every program is compiled here, at start-up behind the splash, not in the first frame that
  // needs it (the glow's in a rhythm level's first frame).
  glow = std::make_unique<GlowPass>();
  uHorizon = glGetUniformLocation(skyProgram, "uHorizon");
  uZenith = glGetUniformLocation(skyProgram, "uZenith");
  glGenVertexArrays(1, &skyVao);
  glGenBuffers(1, &skyVbo);
  glBindVertexArray(skyVao);
  glBindBuffer(GL_ARRAY_BUFFER, skyVbo);
  const float sky[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  glBufferData(GL_ARRAY_BUFFER, sizeof(sky), sky, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);

  glGenVertexArrays(1, &dynVao);
  glGenBuffers(1, &dynVbo);
  glBindVertexArray(dynVao);
  glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
  static_assert(sizeof(Vertex) == 12 * sizeof(float) && offsetof(Vertex, r) == 8 * sizeof(float));
  // Vertex is uploaded as raw memory, hence the size and offset check above. The buffer has no
  // storage yet; the layout names the buffer object, so it stays valid when DrawDynamic allocates
  // storage later.
  SetCornerLayout();
  glBindVertexArray(0);

  // A soft dot: opaque in the middle, fading to the rim.
  Bitmap dot;
  dot.width = dot.height = 32;
  dot.rgba.resize(32 * 32 * 4);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Pixel centres map to -0.97 up to 0.97, so the dot is symmetric about the middle of the
      // image.
      float dx = (static_cast<float>(x) + 0.5f) / 16 - 1, dy = (static_cast<float>(y) + 0.5f) / 16 - 1;
      float a = Clamp01(1 - std::sqrt(dx * dx + dy * dy));
      uint8_t* p = &dot.rgba[static_cast<size_t>((y * 32 + x) * 4)];
      // The colour stays white even where alpha is 0, so filtering between texels does not darken
      // the rim.
      p[0] = p[1] = p[2] = 255;
      // The curve eases at both ends: half-way out a is 0.5 and alpha is about 128; in the corners
      // the distance exceeds 1 and a has been clamped to 0.
      p[3] = static_cast<uint8_t>(std::lround(255 * a * a * (3 - 2 * a)));
    }
  dotTexture = UploadTexture(dot, false);
}

// The glow pass is held by a unique_ptr and frees its own GL objects after this body has run, so
// the context must outlive the whole destructor.
SceneRenderer::~SceneRenderer() {
  for (auto& [name, m] : meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  glDeleteVertexArrays(1, &dynVao);
  glDeleteBuffers(1, &dynVbo);
  glDeleteTextures(1, &dotTexture);
  glDeleteVertexArrays(1, &skyVao);
  glDeleteBuffers(1, &skyVbo);
  if (still.fbo) glDeleteFramebuffers(1, &still.fbo);
  if (still.colour) glDeleteRenderbuffers(1, &still.colour);
  if (still.depth) glDeleteRenderbuffers(1, &still.depth);
  for (Batch& b : batches) {
    glDeleteVertexArrays(1, &b.vao);
    glDeleteBuffers(1, &b.vbo);
    glDeleteBuffers(1, &b.ibo);
  }
  glDeleteProgram(skyProgram);
  for (auto& [id, m] : paintMasks) glDeleteTextures(1, &m.texture);
  for (Program& p : programs) glDeleteProgram(p.id);
}

// Loads a mesh on first use and keeps it by name until the renderer is destroyed. Items hold the
// returned pointer while further meshes are added, so the container must not move its elements.
// Null means the mesh failed to load.
const SceneRenderer::GpuMesh* SceneRenderer::MeshFor(Engine& engine, const std::string& name) {
  if (auto it = meshes.find(name); it != meshes.end()) return &it->second;
  if (failedMeshes.count(name)) return nullptr;
  MeshData data;
  if (IsPrimitiveMesh(name)) {
    data = MakePrimitiveMesh(name);
  } else {
    std::string file = engine.GetResources().FilePath(name + ".json");
    auto text = ReadFile(file);
    try {
      // A missing file is thrown so that it takes the same path as a file that does not parse: one
      // log entry and a remembered failure.
      if (!text) throw ContentError("mesh \"" + name + "\": no file " + file);
      data = ParseMeshFile(*text, file);
    } catch (const ContentError& e) {
      // Reported once; objects with this mesh are left out rather than stopping the game.
      engine.GetLog().Error(e.what());
      // Remembering the name keeps later frames from reading the file and logging the error again.
      failedMeshes.insert(name);
      return nullptr;
    }
  }
  std::vector<float> interleaved;
  interleaved.reserve(data.positions.size() * 12);
  // Normals and uvs are read with the index of the position, so all three lists must have the same
  // length. Colours may be shorter: white stands in, which changes nothing when multiplied.
  for (size_t i = 0; i < data.positions.size(); ++i) {
    Vector4 c = i < data.colors.size() ? data.colors[i] : Vector4{1, 1, 1, 1};
    interleaved.insert(interleaved.end(), {data.positions[i].x, data.positions[i].y, data.positions[i].z,
                                           data.normals[i].x, data.normals[i].y, data.normals[i].z, data.uvs[i].x,
                                           data.uvs[i].y, c.x, c.y, c.z, c.w});
  }
  GpuMesh m;
  // The first corner starts the box and the others widen it. ChangedAreas projects this box to
  // find the pixels a piece can cover.
  for (size_t i = 0; i < data.positions.size(); ++i) {
    Vector3 q = data.positions[i];
    m.lo = i ? Vector3{std::min(m.lo.x, q.x), std::min(m.lo.y, q.y), std::min(m.lo.z, q.z)} : q;
    m.hi = i ? Vector3{std::max(m.hi.x, q.x), std::max(m.hi.y, q.y), std::max(m.hi.z, q.z)} : q;
  }
  m.count = static_cast<GLsizei>(data.indices.size());
  // The indices, and the corners moved in below, are kept in main memory as well, because Bake
  // transforms them there.
  m.indices = data.indices;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
               GL_STATIC_DRAW);
  // The element buffer binding belongs to the bound vertex array, so drawing later needs just the
  // array. Unbinding the array at the end keeps later buffer binds from altering it.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  SetCornerLayout();
  glBindVertexArray(0);
  m.vertices = std::move(interleaved);
  return &meshes.emplace(name, std::move(m)).first->second;
}

// Collects the frame's pieces once, then draws every remaining camera from them. Without a
// gameArea the whole viewport is the game area.
void SceneRenderer::Draw(Engine& engine, int vx, int vy, int vw, int vh, const int* gameArea) {
  drawCalls = 0;
  std::vector<Camera*> cameras;
  for (Camera* c : engine.FindObjectsOfType<Camera>())
    if (c->IsActiveAndEnabled()) cameras.push_back(c);
  // Lower depth draws first; later cameras draw over it.
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  // A camera that clears the colour covers the whole game area, so the ones before it would be
  // drawn for nothing.
  for (size_t i = cameras.size(); i-- > 1;)
    if (cameras[i]->clearFlags == Camera::SKYBOX || cameras[i]->clearFlags == Camera::SOLID_COLOR) {
      // With cameras clearing SKYBOX, DEPTH, SOLID_COLOR, DEPTH the search from the back stops at
      // index 2 and drops the first two. Index 0 is not tested, as nothing comes before it.
      cameras.erase(cameras.begin(), cameras.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  // Batches are ordered near to far for the camera drawn last (the one on top).
  CollectPieces(engine, cameras.empty() ? Vector3{} : cameras.back()->GetGameObject()->GetPosition());
  PreparePaintLayers(engine);
  glViewport(vx, vy, vw, vh);
  // glClear ignores the viewport but obeys the scissor box, so the box keeps the cameras' clears
  // inside the viewport.
  glEnable(GL_SCISSOR_TEST);
  glScissor(vx, vy, vw, vh);
  if (cameras.empty()) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  const int viewport[4] = {vx, vy, vw, vh};
  const int* area = gameArea ? gameArea : viewport;
  // The last argument tells DrawCamera that no other camera shares the picture, which the still
  // frame requires.
  for (Camera* c : cameras) DrawCamera(engine, *c, viewport, area, cameras.size() == 1);
  glDisable(GL_SCISSOR_TEST);
  glow->Apply(engine, vx, vy, vw, vh);
}

// Rebuilds the opaque and transparent lists from the scene and brings the batches up to date. It
// must run before any camera is drawn, since DrawCamera reads these lists and the version
// counters.
void SceneRenderer::CollectPieces(Engine& engine, Vector3 eye) {
  opaque.clear();
  transparent.clear();
  for (MeshRenderer* r : engine.FindObjectsOfType<MeshRenderer>()) {
    if (!r->IsEnabled()) continue;
    const GpuMesh* mesh = MeshFor(engine, r->mesh);
    if (!mesh) continue;
    // A colour alpha below 1 makes a renderer transparent even without its flag; alpha inside the
    // texture is not looked at.
    Item item{r, r->GetGameObject()->LocalToWorld(), mesh, {r->color.r, r->color.g, r->color.b, r->color.a}};
    ((r->transparent || r->color.a < 1) ? transparent : opaque).push_back(item);
  }
  // The pieces keep the order of opaque, because the member and loose indices that statics hands
  // back are used directly as indices into opaque.
  pieces.clear();
  for (const Item& o : opaque)
    pieces.push_back({o.renderer, o.renderer->mesh, o.renderer->texture, o.color, o.renderer->specular, o.model.m});
  statics.Update(pieces);
  // Nothing is baked for transparent pieces. Their grouping shows whether they changed
  // (blendVersion) or are loose, which decides whether they can be part of the still frame.
  pieces.clear();
  for (const Item& t : transparent)
    pieces.push_back({t.renderer, t.renderer->mesh, t.renderer->texture, t.color, t.renderer->specular, t.model.m});
  blends.Update(pieces);
  for (const StaticBatches::Group& g : blends.Groups())
    if (g.rebuild) ++blendVersion;
  const std::vector<StaticBatches::Group>& groups = statics.Groups();
  // Slot g belongs to group g. The list grows and does not shrink, so GL buffers are reused when
  // the number of groups rises again; loops run over groups, not over batches.
  if (batches.size() < groups.size()) batches.resize(groups.size());
  // This is the version before the bakes below. DrawCamera compares the still frame with it to see
  // whether this frame's changes are the only ones the still frame lacks.
  lastBatchVersion = batchVersion;
  for (size_t g = 0; g < groups.size(); ++g)
    if (groups[g].rebuild) {
      Bake(batches[g], groups[g], eye);
      ++batchVersion;
    }
}

// Merges a group's members into one vertex and index buffer in world space, so that one draw call
// with an identity matrix replaces one per member. eye affects just the order of the members.
void SceneRenderer::Bake(Batch& batch, const StaticBatches::Group& group, Vector3 eye) {
  // Near members first, as single draws are ordered: what they hide fails the depth test early.
  std::vector<std::pair<float, const Item*>> order;
  for (size_t i : group.members) {
    const Matrix4& m = opaque[i].model;
    // Elements 12 to 14 of the column-major matrix are the translation, so distance is measured to
    // the piece's origin rather than to its nearest corner.
    order.push_back({Vector3::Distance({m.m[12], m.m[13], m.m[14]}, eye), &opaque[i]});
  }
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<float> vertices;
  std::vector<uint32_t> indices;
  batch.origins.clear();
  for (const auto& [distance, item] : order) {
    const float* m = item->model.m;
    float n[9];
    NormalMatrix(item->model, n);
    // The renderer's colour multiplies the corner colours, as the per-object colour would: the
    // shader linearises the product, which equals the product of the linearised colours.
    float tint[3] = {std::max(item->color[0], 0.0f), std::max(item->color[1], 0.0f), std::max(item->color[2], 0.0f)};
    // Indices count from a mesh's own first corner and must be shifted: after a first member of 24
    // corners, the second one's index 0 becomes 24.
    auto base = static_cast<uint32_t>(vertices.size() / 12);
    const std::vector<float>& src = item->mesh->vertices;
    for (size_t v = 0; v + 12 <= src.size(); v += 12) {
      const float* c = &src[v];
      // The position is multiplied by the full matrix, translation included. The normal on the
      // next line uses the normal matrix and no translation, and keeps whatever length results.
      for (int r = 0; r < 3; ++r) vertices.push_back(m[r] * c[0] + m[4 + r] * c[1] + m[8 + r] * c[2] + m[12 + r]);
      for (int r = 0; r < 3; ++r) vertices.push_back(n[r] * c[3] + n[3 + r] * c[4] + n[6 + r] * c[5]);
      // Tiling is applied here because the batch is drawn with a neutral uST. With scale 2, 2 and
      // offset 0.5, 0 the uv (0.25, 1) becomes (1, 2).
      const Vector4& st = item->renderer->textureScaleOffset;
      vertices.insert(vertices.end(), {c[6] * st.x + st.z, c[7] * st.y + st.w, c[8] * tint[0], c[9] * tint[1], c[10] * tint[2], c[11] * item->color[3]});
    }
    for (uint32_t i : item->mesh->indices) indices.push_back(base + i);
    // The origins let DrawCamera order the batch by its nearest member for whatever eye it draws
    // with.
    batch.origins.push_back({m[12], m[13], m[14]});
  }
  // The GL objects and their layout are made once per slot; baking again replaces just the
  // buffers' contents.
  if (!batch.vao) {
    glGenVertexArrays(1, &batch.vao);
    glGenBuffers(1, &batch.vbo);
    glGenBuffers(1, &batch.ibo);
    glBindVertexArray(batch.vao);
    glBindBuffer(GL_ARRAY_BUFFER, batch.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batch.ibo);
    SetCornerLayout();
  }
  // Binding the vertex array brings its element buffer back with it. GL_ARRAY_BUFFER is not part
  // of that state, so it is bound by hand before the upload.
  glBindVertexArray(batch.vao);
  glBindBuffer(GL_ARRAY_BUFFER, batch.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
               GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
  batch.count = static_cast<GLsizei>(indices.size());
  batch.texture = textures.Get(group.texture);
}

namespace {
// The wrap mode is stored in the texture object, so it stays on repeat for later draws that use
// the same texture. The texture must be bound on the active unit.
void RepeatBoundTexture() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

// A canvas's mask is kept by the canvas's id and generation, so a new canvas in a reused slot
// never draws an old mask.
uint64_t CanvasKey(const PaintCanvas& c) {
  const ObjectRegistry::Id id = c.GetId();
  // Generation 2 and index 5 give 0x200000005, so the two halves cannot run into each other.
  return (static_cast<uint64_t>(id.generation) << 32) | id.index;
}
}  // namespace

// Brings each shown canvas's mask to the GPU and notes which renderers carry a layer. The map is
// rebuilt every frame, while the mask textures persist in paintMasks.
void SceneRenderer::PreparePaintLayers(Engine& engine) {
  paintLayers.clear();
  const std::vector<PaintCanvas*> canvases = engine.FindObjectsOfType<PaintCanvas>();
  // Without canvases the work still goes on while masks remain, so that the last ones are freed
  // below.
  if (canvases.empty() && paintMasks.empty()) return;
  // Masks of canvases that are gone are freed.
  for (auto it = paintMasks.begin(); it != paintMasks.end();) {
    bool live = std::any_of(canvases.begin(), canvases.end(), [&](PaintCanvas* c) { return CanvasKey(*c) == it->first; });
    if (live) {
      ++it;
    } else {
      glDeleteTextures(1, &it->second.texture);
      it = paintMasks.erase(it);
    }
  }
  glActiveTexture(GL_TEXTURE1);
  // Mask rows are one byte per texel without padding. The default alignment of 4 would read rows
  // of 132 bytes for a side of 130 and shear the picture.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (PaintCanvas* canvas : canvases) {
    if (!canvas->IsEnabled() || !canvas->layerShown) continue;
    PaintMask& mask = canvas->Mask();
    PaintLayerTexture& gpu = paintMasks[CanvasKey(*canvas)];
    const int side = mask.Resolution();
    // A first upload or a changed resolution needs new storage, so the whole mask is sent.
    if (!gpu.texture || gpu.side != side) {
      if (!gpu.texture) glGenTextures(1, &gpu.texture);
      glBindTexture(GL_TEXTURE_2D, gpu.texture);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side, side, 0, GL_RED, GL_UNSIGNED_BYTE, mask.Texels().data());
      gpu.side = side;
      gpu.version = mask.Version();
      int first, last;
      // The rows are taken and ignored: the full upload above already contained them.
      mask.TakeChangedRows(first, last);
    } else if (gpu.version != mask.Version()) {
      // Only the rows the brushes touched since the last upload.
      glBindTexture(GL_TEXTURE_2D, gpu.texture);
      int first, last;
      mask.TakeChangedRows(first, last);
      // With side 256 and rows 10 to 12 this sends three rows, starting 2560 bytes into the mask.
      // A last row before the first means there is nothing to send.
      if (last >= first)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, side, last - first + 1, GL_RED, GL_UNSIGNED_BYTE,
                        mask.Texels().data() + static_cast<size_t>(first) * static_cast<size_t>(side));
      gpu.version = mask.Version();
    }
    const GLuint picture = textures.Get(canvas->layerTexture);
    for (MeshRenderer* r : canvas->LayerRenderers())
      if (r->IsEnabled()) paintLayers[r] = {canvas, gpu.texture, picture, false};
  }
  // The binds in the drawing code below expect unit 0 to be active; unit 1 is reserved for masks.
  glActiveTexture(GL_TEXTURE0);
}

// Sets a layer's tiling, linear colour, picture and mask. Program p must already be in use,
// because glUniform writes to the current program, and unit 0 must be active; it is active again
// on return.
void SceneRenderer::BindLayer(const Program& p, const PaintLayer& layer) {
  const float tiling = layer.canvas->layerTiling;
  glUniform4f(p.uST, tiling, tiling, 0, 0);
  const Color& c = layer.canvas->layerColor;
  glUniform4f(p.uLayerColor, Shading::ToLinear(c.r), Shading::ToLinear(c.g), Shading::ToLinear(c.b), c.a);
  glBindTexture(GL_TEXTURE_2D, layer.picture);
  RepeatBoundTexture();
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, layer.mask);
  glActiveTexture(GL_TEXTURE0);
}

// Draws the layers that drawOne did not include in the surface's own pass. It runs for each camera
// after the opaque pieces, as it relies on their depth.
void SceneRenderer::DrawPaintLayers() {
  bool prepared = false;
  for (auto& [renderer, layer] : paintLayers) {
    // Pieces drawn on their own took their layer in the same pass; a batched or textured one
    // gets it drawn over it here.
    if (layer.drawn) {
      // Clearing the mark here lets the next camera decide afresh for this renderer.
      layer.drawn = false;
      continue;
    }
    auto it = std::find_if(opaque.begin(), opaque.end(), [&](const Item& i) { return i.renderer == renderer; });
    // A renderer that is transparent or whose mesh failed is not in opaque, and its layer is
    // skipped.
    if (it == opaque.end()) continue;
    // The state is switched when the first layer needs it, so a frame without such layers costs
    // nothing extra; the same flag decides whether it is put back at the end.
    if (!prepared) {
      prepared = true;
      Use(LAYER);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      // Drawn on the surface it covers: pulled a little towards the eye, so it wins the depth
      // test over the surface, baked in a batch or not.
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(-1, -1);
    }
    const Program& p = programs[LAYER];
    float normal[9];
    NormalMatrix(it->model, normal);
    glUniformMatrix4fv(p.uModel, 1, GL_FALSE, it->model.m);
    glUniformMatrix3fv(p.uNormal, 1, GL_FALSE, normal);
    glUniform1f(p.uSpecular, 0);
    const Color& c = layer.canvas->layerColor;
    glUniform4f(p.uColorLinear, Shading::ToLinear(c.r), Shading::ToLinear(c.g), Shading::ToLinear(c.b), c.a);
    BindLayer(p, layer);
    glBindVertexArray(it->mesh->vao);
    glDrawElements(GL_TRIANGLES, it->mesh->count, GL_UNSIGNED_INT, nullptr);
    ++drawCalls;
  }
  if (prepared) {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
}

// Skips the switch when the program is already current. Code that calls glUseProgram directly must
// set inUse to -1, or the next Use could leave the wrong program bound.
void SceneRenderer::Use(int kind) {
  if (inUse == kind) return;
  glUseProgram(programs[kind].id);
  inUse = kind;
}

// Finds the pixel rectangles, relative to the viewport, that hold every piece which joined or left
// a batch. False means no bound could be found and the whole picture has to be redrawn; true with
// an empty list means the changes are off screen.
bool SceneRenderer::ChangedAreas(const Matrix4& viewProj, int width, int height, std::vector<Area>& areas) const {
  areas.clear();
  for (const StaticBatches::Change& c : statics.Changes()) {
    auto it = meshes.find(c.mesh);
    if (it == meshes.end()) return false;
    const GpuMesh& mesh = it->second;
    Matrix4 model;
    std::copy(c.model, c.model + 16, model.m);
    Matrix4 mvp = viewProj * model;
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    // The three bits of k choose the low or high side of the box on x, y and z: k = 5 takes high
    // x, low y, high z.
    for (int k = 0; k < 8; ++k) {
      Vector4 q = mvp * Vector4{k & 1 ? mesh.hi.x : mesh.lo.x, k & 2 ? mesh.hi.y : mesh.lo.y,
                                k & 4 ? mesh.hi.z : mesh.lo.z, 1};
      // In front of the eye the piece lies inside its projected corners; behind it, it need not.
      if (!(q.w > 1e-5f)) return false;
      // Maps -1..1 to pixels: 0.5 after the division lands at 600 in a width of 800.
      float x = (q.x / q.w * 0.5f + 0.5f) * static_cast<float>(width);
      float y = (q.y / q.w * 0.5f + 0.5f) * static_cast<float>(height);
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    // One test covers all four values, since an infinity or NaN in any of them makes the sum
    // infinite or NaN.
    if (!std::isfinite(x0 + y0 + x1 + y1)) return false;
    // Two pixels of margin for rounding and edge pixels.
    Area a{std::max(0, static_cast<int>(std::floor(x0)) - 2), std::max(0, static_cast<int>(std::floor(y0)) - 2),
           std::min(width, static_cast<int>(std::ceil(x1)) + 2), std::min(height, static_cast<int>(std::ceil(y1)) + 2)};
    // x1 and y1 are exclusive. Corners spanning 10.3 to 20.7 in x give x0 = 8 and x1 = 23 with the
    // margin.
    if (a.x0 < a.x1 && a.y0 < a.y1) areas.push_back(a);  // else off screen
  }
  // Overlapping rectangles become the one around both, so no pixel is drawn twice.
  for (bool merged = true; merged;) {
    // The search restarts after each merge, because the grown rectangle may now overlap one it was
    // already compared with. Each merge removes a rectangle, so the loop ends.
    merged = false;
    for (size_t i = 0; i < areas.size() && !merged; ++i)
      for (size_t j = i + 1; j < areas.size() && !merged; ++j) {
        Area& a = areas[i];
        const Area& b = areas[j];
        if (a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1) {
          a = {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
          // b refers into this list, so the union is stored before the erase, and merged ends both
          // loops before b is used again.
          areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
        }
      }
  }
  return true;
}

// Asks the screen's format once and remembers the answer in still.usable: negative is not asked
// yet, 0 is no, 1 is a fitting format whose copy is untried, and 2 is a copy that worked.
bool SceneRenderer::StillFrameUsable() {
  if (still.usable >= 0) return still.usable >= 1;
  // Only a single-sampled 8-bit screen takes the copy unchanged; its depth format decides ours.
  GLint samples = 0, red = 0, green = 0, blue = 0, depth = 0, stencil = 0, depthType = 0, hasStencil = GL_NONE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Errors left by earlier calls are drained, so the check below sees just those of these queries.
  while (glGetError() != GL_NO_ERROR) {
  }
  glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, &red);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE, &green);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, &blue);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depth);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &hasStencil);
  // Asking for the size of an attachment that does not exist is itself a GL error, which would
  // rule the still frame out for screens without stencil.
  if (hasStencil != GL_NONE)
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencil);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE, &depthType);
  // Depth can be copied only between equal formats. A screen with 24 depth and 8 stencil bits
  // therefore needs GL_DEPTH24_STENCIL8, and a combination not listed here turns the still frame
  // off.
  if (glGetError() != GL_NO_ERROR || samples != 0 || red != 8 || green != 8 || blue != 8) {
    still.usable = 0;
  } else if (depth == 32 && stencil == 0 && depthType == GL_FLOAT) {
    still.depthFormat = GL_DEPTH_COMPONENT32F;
  } else if (depth == 24 && stencil == 8) {
    still.depthFormat = GL_DEPTH24_STENCIL8;
  } else if (depth == 24 && stencil == 0) {
    still.depthFormat = GL_DEPTH_COMPONENT24;
  } else if (depth == 32 && stencil == 0) {
    still.depthFormat = GL_DEPTH_COMPONENT32;
  } else if (depth == 16 && stencil == 0) {
    still.depthFormat = GL_DEPTH_COMPONENT16;
  } else {
    still.usable = 0;
  }
  if (still.usable != 0) still.usable = 1;
  return still.usable >= 1;
}

// Makes or resizes the offscreen buffers and returns whether they can be drawn to. Resizing loses
// the contents, which is harmless because the viewport size is part of the still frame's key, so a
// new size leads to a full redraw.
bool SceneRenderer::EnsureStillFrame(int width, int height) {
  if (still.fbo && still.width == width && still.height == height) return true;
  if (!still.fbo) {
    glGenFramebuffers(1, &still.fbo);
    glGenRenderbuffers(1, &still.colour);
    glGenRenderbuffers(1, &still.depth);
  }
  still.width = width;
  still.height = height;
  glBindRenderbuffer(GL_RENDERBUFFER, still.colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, still.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, still.depthFormat, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, still.fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, still.colour);
  // A format that combines depth and stencil is attached at the combined point.
  GLenum attach = still.depthFormat == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, attach, GL_RENDERBUFFER, still.depth);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Without this the size test at the top would report the incomplete framebuffer as ready on the
  // next call.
  if (!complete) still.usable = 0;
  return complete;
}

// Clears as the camera asks, within the current scissor box. The depth mask is turned on first
// because glClear does not touch depth while it is off. The sky leaves depth testing off, so
// prepare has to follow.
void SceneRenderer::Clear(Camera& camera) {
  switch (camera.clearFlags) {
    case Camera::SKYBOX: {
      // The background colour at the horizon, a deeper and lighter blue overhead.
      glDepthMask(GL_TRUE);
      glClear(GL_DEPTH_BUFFER_BIT);
      const Color& b = camera.backgroundColor;
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_BLEND);
      glUseProgram(skyProgram);
      // The sky program was bound without Use, so the remembered program is no longer right.
      inUse = -1;
      // A background red of 0.5 becomes 0.62 at the horizon and 0.31 overhead.
      glUniform3f(uHorizon, std::min(1.0f, b.r * 1.12f + 0.06f), std::min(1.0f, b.g * 1.12f + 0.06f),
                  std::min(1.0f, b.b * 1.1f + 0.06f));
      glUniform3f(uZenith, b.r * 0.62f, b.g * 0.72f, std::min(1.0f, b.b * 0.95f + 0.05f));
      glBindVertexArray(skyVao);
      // With depth testing off nothing is written to depth, so the sky stays behind everything
      // drawn later.
      glDrawArrays(GL_TRIANGLES, 0, 6);
      break;
    }
    case Camera::SOLID_COLOR:
      glClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b, 1);
      glDepthMask(GL_TRUE);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case Camera::DEPTH:
      glDepthMask(GL_TRUE);
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case Camera::NOTHING:
      break;
  }
}

// The clip-space map from the game area's projection to the whole viewport's: the game area's
// pixels keep exactly their view, and the viewport around them continues it.
static Matrix4 SurroundMatrix(const int viewport[4], const int area[4]) {
  // Example: in a viewport 1000 wide, an area starting at 200 and 800 wide gives scale 0.8 and
  // offset 0.2, so -1 maps to -0.6 (pixel 200) and 1 to 1 (pixel 1000). Only x and y are set here,
  // so Matrix4 must start as the identity for depth and w to pass through.
  Matrix4 s;
  const float vw = static_cast<float>(std::max(viewport[2], 1)), vh = static_cast<float>(std::max(viewport[3], 1));
  s.At(0, 0) = static_cast<float>(area[2]) / vw;
  s.At(1, 1) = static_cast<float>(area[3]) / vh;
  s.At(0, 3) = (2.0f * static_cast<float>(area[0] - viewport[0]) + static_cast<float>(area[2])) / vw - 1;
  s.At(1, 3) = (2.0f * static_cast<float>(area[1] - viewport[1]) + static_cast<float>(area[3])) / vh - 1;
  return s;
}

// Draws one camera in a fixed order: background with batches, loose opaque pieces, paint layers,
// transparent pieces, then particles, trails and debug lines. Later steps are tested against the
// depth the earlier ones wrote.
void SceneRenderer::DrawCamera(Engine& engine, Camera& camera, const int viewport[4], const int gameArea[4],
                               bool alone) {
  // The aspect comes from the game area, not the viewport, since SurroundMatrix then widens the
  // view around it.
  float aspect = static_cast<float>(gameArea[2]) / static_cast<float>(std::max(gameArea[3], 1));
  Matrix4 view = camera.ViewMatrix();
  Matrix4 viewProj = SurroundMatrix(viewport, gameArea) * camera.ProjectionMatrix(aspect) * view;
  Vector3 eye = camera.GetGameObject()->GetPosition();

  const ShaderGlobals* globals = engine.FindSingleton<ShaderGlobals>();
  Vector4 curve = globals ? globals->GetVector("_CurveMultiplier") : Vector4{};
  float curvePower = globals ? globals->GetFloat("_CurvePower", 2) : 2;
  // Without an active light the direct part is black and ambient is 1, so surfaces show close to
  // their own colour instead of going dark.
  Vector3 lightDir{0, -1, 0};
  Vector3 lightColor{0, 0, 0};
  float ambient = 1;
  // One light is used: the one the engine finds first. If that one is disabled, no other is looked
  // for.
  if (Light* light = engine.FindObjectOfType<Light>(); light && light->IsActiveAndEnabled()) {
    Shading::Light l = ShadingLight(*light);
    lightDir = l.direction;
    lightColor = l.colour;
    ambient = l.ambient;
  }
  const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Uniforms belong to a program, so values shared by the whole view are set on every one now, and
  // draws can switch programs freely afterwards.
  for (const Program& p : programs) {
    glUseProgram(p.id);
    glUniform1i(p.uTex, 0);
    if (p.uMask >= 0) glUniform1i(p.uMask, 1);
    glUniform4f(p.uST, 1, 1, 0, 0);
    glUniform3f(p.uEye, eye.x, eye.y, eye.z);
    glUniform1f(p.uCurvePower, curvePower);
    glUniform2f(p.uCurve, curve.x, curve.y);
    glUniform3f(p.uLightDir, lightDir.x, lightDir.y, lightDir.z);
    glUniform3f(p.uLightColor, lightColor.x, lightColor.y, lightColor.z);
    glUniform1f(p.uAmbient, ambient);
    // Despite its name this holds no model matrix: the vertex shader applies uModel first, because
    // the world bend works on world positions in between.
    glUniformMatrix4fv(p.uMvp, 1, GL_FALSE, viewProj.m);
  }
  inUse = -1;
  glActiveTexture(GL_TEXTURE0);
  // Puts back the state that opaque drawing needs after Clear, a blit or blended drawing has
  // changed it.
  auto prepare = [] {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);  // scaled and mirrored objects show both sides
    glVertexAttrib4f(3, 1, 1, 1, 1);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  };

  // Draws a single piece with the program that fits it. An untextured piece with a paint layer
  // takes both in one pass; a textured one cannot, as uTex is then needed for its own picture, and
  // is left to DrawPaintLayers.
  auto drawOne = [&](const Item& item) {
    MeshRenderer& r = *item.renderer;
    PaintLayer* layer = nullptr;
    if (r.texture.empty())
      if (auto it = paintLayers.find(&r); it != paintLayers.end()) layer = &it->second;
    Use(layer ? LAYER_MIXED : r.texture.empty() ? LIT : LIT_TEXTURED);
    const Program& p = programs[inUse];
    float normal[9];
    NormalMatrix(item.model, normal);
    glUniformMatrix4fv(p.uModel, 1, GL_FALSE, item.model.m);
    glUniformMatrix3fv(p.uNormal, 1, GL_FALSE, normal);
    glUniform1f(p.uSpecular, r.specular);
    const Vector4& st = r.textureScaleOffset;
    glUniform4f(p.uST, st.x, st.y, st.z, st.w);
    glUniform4f(p.uColorLinear, Shading::ToLinear(item.color[0]), Shading::ToLinear(item.color[1]),
                Shading::ToLinear(item.color[2]), item.color[3]);
    if (layer) {
      // This replaces the uST set above with the layer's tiling; the mixed program has no surface
      // texture that would need the old value.
      BindLayer(p, *layer);
      layer->drawn = true;
    } else {
      glBindTexture(GL_TEXTURE_2D, textures.Get(r.texture));
      // A tiled texture (the water along a jet) repeats; a plain one keeps clamping at its edges.
      if (st.x != 1 || st.y != 1 || st.z != 0 || st.w != 0) RepeatBoundTexture();
    }
    glBindVertexArray(item.mesh->vao);
    glDrawElements(GL_TRIANGLES, item.mesh->count, GL_UNSIGNED_INT, nullptr);
    ++drawCalls;
  };
  const std::vector<StaticBatches::Group>& groups = statics.Groups();
  // Draws group g from its baked buffers. Neutral matrices, tiling and colour are set because
  // drawOne may have left a piece's values in the same program.
  auto drawBatch = [&](size_t g) {
    const Batch& b = batches[g];
    Use(groups[g].texture.empty() ? LIT : LIT_TEXTURED);
    const Program& p = programs[inUse];
    // The vertices are in world space with the colours baked in.
    glUniformMatrix4fv(p.uModel, 1, GL_FALSE, Matrix4::Identity().m);
    glUniformMatrix3fv(p.uNormal, 1, GL_FALSE, identity);
    glUniform1f(p.uSpecular, groups[g].specular);
    glUniform4f(p.uST, 1, 1, 0, 0);  // baked into the batch's uvs
    glUniform4f(p.uColorLinear, 1, 1, 1, 1);
    glBindTexture(GL_TEXTURE_2D, b.texture);
    glBindVertexArray(b.vao);
    glDrawElements(GL_TRIANGLES, b.count, GL_UNSIGNED_INT, nullptr);
    ++drawCalls;
  };
  auto distance = [&](const Item& item) {
    return Vector3::Distance({item.model.m[12], item.model.m[13], item.model.m[14]}, eye);
  };
  // Near draws first: what they hide fails the depth test before it is shaded. A batch counts
  // as near as its nearest member.
  struct Draw {
    float distance;
    const Item* item;  // or a batch when null
    size_t group;
  };
  std::vector<Draw> batchDraws, draws;
  for (size_t g = 0; g < groups.size(); ++g) {
    // A group without members, or a slot whose bake gave no indices, has nothing to draw.
    if (groups[g].members.empty() || batches[g].count == 0) continue;
    float nearest = INFINITY;
    for (Vector3 o : batches[g].origins) nearest = std::min(nearest, Vector3::Distance(o, eye));
    batchDraws.push_back({nearest, nullptr, g});
  }
  // The sort is stable, so pieces at equal distance keep their order from frame to frame.
  auto drawInOrder = [&](std::vector<Draw>& list) {
    std::stable_sort(list.begin(), list.end(), [](const Draw& a, const Draw& b) { return a.distance < b.distance; });
    for (const Draw& d : list) d.item ? drawOne(*d.item) : drawBatch(d.group);
  };

  // The still frame is used once the camera has kept still for a frame, so a moving camera
  // does not pay for drawing it every frame. Its key is everything its pixels depend on: the
  // view (camera, light, bend, viewport) and the batches.
  const int vx = viewport[0], vy = viewport[1], vw = viewport[2], vh = viewport[3];
  // True at the end of the next block means that the screen can be filled from the still frame.
  bool steady = false;
  // Transparent pieces go in too when nothing at all moves: drawn after every opaque piece, as
  // they would be.
  bool withBlends = statics.Loose().empty() && blends.Loose().empty() && !transparent.empty();
  // Blending depends on order, so far pieces come first. Depth is tested but not written, so
  // transparent pieces stay behind opaque ones without cutting each other out. Blending stays on
  // and depth writes stay off afterwards.
  auto drawBlends = [&] {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    std::vector<std::pair<float, const Item*>> back;
    for (const Item& t : transparent) back.push_back({distance(t), &t});
    std::stable_sort(back.begin(), back.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [d, t] : back) drawOne(*t);
  };
  // The copy replaces every pixel of the viewport, so it suits just a lone camera that clears the
  // colour itself.
  if (alone && (camera.clearFlags == Camera::SKYBOX || camera.clearFlags == Camera::SOLID_COLOR) &&
      StillFrameUsable()) {
    const Color& bg = camera.backgroundColor;
    std::vector<float> key(viewProj.m, viewProj.m + 16);
    key.insert(key.end(), {eye.x, eye.y, eye.z, curve.x, curve.y, curvePower, lightDir.x, lightDir.y, lightDir.z,
                           lightColor.x, lightColor.y, lightColor.z, ambient, static_cast<float>(camera.clearFlags),
                           bg.r, bg.g, bg.b, static_cast<float>(vx), static_cast<float>(vy), static_cast<float>(vw),
                           static_cast<float>(vh)});
    // A view unchanged since the last frame; the pieces may have changed (the still frame is
    // then drawn again at once).
    steady = key == still.lastKey;
    // Counts the frames in a row whose view equals the one before; any change starts again at 0.
    still.steadyFrames = steady ? still.steadyFrames + 1 : 0;
    still.lastKey = key;
    // A float holds whole numbers exactly up to 24 bits, so the version is split: 16777217 becomes
    // 1 and 1, which still differs from 16777216.
    std::vector<float> blendKey{withBlends ? 1.0f : 0.0f};
    if (withBlends)
      blendKey.insert(blendKey.end(),
                      {static_cast<float>(blendVersion & 0xffffff), static_cast<float>(blendVersion >> 24)});
    // Batch changes are left out of this test on purpose, since they can be repaired in parts,
    // while a changed view or changed transparent pieces need a full redraw.
    bool same = still.valid && still.key == key && still.blends == blendKey;
    // A new still frame only for a view that has held for two frames: a camera following a body
    // stepped at 50 Hz stops for one frame in six at 60 fps, and drawing a still frame then
    // (into its buffer, then copied to the screen) costs more than drawing the frame.
    if (!same && still.steadyFrames < 2) steady = false;
    if (steady && !(same && still.batchVersion == batchVersion)) {
      // Only batches changed since the still frame was drawn: the pieces that left or joined
      // them are drawn again with what lies around them (a bent world is drawn in full, as its
      // pieces are not where their matrices put them).
      std::vector<Area> areas;
      // The change list covers the latest update alone. A still frame at version 7 with
      // lastBatchVersion 7 lacks just this frame's changes; if lastBatchVersion were 8, an earlier
      // change would be missing too, and everything is redrawn.
      bool partial = same && still.batchVersion == lastBatchVersion && curve.x == 0 && curve.y == 0 &&
                     ChangedAreas(viewProj, vw, vh, areas);
      steady = EnsureStillFrame(vw, vh);
      if (steady) {
        if (!partial) areas = {{0, 0, vw, vh}};
        glBindFramebuffer(GL_FRAMEBUFFER, still.fbo);
        // The offscreen picture starts at 0, 0 whatever the viewport's place on the screen.
        glViewport(0, 0, vw, vh);
        for (const Area& a : areas) {
          // The scissor box limits the clear and the draws alike, so all batches are submitted but
          // pixels outside the area keep their old contents.
          glScissor(a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0);
          Clear(camera);
          prepare();
          // Loose pieces are left out of the still frame and drawn over its copy in each frame.
          drawInOrder(batchDraws);
          if (withBlends) drawBlends();
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(vx, vy, vw, vh);
        glScissor(vx, vy, vw, vh);
        still.valid = true;
        ++still.drawn;
        still.key = key;
        still.blends = blendKey;
        still.batchVersion = batchVersion;
      }
    }
  } else {
    // Forgetting the view makes the count of steady frames start afresh when the still frame
    // becomes possible again.
    still.lastKey.clear();
  }
  if (steady) {
    bool first = still.usable == 1;
    // The first copy is a trial. Older errors are drained so that the check after it judges the
    // copy alone.
    if (first)
      while (glGetError() != GL_NO_ERROR) {
      }
    glDepthMask(GL_TRUE);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, still.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Depth is copied along with colour, so that loose pieces and effects are hidden by the
    // batches in the picture. GL accepts a depth copy with GL_NEAREST only.
    glBlitFramebuffer(0, 0, vw, vh, vx, vy, vx + vw, vy + vh, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (first) {
      // A driver that refuses the copy draws every frame in full from now on.
      still.usable = glGetError() == GL_NO_ERROR ? 2 : 0;
      steady = still.usable == 2;
    }
  }
  if (!steady) {
    // Drawing straight to the screen drops the still frame, so it is drawn in full once the view
    // has settled.
    still.valid = false;
    Clear(camera);
  }
  prepare();
  // After a copy the batches are already on the screen, and just the loose pieces remain to be
  // drawn.
  if (!steady) draws = batchDraws;
  for (size_t i : statics.Loose()) draws.push_back({distance(opaque[i]), &opaque[i], 0});
  drawInOrder(draws);
  // Layers come before transparent pieces, so that those blend over the painted surface.
  DrawPaintLayers();
  // Transparent pieces that are part of the still frame must not be drawn again, as blending them
  // twice would make them denser.
  if (!steady || !withBlends) drawBlends();
  // The state is set again because drawBlends may have been skipped, and prepare or
  // DrawPaintLayers leaves blending off.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);

  // Effects: unlit, blended, in world space.
  Use(UNLIT);
  glUniformMatrix4fv(programs[UNLIT].uModel, 1, GL_FALSE, Matrix4::Identity().m);
  glUniformMatrix3fv(programs[UNLIT].uNormal, 1, GL_FALSE, identity);
  glUniform4f(programs[UNLIT].uColor, 1, 1, 1, 1);
  Quaternion camRot = camera.GetGameObject()->GetRotation();
  // Particle squares are spanned by the camera's own right and up directions, so they face the
  // screen whichever way it turns.
  Vector3 right = camRot * Vector3{1, 0, 0}, up = camRot * Vector3{0, 1, 0};
  std::vector<Vertex> verts;
  auto push = [&](Vector3 p, float u, float v, Color c) {
    // The normal is a filler: the unlit program does not shade with it.
    verts.push_back({p.x, p.y, p.z, 0, 0, 1, u, v, c.r, c.g, c.b, c.a});
  };
  for (ParticleSystem* ps : engine.FindObjectsOfType<ParticleSystem>()) {
    if (!ps->IsEnabled() || ps->Particles().empty()) continue;
    verts.clear();
    // Far particles first, so blending looks right.
    std::vector<const ParticleSystem::Particle*> order;
    for (auto& p : ps->Particles()) order.push_back(&p);
    // Sorting is within one system. The systems themselves are drawn in the order the engine lists
    // them.
    std::sort(order.begin(), order.end(), [&](auto* a, auto* b) {
      return Vector3::Distance(a->position, eye) > Vector3::Distance(b->position, eye);
    });
    for (auto* p : order) {
      // The corners lie half a size from the centre on each axis, so the square's side equals the
      // particle's size.
      float h = ps->SizeAt(*p) * 0.5f;
      Color c = ps->ColorAt(*p);
      Vector3 rx = right * h, uy = up * h;
      Vector3 a = p->position - rx - uy, b = p->position + rx - uy, cc = p->position + rx + uy, d = p->position - rx + uy;
      push(a, 0, 0, c);
      push(b, 1, 0, c);
      push(cc, 1, 1, c);
      push(a, 0, 0, c);
      push(cc, 1, 1, c);
      push(d, 0, 1, c);
    }
    DrawDynamic(verts, ps->texture.empty() ? dotTexture : textures.Get(ps->texture));
  }
  std::vector<TrailRenderer::Point> pts;
  for (TrailRenderer* tr : engine.FindObjectsOfType<TrailRenderer>()) {
    // The points are copied so that the head can be added for drawing without altering the trail
    // itself.
    pts.assign(tr->Points().begin(), tr->Points().end());
    Vector3 head = tr->GetGameObject()->GetPosition();
    // The extra point joins the ribbon to where the object is now. The distance test avoids a
    // segment of almost no length, which would have no usable direction.
    if (tr->emitting && !pts.empty() && Vector3::Distance(pts.back().position, head) > 1e-4f)
      pts.push_back({head, engine.GetTime().time});
    // Two points are the least that make a segment, and side relies on it: for the last point it
    // looks back to the one before.
    if (!tr->IsEnabled() || pts.size() < 2) continue;
    verts.clear();
    // A ribbon that faces the camera: each point is widened across the view direction.
    auto side = [&](size_t i) {
      Vector3 along = i + 1 < pts.size() ? pts[i + 1].position - pts[i].position : pts[i].position - pts[i - 1].position;
      Vector3 toEye = eye - pts[i].position;
      return Vector3::Cross(along, toEye).Normalized();
    };
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      float f0 = tr->AgeFraction(pts[i]), f1 = tr->AgeFraction(pts[i + 1]);
      // Neighbouring segments compute the same side vector and width at the point they share, so
      // the ribbon has no gaps at its bends.
      Vector3 s0 = side(i) * (tr->WidthAt(f0) * 0.5f), s1 = side(i + 1) * (tr->WidthAt(f1) * 0.5f);
      Color c0 = tr->ColorAt(f0), c1 = tr->ColorAt(f1);
      // u runs from 0 at the first point to 1 at the last, by point and not by length: five points
      // give 0, 0.25, 0.5, 0.75 and 1.
      float u0 = static_cast<float>(i) / static_cast<float>(pts.size() - 1);
      float u1 = static_cast<float>(i + 1) / static_cast<float>(pts.size() - 1);
      push(pts[i].position - s0, u0, 0, c0);
      push(pts[i + 1].position - s1, u1, 0, c1);
      push(pts[i + 1].position + s1, u1, 1, c1);
      push(pts[i].position - s0, u0, 0, c0);
      push(pts[i + 1].position + s1, u1, 1, c1);
      push(pts[i].position + s0, u0, 1, c0);
    }
    DrawDynamic(verts, textures.Get(tr->texture));
  }
  if (showPhysics) DrawPhysics(engine);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// Turns each debug line into two corners for GL_LINES. It relies on the unlit program and identity
// matrices that DrawCamera has set, and turns depth testing back on when done.
void SceneRenderer::DrawPhysics(Engine& engine) {
  std::vector<Vertex> verts;
  for (auto& l : engine.GetPhysicsScene().DebugLines()) {
    verts.push_back({l.a.x, l.a.y, l.a.z, 0, 0, 1, 0, 0, l.color.r, l.color.g, l.color.b, l.color.a});
    verts.push_back({l.b.x, l.b.y, l.b.z, 0, 0, 1, 0, 0, l.color.r, l.color.g, l.color.b, l.color.a});
  }
  // Over everything, so colliders inside meshes show too.
  glDisable(GL_DEPTH_TEST);
  // An empty path gives the white texture, so the lines show their own colours.
  DrawDynamic(verts, textures.Get(""), GL_LINES);
  glEnable(GL_DEPTH_TEST);
}

// Uploads the corners to one shared buffer and draws them at once; the next call overwrites them.
// The caller chooses the program, the blend state and the active texture unit.
void SceneRenderer::DrawDynamic(const std::vector<Vertex>& vertices, GLuint texture, GLenum mode) {
  if (vertices.empty()) return;
  glBindVertexArray(dynVao);
  glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
  size_t bytes = vertices.size() * sizeof(Vertex);
  if (bytes > dynCapacity) {
    // Growing at least twofold keeps reallocations rare: from 1000 bytes a need of 1200 gives
    // 2000, and a need of 3000 gives 3000.
    dynCapacity = std::max(bytes, dynCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynCapacity), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
  glBindTexture(GL_TEXTURE_2D, texture);
  glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size()));
  ++drawCalls;
}

}  // namespace Platform
