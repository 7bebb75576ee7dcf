#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "minigames/GetOut/puzzle/Board.h"

namespace GetOut::Puzzle {

// What to generate. Boards are searched by random restarts and hill climbing: each candidate
// board's whole connected position set is explored and its position farthest from any clear
// exit (within maxMoves) is kept.
struct GenerateOptions {
  int width = 6;                       // columns
  int height = 6;                      // rows
  int exitRow = 2;                     // row of the target car and the exit gap
  int targetColumn = 0;                // target car's lowest column
  int cars = 10;                       // movable cars to place (fewer if no free spot is found)
  int minMoves = 10;                   // fewest moves the level must need
  int maxMoves = 0;                    // if > 0, pick a position needing at most this many moves
  int longCarPercent = 30;             // share of Car3 among placed cars, in percent
  std::uint32_t seed = 1;              // seeds every random draw
  int maxBoards = 20000;               // candidate boards to try before giving up
  std::size_t maxPositions = 1000000;  // candidates with larger position sets are skipped
  std::string tutorial = "none";       // token 0 of the level data
  double fov = 0.0;                    // camera field of view in degrees; 0 picks DefaultFov
};

// Outcome of Generate. board is the best level found even when found is false.
struct GenerateResult {
  bool found = false;
  Board board;
  int moves = -1;             // fewest moves the board needs
  int boardsTried = 0;        // candidate boards explored
  std::size_t positions = 0;  // size of the chosen board's connected position set
  std::string message;        // why nothing was found, empty on success
};

// A camera field of view in degrees that fits a grid: 50 for 5 cells up to 60 for 7.
double DefaultFov(int width, int height);

// Uniform integer in [low, high] from the generator's raw output, identical on every standard
// library (unlike std::uniform_int_distribution).
int UniformInt(std::mt19937& rng, int low, int high);

// Searches for a level needing at least minMoves (and at most maxMoves if set). Deterministic for
// given options. Throws std::invalid_argument when the options describe no playable grid.
GenerateResult Generate(const GenerateOptions& options);

}  // namespace GetOut::Puzzle
