/*
 * Reads and writes the level text and measures which grid cells a mesh's texture coordinates
 * cover. CellOf maps a coordinate to its cell; ReachableCells uses it to pick the candidate cells
 * of each triangle, then clips the triangle to each candidate and keeps those with enough area
 * left. The count of these cells is what TargetProblem compares with a level's target. No state is
 * kept between calls.
 */
#include "minigames/CarWash/model/Wash.h"

#include <algorithm>
#include <cmath>

namespace CarWash::Wash {

using Platform::Vector2;

namespace {
bool PlainName(const std::string& s) {
  if (s.empty() || s.size() > MAX_CAR_NAME || s.front() == '/' || s.back() == '/') return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // Looking one character ahead stays in range because a trailing slash was refused above. "a/b"
    // passes, "a//b" does not.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                    (c == '/' && s[i + 1] != '/');
    if (!ok) return false;
  }
  return true;
}

// The polygon `in` cut to the side of an axis line where keep(point) holds.
template <class Keep, class Cross>
std::vector<Vector2> Clip(const std::vector<Vector2>& in, Keep keep, Cross cross) {
  std::vector<Vector2> out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const Vector2 a = in[i], b = in[(i + 1) % in.size()];
    const bool ka = keep(a), kb = keep(b);
    if (ka) out.push_back(a);
    // A crossing is computed only when the ends lie on different sides, so the divisor in cross is
    // not zero. Cutting (0,0), (1,0), (0,1) to x >= 0.5 gives (0.5,0), (1,0), (0.5,0.5).
    if (ka != kb) out.push_back(cross(a, b));
  }
  return out;
}

float Area(const std::vector<Vector2>& p) {
  float a = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Vector2 u = p[i], w = p[(i + 1) % p.size()];
    a += u.x * w.y - w.x * u.y;
  }
  // The sign depends on the winding, so mirrored texture triangles count like the others.
  return std::fabs(a) * 0.5f;
}

// The area of a triangle inside the rectangle [x0, x1] × [y0, y1].
float AreaInside(Vector2 a, Vector2 b, Vector2 c, float x0, float x1, float y0, float y1) {
  std::vector<Vector2> p{a, b, c};
  auto atX = [](float x) {
    return [x](Vector2 s, Vector2 e) { return Vector2{x, s.y + (e.y - s.y) * (x - s.x) / (e.x - s.x)}; };
  };
  auto atY = [](float y) {
    return [y](Vector2 s, Vector2 e) { return Vector2{s.x + (e.x - s.x) * (y - s.y) / (e.y - s.y), y}; };
  };
  // Each cut works on what the previous one left; once fewer than three points remain there is no
  // area and the other cuts are skipped.
  p = Clip(p, [x0](Vector2 q) { return q.x >= x0; }, atX(x0));
  if (p.size() >= 3) p = Clip(p, [x1](Vector2 q) { return q.x <= x1; }, atX(x1));
  if (p.size() >= 3) p = Clip(p, [y0](Vector2 q) { return q.y >= y0; }, atY(y0));
  if (p.size() >= 3) p = Clip(p, [y1](Vector2 q) { return q.y <= y1; }, atY(y1));
  return p.size() >= 3 ? Area(p) : 0;
}
}  // namespace

LevelText ReadLevel(LevelData::Reader& r) {
  LevelText l;
  l.maxScore = r.Int("target cells", 1, CELL_COUNT);
  // Taken before the word is read, so that a bad name is reported at its own token.
  const int at = r.Index();
  l.carName = r.Word("car template name");
  if (!PlainName(l.carName)) r.Fail(at, "a car template name (letters, digits, '_', '-', '/'; at most 64)");
  r.End();
  return l;
}

LevelText ReadPlayableLevel(LevelData::Reader& r) { return ReadLevel(r); }

LevelText LoadLevelText(std::string_view text, const std::string& source) {
  return LevelData::ReadText(text, source, ReadPlayableLevel);
}

// The inverse of ReadLevel: target 20 and car Classic give "20 Classic" and a line end.
std::string FormatLevelText(const LevelText& l) { return std::to_string(l.maxScore) + " " + l.carName + "\n"; }

int CellOf(Vector2 uv) {
  auto axis = [](float t) {
    const float s = t * MAXUV_NUMBER;
    if (!(s > 0)) return 0;  // negative and NaN
    // Limited before the cast, since converting a float too large for int is undefined. So u = 1
    // lands in column 9, and (0.37, 0.82) gives 3 + 8 × 10 = 83.
    if (s >= MAXUV_NUMBER - 1) return MAXUV_NUMBER - 1;
    return static_cast<int>(s);
  };
  return axis(uv.x) + axis(uv.y) * MAXUV_NUMBER;
}

Cells ReachableCells(const std::vector<Vector2>& uvs, const std::vector<uint32_t>& indices) {
  Cells cells{};
  // A sliver thinner than this share of a cell is no place a jet can be aimed at.
  constexpr float MIN_AREA = 1e-4f / CELL_COUNT;
  // An incomplete triple at the end of the list is ignored.
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    if (indices[i] >= uvs.size() || indices[i + 1] >= uvs.size() || indices[i + 2] >= uvs.size()) continue;
    const Vector2 a = uvs[indices[i]], b = uvs[indices[i + 1]], c = uvs[indices[i + 2]];
    // Coordinates past the square land in its edge cells, as a stamp's do.
    auto clampUv = [](Vector2 p) { return Vector2{std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f)}; };
    // The clamped corners only choose the range of cells to test; the area below comes from the
    // original ones. A triangle between u = 1.2 and 1.5 would clamp to a line without area, yet it
    // belongs to column 9.
    const Vector2 ca = clampUv(a), cb = clampUv(b), cc = clampUv(c);
    const float lo[2] = {std::min({ca.x, cb.x, cc.x}), std::min({ca.y, cb.y, cc.y})};
    const float hi[2] = {std::max({ca.x, cb.x, cc.x}), std::max({ca.y, cb.y, cc.y})};
    // With the other coordinate at 0, CellOf returns the bare column; for rows the result is
    // divided by 10. A triangle from u = 0.25 to 0.47 tests columns 2 to 4.
    const int c0 = CellOf({lo[0], 0}), c1 = CellOf({hi[0], 0});
    const int r0 = CellOf({0, lo[1]}) / MAXUV_NUMBER, r1 = CellOf({0, hi[1]}) / MAXUV_NUMBER;
    for (int row = r0; row <= r1; ++row)
      for (int col = c0; col <= c1; ++col) {
        const int cell = col + row * MAXUV_NUMBER;
        if (cells[static_cast<std::size_t>(cell)]) continue;
        const float x0 = static_cast<float>(col) / MAXUV_NUMBER, y0 = static_cast<float>(row) / MAXUV_NUMBER;
        // The edge cells reach past the square, where clamped coordinates land.
        const float x1 = col == MAXUV_NUMBER - 1 ? 2.0f : x0 + 1.0f / MAXUV_NUMBER;
        const float y1 = row == MAXUV_NUMBER - 1 ? 2.0f : y0 + 1.0f / MAXUV_NUMBER;
        // Each triangle must pass the limit alone, as slivers of several are not added up. The
        // limit is 0.000001 of the uv square, against 0.01 for a whole cell.
        if (AreaInside(a, b, c, col == 0 ? -1.0f : x0, x1, row == 0 ? -1.0f : y0, y1) > MIN_AREA)
          cells[static_cast<std::size_t>(cell)] = true;
      }
  }
  return cells;
}

int CountCells(const Cells& cells) { return static_cast<int>(std::count(cells.begin(), cells.end(), true)); }

std::string TargetProblem(const LevelText& level, int reachable) {
  // A target equal to the reachable count passes, which means cleaning every cell the body covers.
  if (level.maxScore <= reachable) return "";
  return "the target of " + std::to_string(level.maxScore) + " cells can never be reached: the texture coordinates of " +
         level.carName + " cover only " + std::to_string(reachable) + " of the " + std::to_string(CELL_COUNT) + " cells";
}

}  // namespace CarWash::Wash
