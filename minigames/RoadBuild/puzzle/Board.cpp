/*
 * Turns level text into a Board and back, checks that the board can be played, and works out which
 * sinks the coloured roads reach. Text goes through ReadBoard, followed by Validate when the board
 * is meant for play. The search indexes cells and dereferences kinds unchecked, so it relies on
 * Validate having found nothing. Reach drives a SearchMachine, which follows links from the
 * sources over a stack of (cell, entry side) states. Blocks name their kind as text, and FindKind
 * resolves the name in the one table that Kinds holds.
 */
#include "minigames/RoadBuild/puzzle/Board.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <sstream>

#include "core/leveldata/LevelData.h"
#include "minigames/RoadBuild/puzzle/Search.h"

namespace RoadBuild::Puzzle {

int RotateMask(int mask, int num) {
  int out = 0;
  for (int s = 0; s < 4; ++s)
    if (mask & (1 << s)) out |= 1 << ((s + num) % 4);
  return out;
}

namespace {

// Per start side, the ends of the links with that start, in link order: all the search sees.
std::array<std::vector<int>, 4> Signature(const BlockKind& kind, int num) {
  std::array<std::vector<int>, 4> ends;
  for (const LinkDef& l : kind.links) ends[static_cast<std::size_t>((l.start + num) % 4)].push_back((l.end + num) % 4);
  return ends;
}

// A road's period is the smallest turn that leaves both its links per start side and its entry
// mask unchanged. Straight gets 2, because a half turn only swaps its two links; Cross gets 1; T
// and Curve get 4. The loop cannot end without a match, since four turns are the identity. Sources
// and sinks keep 4.
BlockKind Make(std::string_view name, BlockType type, std::vector<LinkDef> links, int mask) {
  BlockKind k{name, type, std::move(links), mask, 4};
  if (type == BlockType::ROAD) {
    for (int p = 1; p <= 4; ++p)
      if (Signature(k, p) == Signature(k, 0) && RotateMask(mask, p) == mask) {
        k.period = p;
        break;
      }
  }
  return k;
}

}  // namespace

// Built once on first use and not changed afterwards, so the pointers FindKind hands out stay
// valid. Trace and Advance pack a link's index into the low four bits of a step, so a kind may
// have at most 16 links; T, the largest, has 6.
const std::vector<BlockKind>& Kinds() {
  // The same links and masks as the block templates under content/Prefabs/RoadBuild.
  static const std::vector<BlockKind> kinds{
      Make("Straight", BlockType::ROAD, {{2, 0, 0, false}, {0, 2, 0, true}}, 0b0101),
      Make("Curve", BlockType::ROAD, {{2, 1, 0, false}, {1, 2, 0, true}}, 0b0110),
      Make("Cross", BlockType::ROAD, {{2, 0, 0, false}, {0, 2, 0, true}, {3, 1, 1, false}, {1, 3, 1, true}}, 0b1111),
      Make("T", BlockType::ROAD,
           {{3, 1, 0, false}, {1, 3, 0, true}, {2, 1, 1, false}, {1, 2, 1, true}, {3, 2, 2, false}, {2, 3, 2, true}},
           0b1110),
      Make("DoubleCurve", BlockType::ROAD, {{2, 1, 0, false}, {1, 2, 0, true}, {0, 3, 1, false}, {3, 0, 1, true}},
           0b1111),
      Make("Source", BlockType::SOURCE, {{0, 0, 0, false}}, 0),
      Make("Sink", BlockType::SINK, {{0, 2, 0, false}}, 0b0001),
  };
  return kinds;
}

const BlockKind* FindKind(std::string_view name) {
  for (const BlockKind& k : Kinds())
    if (k.name == name) return &k;
  return nullptr;
}

// The order of the reads is the file format. Validate relies on it to point at the failing token:
// from a record's first token, the direction is at +2, the template name at +3 and the colour at
// +4.
Board ReadBoard(LevelData::Reader& r) {
  Board b;
  b.tutorial = r.Word("tutorial name or 'none'");
  b.width = r.PositiveCount("width", MAX_SIDE);
  b.height = r.PositiveCount("height", MAX_SIDE);
  b.fov = r.Decimal("camera field of view");
  const int n = r.Count("number of decorations", MAX_DECORATIONS);
  for (int i = 0; i < n; ++i) {
    Corner c;
    c.id = r.Int("corner id of decoration " + std::to_string(i));
    c.path = r.Word("template name of decoration " + std::to_string(i));
    b.corners.push_back(c);
  }
  while (r.NextRecord(b.blocks.size(), MAX_BLOCKS, "blocks")) {
    // The count of blocks read so far is also the index of the one being read, so messages number
    // blocks from 0, as Validate does.
    const std::string name = "block " + std::to_string(b.blocks.size());
    Block k;
    k.tokenIndex = r.Index();
    k.x = r.Int("column of " + name);
    k.y = r.Int("row of " + name);
    k.dir = r.Int("direction of " + name);
    k.name = r.Word("template name of " + name);
    if (k.name == "Source" || k.name == "Sink") k.color = r.Int("colour id of " + name);
    b.blocks.push_back(std::move(k));
  }
  return b;
}

Board ReadPlayableBoard(LevelData::Reader& r) {
  Board b = ReadBoard(r);
  // The problems are joined with "; " into one failure, so an author sees them together; -1 is
  // passed because they belong to no single token.
  if (const std::vector<Problem> problems = Validate(b); !problems.empty()) {
    std::string all;
    for (const Problem& p : problems) all += (all.empty() ? "" : "; ") + p.message;
    r.Fail(-1, all);
  }
  return b;
}

Board ParseBoardText(std::string_view text, const std::string& file) { return LevelData::ReadText(text, file, ReadBoard); }

Board LoadBoardText(std::string_view text, const std::string& file) {
  return LevelData::ReadText(text, file, ReadPlayableBoard);
}

// Writes the fields in the order ReadBoard takes them, with a colour only for Source and Sink, so
// the text can be read back. The field of view keeps one decimal, so finer values do not survive a
// round trip; to_chars prints a point whatever the locale.
std::string FormatBoard(const Board& b) {
  std::array<char, 32> fov{};
  auto w = std::to_chars(fov.data(), fov.data() + fov.size(), b.fov, std::chars_format::fixed, 1);
  std::ostringstream t;
  t << b.tutorial << '\n' << b.width << ' ' << b.height << ' ' << std::string(fov.data(), w.ptr) << '\n';
  t << b.corners.size() << '\n';
  for (const Corner& c : b.corners) t << c.id << ' ' << c.path << '\n';
  for (const Block& k : b.blocks) {
    t << k.x << ' ' << k.y << ' ' << k.dir << ' ' << k.name;
    if (k.name == "Source" || k.name == "Sink") t << ' ' << k.color;
    t << '\n';
  }
  return t.str();
}

std::vector<Problem> Validate(const Board& b) {
  std::vector<Problem> problems;
  // Holds the first block seen on each cell, or -1. Clamping negative sides to 0 keeps a bad size
  // from becoming a huge allocation; each block is then reported as outside instead.
  std::vector<int> owner(static_cast<std::size_t>(std::max(b.width, 0)) * static_cast<std::size_t>(std::max(b.height, 0)), -1);
  int sinks = 0;
  for (int i = 0; i < static_cast<int>(b.blocks.size()); ++i) {
    const Block& k = b.blocks[static_cast<std::size_t>(i)];
    std::string name = "block " + std::to_string(i) + " (token " + std::to_string(k.tokenIndex) + ")";
    auto report = [&](int token, const std::string& what) { problems.push_back({i, token, name + ": " + what}); };
    const BlockKind* kind = FindKind(k.name);
    if (!kind) report(k.tokenIndex + 3, "unknown block template '" + k.name + "'");
    if (k.dir < 0 || k.dir > 3) report(k.tokenIndex + 2, "direction " + std::to_string(k.dir) + " is not 0, 1, 2 or 3");
    if (kind && kind->type != BlockType::ROAD && (k.color < 0 || k.color >= COLOR_COUNT))
      report(k.tokenIndex + 4, "colour id " + std::to_string(k.color) + " lies outside the colour table (0.." +
                                   std::to_string(COLOR_COUNT - 1) + ")");
    if (kind && kind->type == BlockType::SINK) ++sinks;
    if (k.x < 0 || k.x >= b.width || k.y < 0 || k.y >= b.height) {
      report(k.tokenIndex, "cell (" + std::to_string(k.x) + ", " + std::to_string(k.y) + ") lies outside the " +
                               std::to_string(b.width) + "x" + std::to_string(b.height) + " board");
      // The cell index below is only valid inside the board, so a block outside skips the overlap
      // check.
      continue;
    }
    int& cell = owner[static_cast<std::size_t>(k.y) * static_cast<std::size_t>(b.width) + static_cast<std::size_t>(k.x)];
    // The first block keeps the cell, so a third block on it is reported against the first, not
    // the second.
    if (cell >= 0)
      report(k.tokenIndex, "overlaps block " + std::to_string(cell) + " at cell (" + std::to_string(k.x) + ", " +
                               std::to_string(k.y) + ")");
    else
      cell = i;
  }
  // Reported only when nothing else is wrong, because a misspelt sink name would otherwise produce
  // a second, misleading message.
  if (problems.empty() && sinks == 0) problems.push_back({-1, -1, "the board has no sink"});
  return problems;
}

std::string DescribeProblems(const std::vector<Problem>& problems) {
  std::string text;
  for (const Problem& p : problems) text += p.message + "\n";
  if (!text.empty()) text.pop_back();
  return text;
}

// Counts links rather than sinks, matching the search, which raises found once per sink link
// reached. Blocks of unknown kind add nothing.
int CarCount(const Board& b) {
  int n = 0;
  for (const Block& k : b.blocks)
    if (const BlockKind* kind = FindKind(k.name); kind && kind->type == BlockType::SINK)
      n += static_cast<int>(kind->links.size());
  return n;
}

// The machine starts with the directions of the records, and turned roads are then decided anew:
// direction 3 with 2 turns gives (3 + 2) % 4 = 1. Entries for sources and sinks are ignored, as
// are entries beyond the last block. Turns must not be negative.
ReachResult Reach(const Board& board, const std::vector<int>& turns) {
  SearchMachine m(board, true, true);
  for (std::size_t i = 0; i < turns.size() && i < board.blocks.size(); ++i)
    if (FindKind(board.blocks[i].name)->type == BlockType::ROAD) m.Decide(static_cast<int>(i), (board.blocks[i].dir + turns[i]) % 4);
  // With the rotations all decided, Advance has no block to ask about and runs straight to DONE,
  // so the body stays empty.
  while (m.Advance() != SearchMachine::DONE) {
  }
  ReachResult r;
  r.found = m.found;
  r.numCars = CarCount(board);
  r.routes = std::move(m.routes);
  r.roadColor = std::move(m.roadColor);
  return r;
}

// ---- the search machine ----

SearchMachine::SearchMachine(const Board& b, bool decided, bool keep)
    : board(&b), width(b.width), height(b.height), keepRoutes(keep) {
  cells.assign(static_cast<std::size_t>(width * height), -1);
  rotation.assign(b.blocks.size(), -1);
  markers.assign(static_cast<std::size_t>(width * height * 4), -1);
  backtrack.assign(markers.size(), -1);
  if (keep) roadColor.assign(cells.size(), -1);
  for (std::size_t i = 0; i < b.blocks.size(); ++i) {
    const Block& k = b.blocks[i];
    cells[static_cast<std::size_t>(k.y * width + k.x)] = static_cast<int>(i);
    if (decided || FindKind(k.name)->type != BlockType::ROAD) rotation[i] = static_cast<std::int8_t>(k.dir);
  }
  for (std::size_t i = 0; i < b.blocks.size(); ++i) {
    const Block& k = b.blocks[i];
    if (FindKind(k.name)->type != BlockType::SOURCE) continue;
    // A source is seeded as if entered through the side it faces: its only link starts and ends
    // there, so the road leaves through that side. The stack is last in, first out, so the last
    // source in the block list is explored first.
    stack.push_back({k.x, k.y, k.dir});
    markers[static_cast<std::size_t>(Slot(k.x, k.y, k.dir))] = static_cast<std::int8_t>(k.color);
    backtrack[static_cast<std::size_t>(Slot(k.x, k.y, k.dir))] = -1;
  }
}

// Walks the backtrack entries from a sink to its source and then reverses the cells, so the route
// runs in driving order. It needs the rotations unchanged since the search passed, because the
// entry side is recomputed from them.
void SearchMachine::Trace(int x, int y, int block, int link) {
  Route route{{x, y}};
  int b = block, l = link;
  for (;;) {
    const BlockKind* kind = FindKind(board->blocks[static_cast<std::size_t>(b)].name);
    int s = (kind->links[static_cast<std::size_t>(l)].start + rotation[static_cast<std::size_t>(b)]) % 4;
    int back = backtrack[static_cast<std::size_t>(Slot(x, y, s))];
    if (back < 0) break;
    // Steps back out through the entry side: a cell entered through side 2 (south) was reached by
    // moving north, so y drops by 1.
    x -= DX[static_cast<std::size_t>(OP[static_cast<std::size_t>(s)])];
    y -= DY[static_cast<std::size_t>(OP[static_cast<std::size_t>(s)])];
    // Undoes the packing block * 16 + link: 37 is block 2, link 5.
    b = back / 16;
    l = back % 16;
    route.push_back({x, y});
  }
  std::reverse(route.begin(), route.end());
  routes.push_back(std::move(route));
}

// Runs the depth-first search until it ends or meets an undecided block, whose index it returns.
// The position lives in the members (expanding, current, next), so after a Decide the next call
// goes on where it stopped. A slot is marked before it is pushed and refused once marked, so loops
// in the road end. The first colour to enter a slot keeps it.
int SearchMachine::Advance() {
  for (;;) {
    if (expanding) {
      const Block& k = board->blocks[static_cast<std::size_t>(currentBlock)];
      const BlockKind* kind = FindKind(k.name);
      const int rot = rotation[static_cast<std::size_t>(currentBlock)];
      for (; next < static_cast<int>(kind->links.size()); ++next) {
        const LinkDef& def = kind->links[static_cast<std::size_t>(next)];
        if ((def.start + rot) % 4 != current.side) continue;
        const int end = (def.end + rot) % 4;
        // The first colour on a cell wins. Painting comes before the checks on the neighbour, so a
        // road that leads nowhere is painted too, while sinks stay at -1 because they are never
        // expanded.
        if (keepRoutes && roadColor[static_cast<std::size_t>(current.y * width + current.x)] < 0)
          roadColor[static_cast<std::size_t>(current.y * width + current.x)] = currentColor;
        const int nx = current.x + DX[static_cast<std::size_t>(end)];
        const int ny = current.y + DY[static_cast<std::size_t>(end)];
        const int e = OP[static_cast<std::size_t>(end)];
        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
        const int nb = Cell(nx, ny);
        if (nb < 0 || markers[static_cast<std::size_t>(Slot(nx, ny, e))] != -1) continue;
        const int nrot = rotation[static_cast<std::size_t>(nb)];
        // Nothing is marked yet and next has not moved, so trying this link again is harmless.
        if (nrot < 0) return nb;  // resumes at this link once decided
        const BlockKind* nkind = FindKind(board->blocks[static_cast<std::size_t>(nb)].name);
        // The neighbour must be open on the facing side after its own rotation. A refused slot
        // stays unmarked.
        if (!(RotateMask(nkind->neighbourMask, nrot) & (1 << e))) continue;
        markers[static_cast<std::size_t>(Slot(nx, ny, e))] = static_cast<std::int8_t>(currentColor);
        backtrack[static_cast<std::size_t>(Slot(nx, ny, e))] = currentBlock * 16 + next;
        stack.push_back({nx, ny, e});
      }
      expanding = false;
    }
    if (stack.empty()) return DONE;
    current = stack.back();
    stack.pop_back();
    currentBlock = Cell(current.x, current.y);
    currentColor = markers[static_cast<std::size_t>(Slot(current.x, current.y, current.side))];
    const Block& k = board->blocks[static_cast<std::size_t>(currentBlock)];
    const BlockKind* kind = FindKind(k.name);
    if (kind->type == BlockType::SINK) {
      // A sink of another colour does not count, yet its slot stays marked, so the right colour
      // cannot enter through that side later.
      if (currentColor != k.color) continue;
      const int rot = rotation[static_cast<std::size_t>(currentBlock)];
      for (int l = 0; l < static_cast<int>(kind->links.size()); ++l)
        if ((kind->links[static_cast<std::size_t>(l)].start + rot) % 4 == current.side) {
          if (keepRoutes) Trace(current.x, current.y, currentBlock, l);
          ++found;
        }
      continue;
    }
    expanding = true;
    next = 0;
  }
}

}  // namespace RoadBuild::Puzzle
