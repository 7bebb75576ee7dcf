#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "minigames/RoadBuild/puzzle/Board.h"
#include "minigames/RoadBuild/puzzle/Solver.h"

namespace RoadBuild::Puzzle {

// What to generate. A board is laid out solved (one road per colour from its source to its
// sink, straights and curves, a T now and then, crossings where roads meet at right angles),
// spare cells get decoy blocks, every road block is turned at random, and the solver decides
// whether the scrambled board needs the wanted number of taps.
struct GenerateOptions {
  int width = 5;
  int height = 5;
  int colors = 1;             // sources (each with one sink), at most COLOR_COUNT
  int minMoves = 3;           // fewest taps the level must need
  int maxMoves = 0;           // if > 0, at most this many
  int minRoute = 3;           // road cells between a source and its sink, at least
  int decoyPercent = 40;      // share of spare cells that get a block
  int teePercent = 15;        // share of route curves and straights that become a T
  int doubleCurvePercent = 0; // share of route curves that become a DoubleCurve (also a decoy kind then)
  int crossPercent = 25;      // chance that a road crosses another colour's straight where it can
  std::vector<std::string> requiredKinds;  // road block kinds the board must show, each at least once
  std::uint32_t seed = 1;
  int maxBoards = 20000;
  std::uint64_t positionBudget = 2000000;  // per candidate board
  std::string tutorial = "none";
  double fov = 0.0;           // 0 picks DefaultFov
};

struct GenerateResult {
  bool found = false;
  Board board;
  SolveResult solve;
  int boardsTried = 0;
  std::string message;
};

// Field of view (degrees) that shows a board of that size.
double DefaultFov(int width, int height);
// Uniform integer in [low, high], the same on every standard library.
int UniformInt(std::mt19937& rng, int low, int high);
// Deterministic for given options; throws std::invalid_argument on options that make no board.
GenerateResult Generate(const GenerateOptions& options);

}  // namespace RoadBuild::Puzzle
