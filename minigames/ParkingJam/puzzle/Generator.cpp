#include "minigames/ParkingJam/puzzle/Generator.h"

#include <algorithm>
#include <stdexcept>

#include "minigames/ParkingJam/puzzle/Solver.h"

namespace ParkingJam::Puzzle {

double DefaultFov(int width, int height) { return 50.0 + 3.0 * std::max(0, std::max(width, height) - 4); }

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
Lot EmptyLot(const GenerateOptions& o) {
  Lot lot;
  lot.width = o.width;
  lot.height = o.height;
  lot.fov = o.fov > 0 ? o.fov : DefaultFov(o.width, o.height);
  lot.corners = {{0, "Decor/Lamp"}, {1, "Decor/Bollard"}, {2, "Decor/Lamp"}, {3, "Decor/Bollard"}};
  return lot;
}

const char* RandomObstacle(std::mt19937& rng) { return UniformInt(rng, 0, 1) == 0 ? "Obstacles/Cone" : "Obstacles/Planter"; }
const char* RandomCar(std::mt19937& rng, const GenerateOptions& o) {
  return UniformInt(rng, 1, 100) <= o.longCarPercent ? "Car3" : "Car2";
}

// Random lots almost never need a swipe that only makes room, so lots that should are seeded with
// knots: four cars in a ring, each held at one end by a cone and at the other by the next car.
// One car has a free cell before its cone; sliding it there lets the ring unwind, one swipe more
// than one per car. Cells are relative to the knot's corner; the knot with its gap is 5 x 7.
constexpr int KNOT_W = 5, KNOT_H = 7;
constexpr Rect KNOT_CARS[4] = {{1, 3, 2, 3}, {3, 3, 3, 4}, {2, 2, 3, 2}, {1, 1, 1, 2}};
constexpr int KNOT_CONES[4][2] = {{0, 3}, {3, 6}, {4, 2}, {1, 0}};
constexpr int KNOT_GAP[2] = {3, 5};

// One of the eight turns and mirrorings of the knot (the rules are the same under each).
struct KnotTransform {
  int turn = 0;
  bool mirror = false;
  int Width() const { return turn % 2 == 0 ? KNOT_W : KNOT_H; }
  int Height() const { return turn % 2 == 0 ? KNOT_H : KNOT_W; }
  void Apply(int& x, int& y) const {
    if (mirror) x = KNOT_W - 1 - x;
    const int ox = x, oy = y;
    switch (turn) {
      case 1: x = oy; y = KNOT_W - 1 - ox; break;
      case 2: x = KNOT_W - 1 - ox; y = KNOT_H - 1 - oy; break;
      case 3: x = KNOT_H - 1 - oy; y = ox; break;
      default: break;
    }
  }
  Rect Apply(Rect r) const {
    Apply(r.x0, r.y0);
    Apply(r.x1, r.y1);
    return {std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1)};
  }
};

// The anchor (rear-left cell) of a piece covering r and facing dir: the inverse of Footprint.
void AnchorOf(const Rect& r, int dir, int& x, int& y) {
  switch (dir) {
    case 0: x = r.x0; y = r.y0; break;
    case 1: x = r.x0; y = r.y1; break;
    case 2: x = r.x1; y = r.y1; break;
    default: x = r.x1; y = r.y0; break;
  }
}

// Places one knot at random where all its cells and its gap are free, and marks them all used (so
// the gap stays free while the other pieces are placed); false when none fits.
bool PlaceKnot(std::mt19937& rng, Lot& lot, std::vector<bool>& used) {
  for (int attempt = 0; attempt < 40; ++attempt) {
    KnotTransform t;
    t.turn = UniformInt(rng, 0, 3);
    t.mirror = UniformInt(rng, 0, 1) == 1;
    if (t.Width() > lot.width || t.Height() > lot.height) continue;
    const int ox = UniformInt(rng, 0, lot.width - t.Width()), oy = UniformInt(rng, 0, lot.height - t.Height());
    std::vector<std::size_t> cells;
    const auto add = [&](int x, int y) {
      t.Apply(x, y);
      cells.push_back(static_cast<std::size_t>((y + oy) * lot.width + x + ox));
    };
    for (const Rect& r : KNOT_CARS)
      for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) add(x, y);
    for (const auto& c : KNOT_CONES) add(c[0], c[1]);
    add(KNOT_GAP[0], KNOT_GAP[1]);
    if (std::any_of(cells.begin(), cells.end(), [&](std::size_t c) { return used[c]; })) continue;
    for (std::size_t c : cells) used[c] = true;
    for (const Rect& local : KNOT_CARS) {
      Rect r = t.Apply(local);
      r = {r.x0 + ox, r.y0 + oy, r.x1 + ox, r.y1 + oy};
      Piece p;
      p.kind = Kind::Car;
      p.name = "Car2";
      PieceSize(p.kind, p.name, p.width, p.height);
      const bool vertical = r.x0 == r.x1;
      p.dir = (vertical ? 0 : 1) + 2 * UniformInt(rng, 0, 1);
      AnchorOf(r, p.dir, p.x, p.y);
      lot.pieces.push_back(std::move(p));
    }
    for (const auto& c : KNOT_CONES) {
      int x = c[0], y = c[1];
      t.Apply(x, y);
      lot.pieces.push_back({x + ox, y + oy, 0, Kind::Obstacle, "Obstacles/Cone", 1, 1, -1});
    }
    return true;
  }
  return false;
}

Lot RandomLot(std::mt19937& rng, const GenerateOptions& o) {
  Lot lot = EmptyLot(o);
  std::vector<bool> used(static_cast<std::size_t>(o.width * o.height), false);
  // About half the room-making swipes asked for (at least two) come from knots; the climb finds
  // the rest.
  const int wanted = std::max((o.minExtra + 1) / 2, std::min(o.minExtra, 2));
  int knots = 0;
  while (knots < wanted && 4 * (knots + 1) <= o.cars && PlaceKnot(rng, lot, used)) ++knots;
  for (int i = 4 * knots; i < o.obstacles; ++i) Place(rng, lot, used, Kind::Obstacle, RandomObstacle(rng));
  for (int i = 4 * knots; i < o.cars; ++i) Place(rng, lot, used, Kind::Car, RandomCar(rng, o));
  return lot;
}

// The lot with one piece taken away and placed again somewhere else at random: mostly a car, now
// and then an obstacle (obstacles are the stoppers that make room-making swipes possible).
Lot Repark(std::mt19937& rng, const Lot& lot, const GenerateOptions& o) {
  Lot next = lot;
  std::vector<int> cars, obstacles;
  for (int i = 0; i < static_cast<int>(next.pieces.size()); ++i)
    (next.pieces[static_cast<std::size_t>(i)].kind == Kind::Car ? cars : obstacles).push_back(i);
  if (cars.empty()) return next;
  const bool moveObstacle = !obstacles.empty() && UniformInt(rng, 0, 4) == 0;
  const std::vector<int>& from = moveObstacle ? obstacles : cars;
  const int victim = from[static_cast<std::size_t>(UniformInt(rng, 0, static_cast<int>(from.size()) - 1))];
  const Piece removed = next.pieces[static_cast<std::size_t>(victim)];
  next.pieces.erase(next.pieces.begin() + victim);
  std::vector<bool> used(static_cast<std::size_t>(o.width * o.height), false);
  for (const Piece& p : next.pieces) {
    const Rect r = p.Cells();
    for (int y = r.y0; y <= r.y1; ++y)
      for (int x = r.x0; x <= r.x1; ++x) used[static_cast<std::size_t>(y * o.width + x)] = true;
  }
  if (moveObstacle) {
    Place(rng, next, used, Kind::Obstacle, removed.name);
    return next;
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
// How hard a solvable lot is: its swipes beyond one per car first (held to what the target asks,
// so that a climb aims at the target), then its rounds (longer chains of cars waiting for each
// other), then how few cars can drive straight out at the start.
long long Score(const Lot& lot, int moves, int extraWanted) {
  int freeAtStart = 0;
  const int rounds = Rounds(lot, &freeAtStart);
  const int extra = std::min(moves - static_cast<int>(lot.Cars().size()), std::max(extraWanted, 0));
  return extra * 1'000'000LL + moves * 10'000LL + rounds * 100LL - freeAtStart;
}
}  // namespace

GenerateResult Generate(const GenerateOptions& o) {
  if (o.width < 2 || o.height < 2 || o.width > MAX_LOT_SIDE || o.height > MAX_LOT_SIDE)
    throw std::invalid_argument("the lot must be 2 to " + std::to_string(MAX_LOT_SIDE) + " cells each way");
  if (o.cars < 1 || o.cars > MAX_LOT_CARS)
    throw std::invalid_argument("a lot takes 1 to " + std::to_string(MAX_LOT_CARS) + " cars");
  constexpr int CLIMB_STEPS = 300;  // re-parkings tried before starting from a new lot
  constexpr std::size_t MAX_POSITIONS = 300'000;  // lots that take longer to solve are passed over
  std::mt19937 rng(o.seed);
  GenerateResult best;
  long long bestScore = -1;
  int climbs = 0;
  const auto extraOf = [](const Lot& lot, int moves) { return moves - static_cast<int>(lot.Cars().size()); };
  const auto tooMany = [&](int moves) { return o.maxMoves > 0 && moves > o.maxMoves; };
  const auto fits = [&](const Lot& lot, int moves) {
    return moves >= o.minMoves && !tooMany(moves) && extraOf(lot, moves) >= o.minExtra;
  };
  // Random lots, each improved by hill climbing: one piece at a time is placed elsewhere, and the
  // change is kept when the lot stays solvable and is no easier (see Score).
  while (best.boardsTried < o.maxBoards) {
    Lot lot = RandomLot(rng, o);
    ++best.boardsTried;
    SolveResult r = Solve(lot, MAX_POSITIONS);
    if (!r.solvable || tooMany(r.moves)) continue;
    int moves = r.moves;
    std::uint64_t positions = r.positionsVisited;
    long long score = Score(lot, moves, o.minExtra);
    for (int step = 0; step < CLIMB_STEPS && best.boardsTried < o.maxBoards; ++step) {
      Lot next = Repark(rng, lot, o);
      ++best.boardsTried;
      const SolveResult rn = Solve(next, MAX_POSITIONS);
      if (!rn.solvable || tooMany(rn.moves)) continue;
      const long long nextScore = Score(next, rn.moves, o.minExtra);
      if (nextScore < score) continue;
      lot = std::move(next);
      moves = rn.moves;
      positions = rn.positionsVisited;
      score = nextScore;
      if (o.climbs <= 1 && fits(lot, moves)) break;  // the first lot that fits will do
    }
    if (!best.found && moves > best.moves) {
      best.lot = lot;
      best.moves = moves;
      best.positionsVisited = positions;
    }
    if (fits(lot, moves)) {
      if (!best.found || score > bestScore) {
        best.lot = lot;
        best.moves = moves;
        best.positionsVisited = positions;
        bestScore = score;
      }
      best.found = true;
      if (++climbs >= o.climbs) return best;
    }
  }
  if (best.found) return best;
  best.message = "no lot needing " + std::to_string(o.minMoves) +
                 (o.maxMoves > 0 ? " to " + std::to_string(o.maxMoves) : " or more") + " swipes" +
                 (o.minExtra > 0 ? ", " + std::to_string(o.minExtra) + " of them to make room," : "") + " in " +
                 std::to_string(best.boardsTried) + " tries (best: " + std::to_string(best.moves) + ")";
  return best;
}

}  // namespace ParkingJam::Puzzle
