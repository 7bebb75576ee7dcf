#pragma once
// The fewest swipes that paint a whole maze: breadth-first search over (car cell, painted cells).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "minigames/Amaze/puzzle/Maze.h"

namespace Amaze::Puzzle {

// Where a search starts: the car's cell and the painted cells ([y * width + x]).
struct Position {
  int x = 0, y = 0;
  std::vector<bool> painted;
};

// The maze's own start: the car on its start cell, only that cell painted.
Position StartPosition(const Maze& maze);

// Stored positions after which a search gives up.
inline constexpr std::size_t DEFAULT_MAX_POSITIONS = 4'000'000;

struct SolveResult {
  bool solvable = false;
  bool gaveUp = false;                 // the position budget ran out before an answer
  int moves = -1;                      // fewest swipes that win (one, even for a maze painted already)
  std::vector<int> solution;           // those swipes' directions, 0..3
  std::uint64_t positionsVisited = 0;  // distinct positions the search stored
};

// Solves from the maze's start. The maze must pass Validate().
SolveResult Solve(const Maze& maze, std::size_t maxPositions = DEFAULT_MAX_POSITIONS);
// Solves from any position at rest (the bot uses the paint it sees). A maze painted already
// needs one swipe, since the win is checked when a slide ends.
SolveResult SolveFrom(const Maze& maze, const Position& from, std::size_t maxPositions = DEFAULT_MAX_POSITIONS);

// Plays swipes on a position: the car slides to the next wall, painting what it crosses.
void ApplySwipe(const Maze& maze, Position& position, int dir);
// True when every floor cell is painted.
bool IsPainted(const Maze& maze, const Position& position);

}  // namespace Amaze::Puzzle
