#pragma once
// A cheap bloom over the drawn scene, on while the global shader value "_GlowEnabled" is set
// (the rhythm level's glow): the bright parts of the frame (above "_Threshold") are taken into a
// quarter-size image, blurred into another ("_BlurAmount" texels) and added back over the frame
// ("_BloomAmount" times "_BloomColor").
#include "platform/window/GL.h"

namespace Platform {

class Engine;

class GlowPass {
 public:
  GlowPass();
  ~GlowPass();
  // Applies the glow to the viewport of the default framebuffer when the scene asks for it.
  void Apply(Engine& engine, int vx, int vy, int vw, int vh);

 private:
  struct Target {
    GLuint fbo = 0, texture = 0;
    int width = 0, height = 0;
  };
  void Ensure(Target& t, int width, int height);
  void Release(Target& t);
  struct Stage {
    GLuint id = 0;
    GLint uTex = -1, uTexel = -1;
  };
  Stage bright, blur, composite;
  GLuint vao = 0, frame = 0;
  int frameW = 0, frameH = 0;
  GLint uThreshold = -1, uBlur = -1, uTint = -1;
  Target quarter, blurred;
};

}  // namespace Platform
