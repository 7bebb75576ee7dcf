/*
 * Searches for boards that take many moves to solve. Generate climbs from a random board by
 * redrawing one car at a time, and SurveyBoard scores each candidate by exploring the positions
 * connected to it and choosing one of the farthest from a clear exit. The chosen position, not the
 * candidate itself, is what the climb continues from. One random generator seeded from the options
 * feeds the whole run, so adding, removing or reordering draws changes the board a seed produces.
 */
#include "minigames/GetOut/puzzle/Generator.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "minigames/GetOut/puzzle/StateSpace.h"

namespace GetOut::Puzzle {

double DefaultFov(int width, int height) {
  const int side = std::max(width, height);
  // Five degrees per cell of the longer side: 5 gives 50, 6 gives 55 and 8 gives 65. Sides of 4 or
  // less stay at 45, and sides of 10 or more at 75.
  return std::clamp(50.0 + 5.0 * (side - 5), 45.0, 75.0);
}

// Both ends are included, and low must not exceed high, since high = low - 1 would make the range
// 0 and divide by it. The result depends only on the mt19937 sequence, which the standard fixes,
// whereas the standard distributions may differ between libraries.
int UniformInt(std::mt19937& rng, int low, int high) {
  const auto range = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
  // Largest multiple of range within 2^32. For range 100 it is 4294967200; the 96 draws from there
  // up are thrown away, because keeping them would favour the results 0 to 95.
  const std::uint64_t limit = (std::uint64_t{1} << 32) / range * range;
  std::uint64_t draw = rng();
  while (draw >= limit) {
    draw = rng();
  }
  return static_cast<int>(low + static_cast<std::int64_t>(draw % range));
}

namespace {

constexpr int RESTART_AFTER_STALE = 400;  // mutations without progress before a fresh board
constexpr int PLACEMENT_TRIES = 200;

// Throws std::invalid_argument for the first rule broken. The drawing and search code below relies
// on these ranges and does not test them again.
void CheckOptions(const GenerateOptions& o) {
  const auto require = [](bool ok, const std::string& what) {
    if (!ok) {
      throw std::invalid_argument(what);
    }
  };
  require(o.width >= 2 && o.width <= StateSpace::MAX_SIDE && o.height >= 1 && o.height <= StateSpace::MAX_SIDE,
          "width must be 2.." + std::to_string(StateSpace::MAX_SIDE) + " and height 1.." +
              std::to_string(StateSpace::MAX_SIDE));
  require(o.exitRow >= 0 && o.exitRow < o.height, "exit row must lie inside the grid");
  require(o.targetColumn >= 0 && o.targetColumn + TARGET_LENGTH <= o.width, "target car must fit in its row");
  require(o.cars >= 0, "car count must not be negative");
  require(o.minMoves >= 0, "minimum moves must not be negative");
  require(o.maxMoves == 0 || o.maxMoves >= o.minMoves, "maximum moves must be 0 or at least the minimum");
  require(o.longCarPercent >= 0 && o.longCarPercent <= 100, "long car share must be 0..100 percent");
}

bool CellsFree(const Board& board, const Car& car, int skip) {
  if (car.x < 0 || car.y < 0 || car.x + car.W() > board.width || car.y + car.H() > board.height) {
    return false;
  }
  const auto overlaps = [&](int x, int y, int w, int h) {
    // Two rectangles overlap when they do so on both axes. Touching is allowed: a car on columns
    // 2..3 and one starting at 4 fail the test 4 < 2 + 2.
    return car.x < x + w && x < car.x + car.W() && car.y < y + h && y < car.y + car.H();
  };
  if (overlaps(board.target.x, board.target.y, board.target.W(), board.target.H())) {
    return false;
  }
  for (int i = 0; i < static_cast<int>(board.cars.size()); ++i) {
    const Car& other = board.cars[static_cast<std::size_t>(i)];
    // skip leaves out the car being replaced; -1 matches no index, so every car counts.
    if (i != skip && overlaps(other.x, other.y, other.W(), other.H())) {
      return false;
    }
  }
  return true;
}

// Draws a car that fits the board's free cells; a horizontal car on the exit row could never
// leave it, so none is placed there. Returns false when no spot was found.
bool DrawCar(const Board& board, const GenerateOptions& o, std::mt19937& rng, int skip, Car& car) {
  for (int attempt = 0; attempt < PLACEMENT_TRIES; ++attempt) {
    car.group = UniformInt(rng, 0, 99) < o.longCarPercent ? "Car3" : "Car2";
    const bool vertical = UniformInt(rng, 0, 1) == 0;
    // Vertical cars get dir 0 or 2 and horizontal ones 1 or 3. The two choices in a pair cover the
    // same cells and differ only in facing.
    car.dir = vertical ? 2 * UniformInt(rng, 0, 1) : 1 + 2 * UniformInt(rng, 0, 1);
    const int maxX = board.width - car.W();
    const int maxY = board.height - car.H();
    // The car is longer than the board in this direction, such as a Car3 across 2 columns. Drawing
    // a position would need a range with its low end above its high end.
    if (maxX < 0 || maxY < 0) {
      continue;
    }
    car.x = UniformInt(rng, 0, maxX);
    car.y = UniformInt(rng, 0, maxY);
    if ((vertical || car.y != board.exitRow) && CellsFree(board, car, skip)) {
      // On failure car holds the last rejected draw, so callers may use it only after true.
      return true;
    }
  }
  return false;
}

Board EmptyBoard(const GenerateOptions& o) {
  Board board;
  board.tutorial = o.tutorial;
  board.width = o.width;
  board.height = o.height;
  board.fov = o.fov > 0.0 ? o.fov : DefaultFov(o.width, o.height);
  board.exitRow = o.exitRow;
  board.target = TargetCar{o.targetColumn, o.exitRow, 1, -1};
  return board;
}

Board RandomBoard(const GenerateOptions& o, std::mt19937& rng) {
  Board board = EmptyBoard(o);
  for (int i = 0; i < o.cars; ++i) {
    Car car;
    if (!DrawCar(board, o, rng, -1, car)) {
      // Stops at the first car that finds no spot, so a crowded board holds fewer cars than
      // requested.
      break;
    }
    board.cars.push_back(car);
  }
  return board;
}

// Replaces one car by a freshly drawn one somewhere else.
Board Mutate(const Board& board, const GenerateOptions& o, std::mt19937& rng) {
  Board next = board;
  if (next.cars.empty()) {
    return next;
  }
  const int index = UniformInt(rng, 0, static_cast<int>(next.cars.size()) - 1);
  Car car;
  // The old car is skipped in the overlap test, so the new one may reuse its cells. If no spot is
  // found the board is returned unchanged, and the car count stays the same either way.
  if (DrawCar(next, o, rng, index, car)) {
    next.cars[static_cast<std::size_t>(index)] = car;
  }
  return next;
}

struct Survey {
  int moves = -1;  // distance of the chosen position, -1 if no clear exit is reachable
  Board position;
  std::size_t positions = 0;
};

// Explores every position connected to the board, measures each one's distance to the nearest
// clear exit (moves undo themselves, so a search outward from all clear positions gives it) and
// picks a farthest position within the cap, breaking ties at random.
Survey SurveyBoard(const Board& board, const GenerateOptions& o, std::mt19937& rng) {
  const StateSpace space(board);
  // keys lists positions in the order found, and table maps a position back to its index in that
  // list. Both passes and the distance array rely on these indices.
  std::vector<StateKey> keys{space.InitialKey()};
  StateTable table;
  bool inserted = false;
  table.Insert(keys[0], 0, inserted);
  Survey survey;
  for (std::size_t head = 0; head < keys.size(); ++head) {
    const bool withinLimit = space.ForEachMove(keys[head], [&](StateKey next, int, int) {
      // The current size is the slot the new key will occupy, so it must be read before the push
      // below.
      table.Insert(next, static_cast<std::uint32_t>(keys.size()), inserted);
      if (inserted) {
        keys.push_back(next);
      }
      return keys.size() <= o.maxPositions;
    });
    if (!withinLimit) {
      // Too many positions to measure. moves is still -1, so the caller treats the board like one
      // without a solution.
      return survey;
    }
  }
  survey.positions = keys.size();
  std::vector<std::int16_t> distance(keys.size(), -1);
  std::vector<std::uint32_t> queue;
  // Every solved position starts the second search at distance 0, so a position's distance is that
  // to the nearest of them, not to one particular solution.
  for (std::uint32_t i = 0; i < keys.size(); ++i) {
    if (space.IsSolved(keys[i])) {
      distance[i] = 0;
      queue.push_back(i);
    }
  }
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const std::int16_t next = static_cast<std::int16_t>(distance[queue[head]] + 1);
    space.ForEachMove(keys[queue[head]], [&](StateKey key, int, int) {
      // The first pass ran to its end, so each neighbour is already in the table and the lookup
      // finds an index.
      const auto index = static_cast<std::uint32_t>(table.Find(key));
      // -1 means not reached yet. Positions are visited in order of distance, so the first value
      // written is the shortest.
      if (distance[index] < 0) {
        distance[index] = next;
        queue.push_back(index);
      }
      return true;
    });
  }
  const int cap = o.maxMoves > 0 ? o.maxMoves : INT16_MAX;
  std::vector<std::uint32_t> best;
  for (std::uint32_t i = 0; i < keys.size(); ++i) {
    // Keeps the positions that share the largest allowed distance. Distances 3, 5, 5, 4 without a
    // cap leave the two 5s; with a cap of 4 the 5s are skipped and the last one wins.
    if (distance[i] < 0 || distance[i] > cap || distance[i] < survey.moves) {
      continue;
    }
    if (distance[i] > survey.moves) {
      survey.moves = distance[i];
      best.clear();
    }
    best.push_back(i);
  }
  if (!best.empty()) {
    survey.position = board;
    space.ApplyTo(keys[best[static_cast<std::size_t>(UniformInt(rng, 0, static_cast<int>(best.size()) - 1))]],
                  survey.position);
  }
  return survey;
}

void DecorateCorners(Board& board, std::mt19937& rng) {
  std::array<const char*, 4> paths{"Decor/Tree", "Decor/Bush", "Decor/Cone", "Decor/Lamp"};
  // Shuffles by swapping each slot with one at or below it. Every corner gets a different
  // decoration, since the four paths are only reordered.
  for (int i = static_cast<int>(paths.size()) - 1; i > 0; --i) {
    std::swap(paths[static_cast<std::size_t>(i)], paths[static_cast<std::size_t>(UniformInt(rng, 0, i))]);
  }
  board.corners.clear();
  for (int id = 0; id < 4; ++id) {
    board.corners.push_back({id, paths[static_cast<std::size_t>(id)]});
  }
}

}  // namespace

GenerateResult Generate(const GenerateOptions& options) {
  CheckOptions(options);
  std::mt19937 rng(options.seed);
  GenerateResult result;
  // Gives the result a board of the right size even if no candidate can be solved.
  result.board = EmptyBoard(options);
  Board current;
  int currentMoves = -1;
  int stale = 0;
  while (result.boardsTried < options.maxBoards && !result.found) {
    // currentMoves stays below 0 until a solvable board turns up, so unsolvable random boards are
    // replaced by fresh ones rather than mutated.
    const bool restart = currentMoves < 0 || stale >= RESTART_AFTER_STALE;
    const Board candidate = restart ? RandomBoard(options, rng) : Mutate(current, options, rng);
    if (restart) {
      currentMoves = -1;
      stale = 0;
    }
    ++result.boardsTried;
    Survey survey = SurveyBoard(candidate, options, rng);
    // result keeps the best board of the whole run, while current follows just the present climb
    // and is given up on a restart.
    if (survey.moves > result.moves) {
      result.moves = survey.moves;
      result.board = survey.position;
      result.positions = survey.positions;
      result.found = survey.moves >= options.minMoves;
    }
    // Equal scores are accepted too, so the search can drift across plateaus.
    if (survey.moves >= 0 && survey.moves >= currentMoves) {
      // An equal score still counts as stale, so drifting along a plateau ends in a restart after
      // RESTART_AFTER_STALE rounds.
      stale = survey.moves > currentMoves ? 0 : stale + 1;
      currentMoves = survey.moves;
      current = std::move(survey.position);
    } else {
      ++stale;
    }
  }
  // Drawn after the search has ended, so the decorations do not influence which board is found.
  // They are added to a failed result as well.
  DecorateCorners(result.board, rng);
  if (!result.found) {
    result.message = "no board needing at least " + std::to_string(options.minMoves) + " moves found in " +
                     std::to_string(result.boardsTried) + " boards; the best needs " + std::to_string(result.moves);
  }
  return result;
}

}  // namespace GetOut::Puzzle
