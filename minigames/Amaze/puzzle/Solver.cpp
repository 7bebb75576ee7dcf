/*
 * Finds the fewest swipes that paint every floor cell, by breadth-first search over pairs of car
 * cell and painted cells. The maze is first reduced to a graph of the cells where the car can come
 * to rest, each slide carrying a bit mask of the floor it paints, so trying a swipe is a table
 * lookup and an OR. Positions are appended to one flat arena that serves as queue, visited store
 * and path record at once.
 */
#include "minigames/Amaze/puzzle/Solver.h"

#include <algorithm>
#include <unordered_set>

namespace Amaze::Puzzle {

Position StartPosition(const Maze& maze) {
  Position p;
  p.x = maze.startX;
  p.y = maze.startY;
  p.painted.assign(static_cast<std::size_t>(maze.width * maze.height), false);
  if (maze.Inside(p.x, p.y)) p.painted[static_cast<std::size_t>(p.y * maze.width + p.x)] = true;
  return p;
}

// The cell the car leaves is not touched and keeps whatever paint it had. Facing a wall gives n =
// 0 and changes nothing.
void ApplySwipe(const Maze& maze, Position& p, int dir) {
  const int n = maze.SlideDistance(p.x, p.y, dir);
  for (int i = 1; i <= n; ++i)
    p.painted[static_cast<std::size_t>((p.y + DY[dir] * i) * maze.width + p.x + DX[dir] * i)] = true;
  p.x += DX[dir] * n;
  p.y += DY[dir] * n;
}

bool IsPainted(const Maze& maze, const Position& p) {
  for (std::size_t i = 0; i < maze.walls.size(); ++i)
    if (!maze.walls[i] && !p.painted[i]) return false;
  return true;
}

namespace {

using Word = std::uint64_t;

// The slide graph: every cell the car can come to rest on, and per direction where it ends and
// which floor cells (as bits) it paints on the way.
struct Graph {
  int words = 1;
  std::vector<int> restCell;                 // rest index -> inner cell index
  std::vector<int> target;                   // [rest * 4 + dir] -> rest index, -1 for a wall
  std::vector<Word> paint;                   // [(rest * 4 + dir) * words + w]
  std::vector<Word> all;                     // every floor cell
  std::vector<int> floorBit;                 // inner cell -> bit, -1 for walls
};

Graph BuildGraph(const Maze& m, int startCell) {
  Graph g;
  g.floorBit.assign(m.walls.size(), -1);
  int bits = 0;
  for (std::size_t i = 0; i < m.walls.size(); ++i)
    if (!m.walls[i]) g.floorBit[i] = bits++;
  // Rounds up to whole 64-bit words: 64 floor cells take 1 word and 65 take 2.
  g.words = std::max(1, (bits + 63) / 64);
  g.all.assign(static_cast<std::size_t>(g.words), 0);
  for (int b = 0; b < bits; ++b) g.all[static_cast<std::size_t>(b / 64)] |= Word{1} << (b % 64);
  std::vector<int> restOf(m.walls.size(), -1);
  restOf[static_cast<std::size_t>(startCell)] = 0;
  g.restCell.push_back(startCell);
  // restCell is worklist and result in one: it grows inside the loop, so it is walked by index and
  // its size is read again each time.
  for (std::size_t r = 0; r < g.restCell.size(); ++r) {
    const int cx = g.restCell[r] % m.width, cy = g.restCell[r] / m.width;
    for (int d = 0; d < 4; ++d) {
      const int n = m.SlideDistance(cx, cy, d);
      std::vector<Word> mask(static_cast<std::size_t>(g.words), 0);
      int to = -1;
      if (n > 0) {
        for (int i = 1; i <= n; ++i) {
          const int b = g.floorBit[static_cast<std::size_t>((cy + DY[d] * i) * m.width + cx + DX[d] * i)];
          mask[static_cast<std::size_t>(b / 64)] |= Word{1} << (b % 64);
        }
        const int end = (cy + DY[d] * n) * m.width + cx + DX[d] * n;
        int& rest = restOf[static_cast<std::size_t>(end)];
        if (rest < 0) {
          rest = static_cast<int>(g.restCell.size());
          g.restCell.push_back(end);
        }
        to = rest;
      }
      // Walls get an entry too, -1 with an empty mask, so that rest * 4 + dir finds the right
      // slide in both arrays.
      g.target.push_back(to);
      g.paint.insert(g.paint.end(), mask.begin(), mask.end());
    }
  }
  return g;
}

// Stored positions live in one flat arena: per position its rest index and painted words.
struct Arena {
  int words;
  std::vector<Word> data;  // [index * (words + 1)]: rest, then the painted words
  std::vector<std::uint32_t> parent;
  std::vector<std::uint8_t> dir;
  const Word* At(std::uint32_t i) const { return data.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(words + 1); }
};

// The visited set stores only arena indexes, and hashing and comparing look the position up there.
// Both cover words + 1 entries, because the same paint with the car on another cell is a different
// position.
struct PositionHash {
  const Arena* arena;
  std::size_t operator()(std::uint32_t i) const {
    const Word* p = arena->At(i);
    std::uint64_t h = 1469598103934665603ull;
    for (int w = 0; w <= arena->words; ++w) {
      h ^= p[w];
      h *= 1099511628211ull;
      h ^= h >> 29;
    }
    return static_cast<std::size_t>(h);
  }
};
struct PositionEqual {
  const Arena* arena;
  bool operator()(std::uint32_t a, std::uint32_t b) const {
    return std::equal(arena->At(a), arena->At(a) + arena->words + 1, arena->At(b));
  }
};

}  // namespace

SolveResult Solve(const Maze& maze, std::size_t maxPositions) { return SolveFrom(maze, StartPosition(maze), maxPositions); }

SolveResult SolveFrom(const Maze& maze, const Position& from, std::size_t maxPositions) {
  SolveResult result;
  if (!maze.Inside(from.x, from.y) || maze.IsWall(from.x, from.y)) return result;
  if (IsPainted(maze, from)) {
    // The level checks for the win only when a slide ends, so even a maze painted from the start
    // takes one swipe (into a wall, if need be).
    result.solvable = true;
    result.moves = 1;
    result.solution = {0};
    result.positionsVisited = 1;
    return result;
  }
  const Graph g = BuildGraph(maze, from.y * maze.width + from.x);
  const auto words = static_cast<std::size_t>(g.words);
  std::vector<Word> start(words, 0);
  // A Position numbers paint by inner cell, the graph by floor cell. If cells 0 to 3 are wall,
  // floor, wall, floor, then painted cell 3 sets bit 1.
  for (std::size_t i = 0; i < from.painted.size() && i < g.floorBit.size(); ++i)
    if (from.painted[i] && g.floorBit[i] >= 0) start[static_cast<std::size_t>(g.floorBit[i] / 64)] |= Word{1} << (g.floorBit[i] % 64);
  // A floor cell no slide ever crosses can never be painted: no search needed.
  std::vector<Word> reach = start;
  // Joins the paint of every slide in the graph, ignoring order. A full result does not prove the
  // maze solvable, since one slide may lead to where another can no longer be reached, so the
  // search still decides.
  for (std::size_t e = 0; e < g.target.size(); ++e)
    for (std::size_t w = 0; w < words; ++w) reach[w] |= g.paint[e * words + w];
  result.positionsVisited = g.restCell.size();
  if (reach != g.all) return result;

  Arena arena{g.words, {}, {}, {}};
  const auto push = [&](Word rest, const std::vector<Word>& painted, std::uint32_t parent, int dir) {
    arena.data.push_back(rest);
    arena.data.insert(arena.data.end(), painted.begin(), painted.end());
    arena.parent.push_back(parent);
    arena.dir.push_back(static_cast<std::uint8_t>(dir));
    return static_cast<std::uint32_t>(arena.parent.size() - 1);
  };
  std::unordered_set<std::uint32_t, PositionHash, PositionEqual> seen(1024, PositionHash{&arena}, PositionEqual{&arena});
  seen.insert(push(0, start, 0, 0));
  std::vector<Word> next(words);
  // Positions are expanded in the order they were stored, so those one swipe away come before
  // those two away. The first fully painted one therefore needs the fewest swipes.
  for (std::uint32_t at = 0; at < arena.parent.size(); ++at) {
    const auto rest = static_cast<std::size_t>(arena.At(at)[0]);
    for (int d = 0; d < 4; ++d) {
      const int to = g.target[rest * 4 + static_cast<std::size_t>(d)];
      if (to < 0) continue;
      const Word* painted = arena.At(at) + 1;  // re-read: the arena may have grown
      const Word* mask = g.paint.data() + (rest * 4 + static_cast<std::size_t>(d)) * words;
      for (std::size_t w = 0; w < words; ++w) next[w] = painted[w] | mask[w];
      // The candidate must be in the arena before the set can hash it by index. If an equal
      // position is already there, the entry is taken off again and the next candidate reuses its
      // index.
      const std::uint32_t id = push(static_cast<Word>(to), next, at, d);
      if (!seen.insert(id).second) {
        arena.data.resize(arena.data.size() - words - 1);
        arena.parent.pop_back();
        arena.dir.pop_back();
        continue;
      }
      // Tested before the limit, so a solution stored as the last allowed position still counts.
      if (next == g.all) {
        // Parent links run from the last swipe back to the start at index 0, hence the reversal
        // below.
        for (std::uint32_t i = id; i != 0; i = arena.parent[i]) result.solution.push_back(arena.dir[i]);
        std::reverse(result.solution.begin(), result.solution.end());
        result.solvable = true;
        result.moves = static_cast<int>(result.solution.size());
        result.positionsVisited = arena.parent.size();
        return result;
      }
      if (arena.parent.size() >= maxPositions) {
        result.gaveUp = true;
        result.positionsVisited = arena.parent.size();
        return result;
      }
    }
  }
  // The queue ran dry: every reachable position was tried and none paints the whole floor, which,
  // unlike giving up at the limit, settles the question.
  result.positionsVisited = arena.parent.size();
  return result;
}

}  // namespace Amaze::Puzzle
