#include "minigames/RoadFill/puzzle/Similarity.h"

#include <algorithm>
#include <vector>

namespace RoadFill::Puzzle {

namespace {

// A board as a plain picture of cell kinds, rows from y = 0 up.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<char> kinds;  // [y * width + x]
  char At(int x, int y) const { return kinds[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
};

Picture PictureOf(const Grid& g) {
  Picture p{g.width, g.height, g.cells};
  if (g.Inside(g.start)) p.kinds[g.Index(g.start)] = 'S';
  return p;
}

// Symmetry k (0..7): k & 3 quarter turns, then a mirror when k >= 4.
Picture Transformed(const Picture& p, int k) {
  const bool swap = (k & 1) != 0;
  Picture out{swap ? p.height : p.width, swap ? p.width : p.height, {}};
  out.kinds.resize(p.kinds.size());
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      int nx = x, ny = y;
      for (int turn = 0; turn < (k & 3); ++turn) {
        const int w = turn % 2 == 0 ? p.width : p.height;  // width of the picture being turned
        const int tx = ny, ty = w - 1 - nx;
        nx = tx;
        ny = ty;
      }
      if (k >= 4) nx = out.width - 1 - nx;
      out.kinds[static_cast<std::size_t>(ny) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(nx)] = p.At(x, y);
    }
  }
  return out;
}

}  // namespace

double SharedCells(const Grid& a, const Grid& b) {
  const Picture pb = PictureOf(b);
  const Picture pa = PictureOf(a);
  const double larger = std::max(static_cast<double>(a.cells.size()), static_cast<double>(b.cells.size()));
  int best = 0;
  for (int k = 0; k < 8; ++k) {
    const Picture t = Transformed(pa, k);
    // t's cell (x, y) lies on b's cell (x + ox, y + oy).
    for (int oy = 1 - t.height; oy < pb.height; ++oy) {
      for (int ox = 1 - t.width; ox < pb.width; ++ox) {
        int same = 0;
        for (int y = std::max(0, -oy); y < t.height && y + oy < pb.height; ++y) {
          for (int x = std::max(0, -ox); x < t.width && x + ox < pb.width; ++x) {
            same += t.At(x, y) == pb.At(x + ox, y + oy) ? 1 : 0;
          }
        }
        best = std::max(best, same);
      }
    }
  }
  return larger > 0 ? best / larger : 0.0;
}

}  // namespace RoadFill::Puzzle
