#pragma once
// The painted side of a mesh: a PaintCanvas on the object with the MeshRenderer (and usually the
// MeshCollider) keeps that mesh's paint mask. Every way of painting (a ray-cast hit, a world
// point, the nearest surface point, a texture coordinate) ends in PaintUV, which a game may
// extend through OnPaintUV (a coverage count, say). In the window the canvas's layer, a texture
// tinted by `layerColor`, is drawn over the mesh's own look where the mask is unpainted, so
// painting takes the layer off (dirt washed away); headless the same mask is all there is.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Components.h"
#include "platform/engine/Mesh.h"
#include "platform/paint/PaintMask.h"

namespace Platform {

class PaintCanvas : public Component {
 public:
  int resolution = 128;          // mask texels a side
  std::string layerTexture;      // resource path of the layer's picture (empty: plain colour)
  Color layerColor{0.45f, 0.36f, 0.25f, 0.95f};
  float layerTiling = 1;         // repeats of the picture across the uv square
  bool layerShown = true;        // false shows the mesh as if fully painted
  // Also the fields of a game's canvas that extends this one.
  template <class C>
  static void Describe(Fields<C>& f) {
    f("resolution", &PaintCanvas::resolution)("layerTexture", &PaintCanvas::layerTexture)(
        "layerColor", &PaintCanvas::layerColor)("layerTiling", &PaintCanvas::layerTiling)("layerShown",
                                                                                        &PaintCanvas::layerShown);
  }

  void OnCreated() override;
  // Every texel unpainted again.
  void ResetPaint();
  // Paints (or erases) at a texture coordinate; true when the mask changed.
  bool PaintUV(Vector2 uv, const Brush& brush, bool erase = false);
  // At a hit's texture coordinate on a mesh collider, else at the surface point nearest the hit.
  bool PaintHit(const RaycastHit& hit, const Brush& brush, bool erase = false);
  // At the surface point of this object's mesh nearest a world point.
  bool PaintNearestSurfacePoint(Vector3 world, const Brush& brush, bool erase = false);
  // The texture coordinate of the surface point of the mesh nearest a world point; false
  // without a mesh.
  bool NearestSurfaceUV(Vector3 world, Vector2& uv);

  // Another renderer shows this canvas's layer too, at its own texture coordinates (a car's
  // parts sharing the body's look).
  void ShareLayer(MeshRenderer& renderer);
  // Whether the layer is drawn over this renderer: the canvas's own object's or a shared one.
  bool Draws(const MeshRenderer& renderer) const;
  // The renderers the layer is drawn over (the own one first), leaving out destroyed ones.
  std::vector<MeshRenderer*> LayerRenderers() const;

  PaintMask& Mask() { return *mask; }
  const PaintMask& Mask() const { return *mask; }

 protected:
  // Runs at the start of every uv painting step, erasing too, before the stamp.
  virtual void OnPaintUV(Vector2 /*uv*/, bool /*erase*/) {}

 private:
  std::unique_ptr<PaintMask> mask = std::make_unique<PaintMask>(128);
  std::vector<Handle<MeshRenderer>> shared;
  std::string meshLoaded;
  MeshData mesh;
};

// Registers "PaintCanvas".
void RegisterPaintComponents();

}  // namespace Platform
