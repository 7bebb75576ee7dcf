#pragma once
// Which opaque pieces of the scene are drawn merged. A piece that has kept still (same world
// matrix, mesh, texture, colour and highlight) for a few frames joins the batch of its
// group: the pieces sharing a texture and highlight strength, baked into one vertex buffer in
// world space and drawn with one call. A member that moves, changes, is disabled or destroyed
// leaves at once and is drawn on its own again; its group is baked anew without it, and it
// comes back once it has kept still again. Knows nothing of the engine or OpenGL.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Platform {

class StaticBatches {
 public:
  // Frames a piece that has moved or changed must keep still before it is batched again (half
  // a second at 60 fps), so a car being dragged about does not bake its batch over and over.
  static constexpr int SETTLE_FRAMES = 30;
  // Frames a piece never seen to change keeps still before it is batched: the scenery of a level
  // that has just started is merged at once.
  static constexpr int FIRST_SETTLE_FRAMES = 2;

  // One opaque piece as drawn this frame; id tells the pieces apart from frame to frame.
  struct Piece {
    const void* id = nullptr;
    std::string_view mesh, texture;
    const float* color = nullptr;  // r, g, b, a
    float specular = 0;
    const float* model = nullptr;  // world matrix, 16 floats column-major
  };
  struct Group {
    std::string texture;
    float specular = 0;
    std::vector<size_t> members;  // indices into this frame's pieces that the batch draws
    bool rebuild = false;         // the members changed this frame: bake the batch again
  };

  // Takes this frame's opaque pieces (each id once); Groups() and Loose() then say how each is drawn.
  void Update(const std::vector<Piece>& pieces);
  const std::vector<Group>& Groups() const { return groups; }
  // Indices into this frame's pieces drawn one by one (new, moving or lately changed).
  const std::vector<size_t>& Loose() const { return loose; }
  // Where a batch's picture changed this frame: a piece that left a batch, as it was when
  // batched, or one that joined, as it is now.
  struct Change {
    std::string mesh;
    float model[16] = {};
  };
  const std::vector<Change>& Changes() const { return changes; }

 private:
  struct Record {
    std::string mesh, texture;
    float color[4] = {}, specular = 0, model[16] = {};
    int still = 0;  // frames unchanged, up to SETTLE_FRAMES
    bool moved = false;  // changed since it was first drawn
    size_t group = 0;
    bool batched = false;
    uint64_t seen = 0;
  };
  static bool Same(const Record& r, const Piece& p);
  static bool Settled(const Record& r) { return r.still >= (r.moved ? SETTLE_FRAMES : FIRST_SETTLE_FRAMES); }
  void Changed(const Record& r);
  size_t GroupOf(std::string_view texture, float specular);

  std::unordered_map<const void*, Record> records;
  std::vector<Group> groups;
  std::vector<size_t> loose;
  std::vector<Change> changes;
  std::vector<Record*> current;  // this frame's record of each piece
  std::vector<char> dirty;
  uint64_t frame = 0;
};

}  // namespace Platform
