#include "minigames/ParkingJam/puzzle/Generator.h"

#include <algorithm>
#include <stdexcept>

#include "minigames/ParkingJam/puzzle/Solver.h"

namespace ParkingJam::Puzzle {

double DefaultFov(int width, int height) { return 50.0 + 2.0 * std::max(0, std::max(width, height) - 4); }

int UniformInt(std::mt19937& rng, int low, int high) {
  const auto span = static_cast<std::uint32_t>(high - low) + 1u;
  return low + static_cast<int>(rng() % span);
}

namespace {
// Places one piece at a random free spot; false when none was found in a few tries.
bool Place(std::mt19937& rng, Lot& lot, std::vector<bool>& used, Kind kind, const std::string& name) {
  int w = 0, h = 0;
  PieceSize(kind, name, w, h);
  for (int attempt = 0; attempt < 60; ++attempt) {
    Piece p;
    p.kind = kind;
    p.name = name;
    p.width = w;
    p.height = h;
    p.dir = UniformInt(rng, 0, 3);
    p.x = UniformInt(rng, 0, lot.width - 1);
    p.y = UniformInt(rng, 0, lot.height - 1);
    const Rect r = p.Cells();
    if (r.x0 < 0 || r.y0 < 0 || r.x1 >= lot.width || r.y1 >= lot.height) continue;
    bool free = true;
    for (int y = r.y0; y <= r.y1 && free; ++y)
      for (int x = r.x0; x <= r.x1 && free; ++x) free = !used[static_cast<std::size_t>(y * lot.width + x)];
    if (!free) continue;
    for (int y = r.y0; y <= r.y1; ++y)
      for (int x = r.x0; x <= r.x1; ++x) used[static_cast<std::size_t>(y * lot.width + x)] = true;
    lot.pieces.push_back(std::move(p));
    return true;
  }
  return false;
}
}  // namespace

namespace {
Lot RandomLot(std::mt19937& rng, const GenerateOptions& o) {
  Lot lot;
  lot.width = o.width;
  lot.height = o.height;
  lot.fov = o.fov > 0 ? o.fov : DefaultFov(o.width, o.height);
  lot.corners = {{0, "Decor/Lamp"}, {1, "Decor/Bollard"}, {2, "Decor/Lamp"}, {3, "Decor/Bollard"}};
  std::vector<bool> used(static_cast<std::size_t>(o.width * o.height), false);
  for (int i = 0; i < o.obstacles; ++i)
    Place(rng, lot, used, Kind::Obstacle, UniformInt(rng, 0, 1) == 0 ? "Obstacles/Cone" : "Obstacles/Planter");
  for (int i = 0; i < o.cars; ++i)
    Place(rng, lot, used, Kind::Car, UniformInt(rng, 1, 100) <= o.longCarPercent ? "Car3" : "Car2");
  return lot;
}

// The lot with one car taken away and parked again somewhere else at random.
Lot Repark(std::mt19937& rng, const Lot& lot, const GenerateOptions& o) {
  Lot next = lot;
  std::vector<int> cars;
  for (int i = 0; i < static_cast<int>(next.pieces.size()); ++i)
    if (next.pieces[static_cast<std::size_t>(i)].kind == Kind::Car) cars.push_back(i);
  if (cars.empty()) return next;
  const int victim = cars[static_cast<std::size_t>(UniformInt(rng, 0, static_cast<int>(cars.size()) - 1))];
  next.pieces.erase(next.pieces.begin() + victim);
  std::vector<bool> used(static_cast<std::size_t>(o.width * o.height), false);
  for (const Piece& p : next.pieces) {
    const Rect r = p.Cells();
    for (int y = r.y0; y <= r.y1; ++y)
      for (int x = r.x0; x <= r.x1; ++x) used[static_cast<std::size_t>(y * o.width + x)] = true;
  }
  const int parked = static_cast<int>(cars.size()) - 1;
  for (int i = parked; i < o.cars; ++i)
    Place(rng, next, used, Kind::Car, UniformInt(rng, 1, 100) <= o.longCarPercent ? "Car3" : "Car2");
  return next;
}
}  // namespace

int Rounds(const Lot& lot, int* freeAtStart) {
  LotState state(lot);
  int rounds = 0;
  if (freeAtStart) *freeAtStart = 0;
  for (;;) {
    std::vector<Swipe> leaving;
    for (int i = 0; i < state.CarCount(); ++i) {
      if (state.IsGone(i)) continue;
      for (bool forward : {true, false}) {
        LotState probe = state;
        if (probe.Apply({i, forward}) == SwipeOutcome::Left) {
          leaving.push_back({i, forward});
          break;
        }
      }
    }
    if (rounds == 0 && freeAtStart) *freeAtStart = static_cast<int>(leaving.size());
    if (leaving.empty()) return rounds;
    ++rounds;
    // Cars leaving only free cells, so every car found this round still gets out.
    for (const Swipe& swipe : leaving) state.Apply(swipe);
  }
}

namespace {
// How hard a solvable lot is: its swipes first, then its rounds (longer chains of cars waiting
// for each other), then how few cars can drive straight out at the start.
int Score(const Lot& lot, int moves) {
  int freeAtStart = 0;
  const int rounds = Rounds(lot, &freeAtStart);
  return moves * 10000 + rounds * 100 - freeAtStart;
}
}  // namespace

GenerateResult Generate(const GenerateOptions& o) {
  if (o.width < 2 || o.height < 2 || o.width > 14 || o.height > 14)
    throw std::invalid_argument("the lot must be 2 to 14 cells each way");
  if (o.cars < 1 || o.cars > 16) throw std::invalid_argument("a lot takes 1 to 16 cars");
  constexpr int CLIMB_STEPS = 300;  // re-parkings tried before starting from a new lot
  constexpr int CLIMBS = 3;         // climbs that meet the target; the hardest result is kept
  constexpr std::size_t MAX_POSITIONS = 400'000;  // lots that take longer to solve are passed over
  std::mt19937 rng(o.seed);
  GenerateResult best;
  int bestScore = -1, climbs = 0;
  const auto fits = [&](int moves) { return moves >= o.minMoves && (o.maxMoves <= 0 || moves <= o.maxMoves); };
  // Random lots, each improved by hill climbing: one car at a time is parked elsewhere, and the
  // change is kept when the lot stays solvable and is no easier (see Score).
  while (best.boardsTried < o.maxBoards) {
    Lot lot = RandomLot(rng, o);
    ++best.boardsTried;
    SolveResult r = Solve(lot, MAX_POSITIONS);
    if (!r.solvable || (o.maxMoves > 0 && r.moves > o.maxMoves)) continue;
    int moves = r.moves;
    int score = Score(lot, moves);
    for (int step = 0; step < CLIMB_STEPS && best.boardsTried < o.maxBoards; ++step) {
      Lot next = Repark(rng, lot, o);
      ++best.boardsTried;
      const SolveResult rn = Solve(next, MAX_POSITIONS);
      if (!rn.solvable || (o.maxMoves > 0 && rn.moves > o.maxMoves)) continue;
      const int nextScore = Score(next, rn.moves);
      if (nextScore < score) continue;
      lot = std::move(next);
      moves = rn.moves;
      score = nextScore;
    }
    if (!best.found && moves > best.moves) {
      best.lot = lot;
      best.moves = moves;
    }
    if (fits(moves)) {
      if (!best.found || score > bestScore) {
        best.lot = lot;
        best.moves = moves;
        bestScore = score;
      }
      best.found = true;
      if (++climbs == CLIMBS) return best;
    }
  }
  if (best.found) return best;
  best.message = "no lot needing " + std::to_string(o.minMoves) +
                 (o.maxMoves > 0 ? " to " + std::to_string(o.maxMoves) : " or more") + " swipes in " +
                 std::to_string(best.boardsTried) + " tries (best: " + std::to_string(best.moves) + ")";
  return best;
}

}  // namespace ParkingJam::Puzzle
