/*
 * Adds a bloom over what has been drawn to the default framebuffer. Apply copies the viewport into
 * a texture, then draws a full-screen triangle three times: the bright parts into one small image,
 * a blur of that into a second, and the blur added onto the screen. The textures are made on first
 * use and made again when the viewport's size changes. Apply leaves depth testing and scissoring
 * off and alpha blending on, so later drawing has to set what it needs.
 */
#include "platform/window/GlowPass.h"

#include "platform/engine/Engine.h"
#include "platform/engine/ShaderGlobals.h"
#include "platform/window/GLCommon.h"

namespace Platform {

namespace {

// One full-screen triangle; the pass picks what the fragment stage does.
const char* GLOW_VERTEX = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Each stage has a program of its own: the software rasterizer runs a fragment program per
// pixel, so the full-size composite must not carry the other stages' loops and branches.
const char* BRIGHT_FRAGMENT = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTex;
uniform vec2 uTexel;
uniform float uThreshold;
out vec4 fragColor;
void main() {  // bright parts, four taps into the quarter-size image
  vec3 c = texture(uTex, vUv + vec2(-0.5, -0.5) * uTexel).rgb + texture(uTex, vUv + vec2(0.5, -0.5) * uTexel).rgb +
           texture(uTex, vUv + vec2(-0.5, 0.5) * uTexel).rgb + texture(uTex, vUv + vec2(0.5, 0.5) * uTexel).rgb;
  fragColor = vec4(max(c * 0.25 - vec3(uThreshold), 0.0), 1.0);
}
)";

// The nine taps have equal weight and lie uBlur texels apart: with 2 they read at -2, 0 and 2
// texels on each axis.
const char* BLUR_FRAGMENT = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTex;
uniform vec2 uTexel;
uniform float uBlur;
out vec4 fragColor;
void main() {  // a 3 x 3 blur spread over uBlur texels
  vec3 c = vec3(0.0);
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) c += texture(uTex, vUv + vec2(x, y) * uTexel * uBlur).rgb;
  fragColor = vec4(c / 9.0, 1.0);
}
)";

const char* COMPOSITE_FRAGMENT = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTex;
uniform vec3 uTint;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uTex, vUv).rgb * uTint, 1.0); }  // added over the frame
)";

}  // namespace

GlowPass::GlowPass() {
  bright.id = CompileProgram(GLOW_VERTEX, BRIGHT_FRAGMENT);
  blur.id = CompileProgram(GLOW_VERTEX, BLUR_FRAGMENT);
  composite.id = CompileProgram(GLOW_VERTEX, COMPOSITE_FRAGMENT);
  // A uniform that a program does not have, such as uTexel in the composite, gets location -1,
  // which glUniform calls ignore.
  for (Stage* st : {&bright, &blur, &composite}) {
    st->uTex = glGetUniformLocation(st->id, "uTex");
    st->uTexel = glGetUniformLocation(st->id, "uTexel");
  }
  uThreshold = glGetUniformLocation(bright.id, "uThreshold");
  uBlur = glGetUniformLocation(blur.id, "uBlur");
  uTint = glGetUniformLocation(composite.id, "uTint");
  // The triangle's corners come from gl_VertexID, so no attributes are set up, but a core profile
  // still refuses to draw without a bound vertex array.
  glGenVertexArrays(1, &vao);
}

GlowPass::~GlowPass() {
  Release(quarter);
  Release(blurred);
  if (frame) glDeleteTextures(1, &frame);
  glDeleteVertexArrays(1, &vao);
  for (Stage* st : {&bright, &blur, &composite}) glDeleteProgram(st->id);
}

// Resetting the target to zeros makes a second Release harmless and tells Ensure that the target
// has to be built again.
void GlowPass::Release(Target& t) {
  if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
  if (t.texture) glDeleteTextures(1, &t.texture);
  t = {};
}

// Returns at once when the target already has this size, so calling it every frame is cheap.
// Otherwise it builds a new texture and framebuffer and leaves framebuffer 0 bound.
void GlowPass::Ensure(Target& t, int width, int height) {
  if (t.fbo && t.width == width && t.height == height) return;
  Release(t);
  t.width = width;
  t.height = height;
  glGenTextures(1, &t.texture);
  glBindTexture(GL_TEXTURE_2D, t.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Clamping keeps blur taps beyond the border on the edge texels; repeating would bring in light
  // from the opposite side of the picture.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlowPass::Apply(Engine& engine, int vx, int vy, int vw, int vh) {
  const ShaderGlobals* g = engine.FindSingleton<ShaderGlobals>();
  // The minimum of 8 pixels keeps the quarter-size images at least 2 x 2.
  if (!g || g->GetFloat("_GlowEnabled") <= 0 || vw < 8 || vh < 8) return;
  // The frame as drawn so far.
  if (!frame || frameW != vw || frameH != vh) {
    if (frame) glDeleteTextures(1, &frame);
    glGenTextures(1, &frame);
    glBindTexture(GL_TEXTURE_2D, frame);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, vw, vh, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    frameW = vw;
    frameH = vh;
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, frame);
  // This reads from the framebuffer bound for reading, so the caller must have left the default
  // one bound. The copy is needed because the screen itself cannot be sampled by a shader.
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, vx, vy, vw, vh);
  Ensure(quarter, vw / 4, vh / 4);
  // The blur is written at quarter size too: the composite reads it filtered, and a half-size
  // blur costs the software rasterizer four times the pixels for a glow that looks the same.
  Ensure(blurred, vw / 4, vh / 4);

  // The triangle must cover every pixel of its target: the scene's depth must not reject it, a
  // scissor box in screen coordinates must not cut the small images, and the first two passes must
  // overwrite rather than blend.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glBindVertexArray(vao);

  glBindFramebuffer(GL_FRAMEBUFFER, quarter.fbo);
  glViewport(0, 0, quarter.width, quarter.height);
  glUseProgram(bright.id);
  glUniform1i(bright.uTex, 0);
  glUniform1f(uThreshold, g->GetFloat("_Threshold", 0.2f));
  // One texel here is one screen pixel. The first quarter-size pixel has its centre at 2, so the
  // half-texel taps land on 1.5 and 2.5, the middle 2 x 2 of its 4 x 4 block.
  glUniform2f(bright.uTexel, 1.0f / static_cast<float>(vw), 1.0f / static_cast<float>(vh));
  glDrawArrays(GL_TRIANGLES, 0, 3);

  glBindFramebuffer(GL_FRAMEBUFFER, blurred.fbo);
  glViewport(0, 0, blurred.width, blurred.height);
  glBindTexture(GL_TEXTURE_2D, quarter.texture);
  glUseProgram(blur.id);
  glUniform1i(blur.uTex, 0);
  glUniform1f(uBlur, g->GetFloat("_BlurAmount", 2));
  // Texels are now those of the quarter-size image, so a _BlurAmount of 2 reaches about 8 screen
  // pixels to each side.
  glUniform2f(blur.uTexel, 1.0f / static_cast<float>(quarter.width), 1.0f / static_cast<float>(quarter.height));
  glDrawArrays(GL_TRIANGLES, 0, 3);

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(vx, vy, vw, vh);
  glBindTexture(GL_TEXTURE_2D, blurred.texture);
  glUseProgram(composite.id);
  glUniform1i(composite.uTex, 0);
  float amount = g->GetFloat("_BloomAmount", 1);
  Vector4 c = g->GetVector("_BloomColor", {1, 1, 1, 1});
  glUniform3f(uTint, c.x * amount, c.y * amount, c.z * amount);
  glEnable(GL_BLEND);
  // One plus one adds the glow to the frame; an 8-bit screen caps the sum at full brightness. The
  // usual alpha blend function is put back after the draw.
  glBlendFunc(GL_ONE, GL_ONE);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
}

}  // namespace Platform
