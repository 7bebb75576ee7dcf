#pragma once
// The RoadFill level generator: a random self-avoiding road over a board, the cells it leaves
// out become scenery, and the solver decides whether the road is the only one.
#include <cstdint>
#include <string>

#include "minigames/RoadFill/puzzle/Grid.h"
#include "minigames/RoadFill/puzzle/Solver.h"

namespace RoadFill::Puzzle {

struct GenerateOptions {
  int width = 5;
  int height = 5;
  int minHoles = 0;          // empty cells the board must have at least
  int maxHoles = 3;          // and at most
  int blocked = 0;           // cells closed before the road is walked, so the holes spread over the board
  bool requireUnique = true;  // only boards whose road is the only one
  std::uint32_t seed = 1;
  int maxBoards = 20000;     // boards tried before giving up
  double fov = 0;            // camera field of view in degrees; 0 picks one that fits the board
};

struct GenerateResult {
  bool found = false;
  Grid grid;
  SolveResult solve;
  int boardsTried = 0;
  std::string message;  // why nothing was found
};

// A camera field of view (degrees) that shows a board of this size on a portrait screen.
double FittingFov(int width, int height);

// Tries boards from the seed on until one fits the options; throws std::invalid_argument on
// options that cannot describe a board.
GenerateResult Generate(const GenerateOptions& options);

}  // namespace RoadFill::Puzzle
