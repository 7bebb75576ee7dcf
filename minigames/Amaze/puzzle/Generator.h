#pragma once
// Makes Amaze mazes: a random walk of slides carves the floor out of solid wall, so every maze
// can be painted (the walk itself paints it); the solver then measures the fewest swipes.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "minigames/Amaze/puzzle/Maze.h"

namespace Amaze::Puzzle {

struct GenerateOptions {
  int width = 6;                       // inner columns
  int height = 6;                      // inner rows
  int slides = 8;                      // slides of the carving walk
  int minMoves = 1;                    // fewest swipes the maze must need
  int maxMoves = 0;                    // if > 0, at most this many
  std::uint32_t seed = 1;              // seeds every random draw
  int maxMazes = 5000;                 // candidate mazes before giving up
  std::size_t maxPositions = 400'000;  // candidates whose search needs more are skipped
  double fov = 0.0;                    // camera field of view; 0 picks DefaultFov
  bool decorations = true;             // a decoration in each corner
};

struct GenerateResult {
  bool found = false;
  Maze maze;                  // the best maze found, even when found is false
  int moves = -1;             // its fewest swipes
  int mazesTried = 0;
  std::uint64_t positions = 0;  // positions its search stored
  std::string message;        // why nothing was found
};

// A field of view (degrees) that shows the whole walled maze on a portrait phone screen.
double DefaultFov(int width, int height);

// Uniform integer in [low, high], the same on every standard library.
int UniformInt(std::mt19937& rng, int low, int high);

// Carves one candidate maze (the walk's start is the car's start).
Maze CarveMaze(const GenerateOptions& options, std::mt19937& rng);

// Searches for a maze needing minMoves..maxMoves swipes. Deterministic for given options; throws
// std::invalid_argument for sizes that hold no maze.
GenerateResult Generate(const GenerateOptions& options);

}  // namespace Amaze::Puzzle
