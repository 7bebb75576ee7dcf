/*
 * Makes random boards until one meets the options. Generate builds a Layout per try, which lays a
 * source, road and sink for each colour, fills empty cells with decoys and then turns the roads at
 * random. The board is kept only if it is valid, not already solved and solvable within the wanted
 * number of moves. The draws come from one seeded generator, so adding, removing or reordering a
 * draw changes the board a seed gives.
 */
#include "minigames/RoadBuild/puzzle/Generator.h"

#include <algorithm>
#include <stdexcept>

namespace RoadBuild::Puzzle {

double DefaultFov(int width, int height) {
  const int side = std::max(width, height);
  // Six degrees per cell around 50 at side 5: side 7 gives 62, side 3 gives 38 and is raised to
  // 40, side 10 gives 80 and is cut to 75.
  return std::clamp(50.0 + 6.0 * (side - 5), 40.0, 75.0);
}

// Draws from low to high, both included, without bias; low must not exceed high. The standard
// leaves the algorithm of uniform_int_distribution open, while this gives the same numbers for a
// seed on every platform.
int UniformInt(std::mt19937& rng, int low, int high) {
  const auto range = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
  // The largest multiple of range that fits in 32 bits. For range 100 it is 4294967200, so the top
  // 96 values are drawn again; keeping them would favour the low remainders.
  const std::uint64_t limit = (std::uint64_t{1} << 32) / range * range;
  std::uint64_t draw = rng();
  while (draw >= limit) draw = rng();
  return static_cast<int>(low + static_cast<std::int64_t>(draw % range));
}

namespace {

constexpr const char* DECOR[] = {"Decor/Tree", "Decor/Lamp", "Decor/Bush", "Decor/Cone"};

// The lanes (pairs of sides) a road kind joins at direction r.
std::vector<std::pair<int, int>> Lanes(std::string_view kind, int r) {
  const BlockKind* k = FindKind(kind);
  std::vector<std::pair<int, int>> lanes;
  for (const LinkDef& l : k->links) {
    int a = (l.start + r) % 4, b = (l.end + r) % 4;
    // Sorting the pair makes both directions of travel the same lane, so links 2 to 1 and 1 to 2
    // both give (1, 2).
    lanes.emplace_back(std::min(a, b), std::max(a, b));
  }
  return lanes;
}

bool Joins(std::string_view kind, int r, int a, int b) {
  auto lanes = Lanes(kind, r);
  return std::find(lanes.begin(), lanes.end(), std::pair{std::min(a, b), std::max(a, b)}) != lanes.end();
}

// One board under construction. grid holds each cell's index into board.blocks, or -1 when empty,
// and must stay in step with the list. Routes go first, as they need free cells and unturned
// straights to cross; Scramble follows the routes, and Sort comes last because it makes the grid's
// indices stale. The options and the random generator are held by reference and must outlive the
// layout.
class Layout {
 public:
  Layout(const GenerateOptions& o, std::mt19937& r) : opt(o), rng(r) {
    board.tutorial = o.tutorial;
    board.width = o.width;
    board.height = o.height;
    board.fov = o.fov > 0 ? o.fov : DefaultFov(o.width, o.height);
    grid.assign(static_cast<std::size_t>(o.width * o.height), -1);
  }

  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < opt.width && y < opt.height; }
  int& At(int x, int y) { return grid[static_cast<std::size_t>(y * opt.width + x)]; }

  // Callers pass empty cells only; a second block on a cell would stay in the list and fail
  // Validate as an overlap.
  int Place(int x, int y, int dir, const std::string& name, int color = -1) {
    board.blocks.push_back({x, y, dir, name, color, -1});
    At(x, y) = static_cast<int>(board.blocks.size()) - 1;
    return At(x, y);
  }

  // A road block joining sides a and b: a straight or a curve, now and then a T or a double curve.
  void PlaceRoad(int x, int y, int a, int b) {
    std::string kind = (a + 2) % 4 == b ? "Straight" : "Curve";
    // A T can replace either shape, because its three open sides include both straight and curved
    // lanes. A double curve only replaces a curve.
    if (UniformInt(rng, 0, 99) < opt.teePercent) {
      kind = "T";
    } else if (kind == "Curve" && opt.doubleCurvePercent > 0 && UniformInt(rng, 0, 99) < opt.doubleCurvePercent) {
      kind = "DoubleCurve";
    }
    std::vector<int> dirs;
    for (int r = 0; r < 4; ++r)
      if (Joins(kind, r, a, b)) dirs.push_back(r);
    Place(x, y, dirs[static_cast<std::size_t>(UniformInt(rng, 0, static_cast<int>(dirs.size()) - 1))], kind);
  }

  // One colour's source, road and sink; false when no room was found.
  bool LayRoute(int color) {
    // An attempt walks at random from a source and touches the board only after finding a place
    // for the sink, so a failed one leaves nothing behind.
    for (int attempt = 0; attempt < 50; ++attempt) {
      int sx = UniformInt(rng, 0, opt.width - 1), sy = UniformInt(rng, 0, opt.height - 1);
      int d = UniformInt(rng, 0, 3);
      int fx = sx + DX[static_cast<std::size_t>(d)], fy = sy + DY[static_cast<std::size_t>(d)];
      if (At(sx, sy) >= 0 || !Inside(fx, fy) || At(fx, fy) >= 0) continue;
      // Cells of the road, each with the side it is entered through; crossings are marked.
      struct Step {
        int x, y, entry;
        bool cross;
      };
      std::vector<Step> path{{fx, fy, OP[static_cast<std::size_t>(d)], false}};
      // Marks the cells of this walk, which the grid does not show yet. Crossed cells need no
      // mark, as they are already occupied in the grid.
      std::vector<char> taken(grid.size(), 0);
      taken[static_cast<std::size_t>(sy * opt.width + sx)] = 1;
      taken[static_cast<std::size_t>(fy * opt.width + fx)] = 1;
      // On a 5x5 board with minRoute 3 this draws 3 to 8 cells, crossed cells included. It is a
      // lower bound: a walk with no free side at that point goes on over a crossing.
      const int length = UniformInt(rng, opt.minRoute, opt.minRoute + (opt.width + opt.height) / 2);
      int sinkX = -1, sinkY = -1, sinkSide = -1;
      const auto freeCell = [&](int x, int y) { return Inside(x, y) && At(x, y) < 0 && !taken[static_cast<std::size_t>(y * opt.width + x)]; };
      while (true) {
        const Step cur = path.back();
        std::vector<int> sides;
        for (int s = 0; s < 4; ++s)
          if (freeCell(cur.x + DX[static_cast<std::size_t>(s)], cur.y + DY[static_cast<std::size_t>(s)])) sides.push_back(s);
        if (static_cast<int>(path.size()) >= length && !sides.empty()) {
          sinkSide = sides[static_cast<std::size_t>(UniformInt(rng, 0, static_cast<int>(sides.size()) - 1))];
          sinkX = cur.x + DX[static_cast<std::size_t>(sinkSide)];
          sinkY = cur.y + DY[static_cast<std::size_t>(sinkSide)];
          break;
        }
        // Crossing another colour's straight road at right angles, onto the free cell beyond.
        std::vector<int> crossings;
        for (int s = 0; s < 4; ++s) {
          int cx = cur.x + DX[static_cast<std::size_t>(s)], cy = cur.y + DY[static_cast<std::size_t>(s)];
          if (!Inside(cx, cy) || At(cx, cy) < 0) continue;
          const Block& other = board.blocks[static_cast<std::size_t>(At(cx, cy))];
          // Even directions run north-south and odd ones east-west, as do even and odd sides, so
          // equal parity would mean driving along the road instead of across it.
          if (other.name != "Straight" || other.dir % 2 == s % 2) continue;
          if (freeCell(cx + DX[static_cast<std::size_t>(s)], cy + DY[static_cast<std::size_t>(s)])) crossings.push_back(s);
        }
        // A dead end leaves sinkSide at -1, which starts the next attempt.
        if (sides.empty() && crossings.empty()) break;
        const bool cross = !crossings.empty() && (sides.empty() || UniformInt(rng, 0, 99) < opt.crossPercent);
        const std::vector<int>& from = cross ? crossings : sides;
        const int s = from[static_cast<std::size_t>(UniformInt(rng, 0, static_cast<int>(from.size()) - 1))];
        int nx = cur.x + DX[static_cast<std::size_t>(s)], ny = cur.y + DY[static_cast<std::size_t>(s)];
        if (cross) {
          path.push_back({nx, ny, OP[static_cast<std::size_t>(s)], true});
          nx += DX[static_cast<std::size_t>(s)];
          ny += DY[static_cast<std::size_t>(s)];
        }
        path.push_back({nx, ny, OP[static_cast<std::size_t>(s)], false});
        taken[static_cast<std::size_t>(ny * opt.width + nx)] = 1;
      }
      if (sinkSide < 0) continue;
      Place(sx, sy, d, "Source", color);
      for (std::size_t i = 0; i < path.size(); ++i) {
        const Step& p = path[i];
        // The exit is the side facing the next cell: if that one is entered through side 2, this
        // one is left through side 0.
        int exit = i + 1 < path.size() ? OP[static_cast<std::size_t>(path[i + 1].entry)] : sinkSide;
        if (p.cross) {
          // The straight becomes a Cross in place, so its index in the grid holds and the earlier
          // colour keeps its lane. Direction 0 will do, since a Cross behaves the same at each
          // turn.
          board.blocks[static_cast<std::size_t>(At(p.x, p.y))].name = "Cross";
          board.blocks[static_cast<std::size_t>(At(p.x, p.y))].dir = 0;
        } else {
          PlaceRoad(p.x, p.y, p.entry, exit);
        }
      }
      // A sink is open on the side it faces, so it is turned back towards the last road cell.
      Place(sinkX, sinkY, OP[static_cast<std::size_t>(sinkSide)], "Sink", color);
      return true;
    }
    return false;
  }

  void AddDecoys() {
    static const char* kinds[] = {"Straight", "Curve", "Curve", "T", "DoubleCurve"};
    // Curve is listed twice to double its weight: half the decoys without double curves, two
    // fifths with them.
    const int last = opt.doubleCurvePercent > 0 ? 4 : 3;
    for (int x = 0; x < opt.width; ++x)
      for (int y = 0; y < opt.height; ++y)
        if (At(x, y) < 0 && UniformInt(rng, 0, 99) < opt.decoyPercent) Place(x, y, UniformInt(rng, 0, 3), kinds[UniformInt(rng, 0, last)]);
  }

  bool ShowsRequiredKinds() const {
    // Decoys count as well, so this runs after AddDecoys. A Cross comes only from crossing an
    // earlier colour's road, so requiring one with a single colour uses up all the tries.
    for (const std::string& kind : opt.requiredKinds)
      if (std::none_of(board.blocks.begin(), board.blocks.end(), [&](const Block& k) { return k.name == kind; })) return false;
    return true;
  }

  void Scramble() {
    // Sources and sinks are not turned. Zero turns is a possible draw, so a board may come out
    // still solved; Generate filters those out.
    for (Block& k : board.blocks)
      if (FindKind(k.name)->type == BlockType::ROAD) k.dir = (k.dir + UniformInt(rng, 0, 3)) % 4;
  }

  void AddCorners() {
    const int n = UniformInt(rng, 2, 4);
    for (int i = 0; i < n; ++i) board.corners.push_back({i, DECOR[UniformInt(rng, 0, 3)]});
  }

  // Blocks in row-major order read best in the data file.
  void Sort() {
    std::stable_sort(board.blocks.begin(), board.blocks.end(),
                     [](const Block& a, const Block& b) { return a.y != b.y ? a.y > b.y : a.x < b.x; });
  }

  Board board;

 private:
  const GenerateOptions& opt;
  std::mt19937& rng;
  std::vector<int> grid;
};

}  // namespace

GenerateResult Generate(const GenerateOptions& o) {
  if (o.width < 2 || o.height < 2 || o.width > MAX_SIDE || o.height > MAX_SIDE)
    throw std::invalid_argument("width and height must be 2.." + std::to_string(MAX_SIDE));
  if (o.colors < 1 || o.colors > COLOR_COUNT) throw std::invalid_argument("colours must be 1.." + std::to_string(COLOR_COUNT));
  if (o.minMoves < 1 || (o.maxMoves != 0 && o.maxMoves < o.minMoves))
    throw std::invalid_argument("minimum taps must be at least 1, the maximum 0 or at least the minimum");
  if (o.minRoute < 1) throw std::invalid_argument("routes need at least one road cell");
  for (const std::string& kind : o.requiredKinds)
    if (!FindKind(kind) || FindKind(kind)->type != BlockType::ROAD) throw std::invalid_argument("no road block kind '" + kind + "'");
  GenerateResult result;
  // Shared by all tries, so each one continues the sequence instead of repeating the same board.
  std::mt19937 rng(o.seed);
  for (int tried = 1; tried <= o.maxBoards; ++tried) {
    result.boardsTried = tried;
    Layout layout(o, rng);
    bool ok = true;
    for (int c = 0; c < o.colors && ok; ++c) ok = layout.LayRoute(c);
    if (!ok) continue;
    layout.AddDecoys();
    if (!layout.ShowsRequiredKinds()) continue;
    layout.Scramble();
    layout.AddCorners();
    layout.Sort();
    // The cheap checks come before Solve, which then runs only on valid boards that still need a
    // turn.
    if (!Validate(layout.board).empty() || Reach(layout.board).Solved()) continue;
    SolveResult solve = Solve(layout.board, o.positionBudget);
    if (!solve.solvable || solve.moves < o.minMoves || (o.maxMoves > 0 && solve.moves > o.maxMoves)) continue;
    result.found = true;
    result.board = std::move(layout.board);
    result.solve = std::move(solve);
    return result;
  }
  // Reads "4..8 taps" with a maximum and "4+ taps" when the maximum is 0, meaning no upper limit.
  result.message = "no board needing " + std::to_string(o.minMoves) +
                   (o.maxMoves > 0 ? ".." + std::to_string(o.maxMoves) : "+") + " taps in " +
                   std::to_string(o.maxBoards) + " boards";
  return result;
}

}  // namespace RoadBuild::Puzzle
