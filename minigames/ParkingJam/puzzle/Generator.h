#pragma once
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "minigames/ParkingJam/puzzle/Lot.h"

namespace ParkingJam::Puzzle {

// What to generate: random lots of the given size are filled and solved until one needs a number
// of swipes in [minMoves, maxMoves] (maxMoves 0: no upper bound), of which at least minExtra are
// beyond one per car: swipes that only move a car out of another's way.
struct GenerateOptions {
  int width = 5, height = 5;  // cells
  int cars = 6;               // cars to place (fewer when no free spot is found)
  int obstacles = 0;          // obstacles to place
  int longCarPercent = 25;    // share of Car3 among the cars, percent
  int minMoves = 6;
  int maxMoves = 0;
  int minExtra = 0;
  std::uint32_t seed = 1;  // seeds every random draw
  int maxBoards = 4000;    // candidate lots to try
  int climbs = 3;          // improved lots that meet the target before the hardest is kept
  double fov = 0;          // camera field of view, degrees; 0 picks DefaultFov
};

struct GenerateResult {
  bool found = false;
  Lot lot;              // the best lot found, even when found is false
  int moves = -1;       // its fewest swipes
  std::uint64_t positionsVisited = 0;  // lot states the solver stored for it
  int boardsTried = 0;
  std::string message;  // why nothing was found
};

// A field of view that shows the lot, its road and the exit stretch, degrees.
double DefaultFov(int width, int height);

// Uniform integer in [low, high], the same on every standard library.
int UniformInt(std::mt19937& rng, int low, int high);

// In how many rounds the lot empties when every car that can drive straight out does so each round
// (cars that must first make room end the count); freeAtStart gets the first round's cars.
int Rounds(const Lot& lot, int* freeAtStart = nullptr);

// Deterministic for given options; throws std::invalid_argument for a lot that cannot be played.
GenerateResult Generate(const GenerateOptions& options);

}  // namespace ParkingJam::Puzzle
