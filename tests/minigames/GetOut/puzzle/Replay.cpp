/*
 * Replays a list of moves on a grid of cell owners and describes the first illegal step, or
 * returns an empty string if the moves end with a clear exit. It shares no search code with the
 * solver, so it can serve as a check on it. The target stays in place throughout.
 */
#include "Replay.h"

#include <algorithm>

namespace GetOut::Puzzle::Testing {

namespace {

// Cell owners: -2 free, -1 target car, otherwise the car index.
struct Grid {
  int width;
  int height;
  std::vector<int> cells;

  // Cells are stored row by row without a range check, so callers must keep x and y inside the
  // grid.
  int& At(int x, int y) { return cells[static_cast<std::size_t>(y * width + x)]; }

  void Fill(int x, int y, int w, int h, int owner) {
    for (int cy = y; cy < y + h; ++cy) {
      for (int cx = x; cx < x + w; ++cx) {
        At(cx, cy) = owner;
      }
    }
  }
};

bool PathClear(Grid& grid, const Board& board) {
  for (int x = board.target.x + TARGET_LENGTH; x < board.width; ++x) {
    if (grid.At(x, board.target.y) != -2) {
      return false;
    }
  }
  return true;
}

}  // namespace

// The board must already be valid, because the cars are filled in without a bounds check.
std::string CheckSolution(const Board& board, const std::vector<Move>& moves) {
  Grid grid{board.width, board.height, std::vector<int>(static_cast<std::size_t>(board.width * board.height), -2)};
  grid.Fill(board.target.x, board.target.y, TARGET_LENGTH, 1, -1);
  std::vector<Car> cars = board.cars;
  for (std::size_t i = 0; i < cars.size(); ++i) {
    grid.Fill(cars[i].x, cars[i].y, cars[i].W(), cars[i].H(), static_cast<int>(i));
  }
  for (std::size_t m = 0; m < moves.size(); ++m) {
    const std::string at = "move " + std::to_string(m) + ": ";
    // Rejects a solution that goes on after the exit is clear.
    if (PathClear(grid, board)) {
      return at + "the exit was already clear";
    }
    const Move& move = moves[m];
    if (move.carIndex < 0 || move.carIndex >= static_cast<int>(cars.size())) {
      return at + "no such car";
    }
    Car& car = cars[static_cast<std::size_t>(move.carIndex)];
    if (car.x != move.fromX || car.y != move.fromY) {
      return at + "car is not where the move starts";
    }
    const bool alongAxis = car.IsVertical() ? move.toX == move.fromX : move.toY == move.fromY;
    if (!alongAxis || (move.toX == move.fromX && move.toY == move.fromY)) {
      return at + "not a slide along the car's axis";
    }
    // Lifts the car off the grid first, or its own cells would block the sweep.
    grid.Fill(car.x, car.y, car.W(), car.H(), -2);
    // Every cell the car sweeps between its two positions must be free.
    const int lowX = std::min(move.fromX, move.toX);
    const int lowY = std::min(move.fromY, move.toY);
    // A flat Car2 sliding from column 0 to 3 sweeps 2 + 3 = 5 columns, 0 to 4.
    const int sweepW = car.W() + std::abs(move.toX - move.fromX);
    const int sweepH = car.H() + std::abs(move.toY - move.fromY);
    if (lowX < 0 || lowY < 0 || lowX + sweepW > board.width || lowY + sweepH > board.height) {
      return at + "car leaves the grid";
    }
    for (int y = lowY; y < lowY + sweepH; ++y) {
      for (int x = lowX; x < lowX + sweepW; ++x) {
        if (grid.At(x, y) != -2) {
          return at + "car runs into cell (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
      }
    }
    car.x = move.toX;
    car.y = move.toY;
    grid.Fill(car.x, car.y, car.W(), car.H(), move.carIndex);
  }
  return PathClear(grid, board) ? "" : "the exit is still blocked after the last move";
}

}  // namespace GetOut::Puzzle::Testing
