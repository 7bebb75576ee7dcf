/*
 * Reads level text into a Lot, writes it back, checks that it can be played and drives cars on it.
 * ReadLot accepts unknown names and bad positions as they stand; ReadPlayableLot passes its result
 * to Validate and fails with the messages found. Footprint turns an anchor and heading into cells,
 * and Validate and LotState both rest on it. LotState does not validate, so swipes need a lot that
 * passed Validate first.
 */
#include "minigames/ParkingJam/puzzle/Lot.h"

#include <algorithm>
#include <sstream>

#include "core/leveldata/LevelData.h"

namespace ParkingJam::Puzzle {

// The anchor stays a corner cell of the result while the piece extends from it along the heading.
// A 1x2 car at (2, 3) covers (2, 3) and (2, 4) facing north, but (2, 3) and (1, 3) facing west.
// Any heading other than 0 to 2 is taken as west, so the range must be checked elsewhere.
Rect Footprint(int x, int y, int dir, int width, int height) {
  switch (dir) {
    case 0: return {x, y, x + width - 1, y + height - 1};
    case 1: return {x, y - width + 1, x + height - 1, y};
    case 2: return {x - width + 1, y - height + 1, x, y};
    default: return {x - height + 1, y, x, y + width - 1};
  }
}

// Kind and name must both match, so an obstacle named Car2 is unknown. On false, width and height
// keep the values they came in with.
bool PieceSize(Kind kind, std::string_view name, int& width, int& height) {
  struct Size {
    Kind kind;
    std::string_view name;
    int width, height;
  };
  static constexpr Size SIZES[] = {{Kind::Car, "Car2", 1, 2},
                                   {Kind::Car, "Car3", 1, 3},
                                   {Kind::Obstacle, "Obstacles/Cone", 1, 1},
                                   {Kind::Obstacle, "Obstacles/Planter", 1, 2}};
  for (const Size& s : SIZES)
    if (s.kind == kind && s.name == name) {
      width = s.width;
      height = s.height;
      return true;
    }
  return false;
}

// Returns copies; a position in this list is the car number a Swipe uses, which differs from the
// record number once obstacles or empty records come first.
std::vector<Piece> Lot::Cars() const {
  std::vector<Piece> cars;
  for (const Piece& p : pieces)
    if (p.kind == Kind::Car) cars.push_back(p);
  return cars;
}

Lot ReadLot(LevelData::Reader& r) {
  Lot lot;
  lot.width = r.PositiveCount("lot width", MAX_LOT_SIDE);
  lot.height = r.PositiveCount("lot height", MAX_LOT_SIDE);
  lot.fov = r.Decimal("camera field of view", MIN_FOV, MAX_FOV);
  lot.corners = LevelData::ReadDecorations(r, MAX_CORNERS);
  while (r.NextRecord(lot.pieces.size(), MAX_RECORDS, "records")) {
    const std::string name = "record " + std::to_string(lot.pieces.size());
    Piece p;
    // Taken before any field is read, so it points at the record's first token.
    p.tokenIndex = r.Index();
    p.x = r.Int("column of " + name);
    p.y = r.Int("row of " + name);
    p.dir = r.Int("direction of " + name);
    const std::string& kind = r.Word("kind of " + name + " (Car or Obstacle)");
    // Any other kind word is a placeholder record of four tokens.
    p.kind = kind == "Car" ? Kind::Car : kind == "Obstacle" ? Kind::Obstacle : Kind::Empty;
    if (p.kind == Kind::Empty) {
      // The unknown word is kept as the name so that FormatLot can write the record back.
      p.name = kind;
    } else {
      p.name = r.Word((p.kind == Kind::Car ? "car group of " : "obstacle template of ") + name);
      // The result is ignored on purpose of reading as is: an unknown name leaves the default 1x2
      // size, and Validate looks the name up again to report it.
      PieceSize(p.kind, p.name, p.width, p.height);
    }
    lot.pieces.push_back(std::move(p));
  }
  return lot;
}

Lot ReadPlayableLot(LevelData::Reader& r) {
  Lot lot = ReadLot(r);
  if (std::string problems = Validate(lot); !problems.empty()) {
    // Every message from Validate ends in a newline, so there is always one to drop here.
    problems.pop_back();  // the last line's end
    for (std::size_t at = problems.find('\n'); at != std::string::npos; at = problems.find('\n', at))
      problems.replace(at, 1, "; ");
    r.Fail(-1, problems);
  }
  return lot;
}

Lot ParseLotText(std::string_view text, const std::string& file) { return LevelData::ReadText(text, file, ReadLot); }

Lot LoadLotText(std::string_view text, const std::string& file) {
  return LevelData::ReadText(text, file, ReadPlayableLot);
}

std::string FormatLot(const Lot& lot) {
  std::ostringstream out;
  char fov[32];
  // One decimal is kept, so a field of view of 47.26 is read back as 47.3.
  std::snprintf(fov, sizeof fov, "%.1f", lot.fov);
  out << lot.width << ' ' << lot.height << ' ' << fov << '\n' << lot.corners.size() << '\n';
  for (const Corner& c : lot.corners) out << c.id << ' ' << c.path << '\n';
  for (const Piece& p : lot.pieces) {
    out << p.x << ' ' << p.y << ' ' << p.dir << ' ';
    if (p.kind == Kind::Empty)
      out << p.name << '\n';
    else
      out << (p.kind == Kind::Car ? "Car " : "Obstacle ") << p.name << '\n';
  }
  return out.str();
}

namespace {
std::string RecordName(const Piece& p, int index) {
  std::string s = "record " + std::to_string(index);
  if (p.tokenIndex >= 0) s += " (token " + std::to_string(p.tokenIndex) + ")";
  return s;
}
}  // namespace

// Each piece reports only its first failed check and then claims no cells, so one mistake does not
// cause false overlaps. A bad lot size returns at once, before the grid is sized by it.
std::string Validate(const Lot& lot) {
  std::string problems;
  if (lot.width < 1 || lot.height < 1 || lot.width > MAX_LOT_SIDE || lot.height > MAX_LOT_SIDE)
    return "lot " + std::to_string(lot.width) + "x" + std::to_string(lot.height) + " must be 1 to " +
           std::to_string(MAX_LOT_SIDE) + " cells each way\n";
  std::vector<int> owner(static_cast<std::size_t>(lot.width * lot.height), -1);
  int cars = 0;
  for (int i = 0; i < static_cast<int>(lot.pieces.size()); ++i) {
    const Piece& p = lot.pieces[static_cast<std::size_t>(i)];
    if (p.kind == Kind::Empty) continue;
    const std::string name = RecordName(p, i);
    // Counted before the checks, so a misnamed car does not also bring up the message about having
    // no car.
    if (p.kind == Kind::Car) ++cars;
    int w = 0, h = 0;
    // The size comes from the name here, whereas Cells() uses the piece's own width and height;
    // code that builds a Piece must set them to match.
    if (!PieceSize(p.kind, p.name, w, h)) {
      problems += name + ": unknown " + (p.kind == Kind::Car ? "car group '" : "obstacle template '") + p.name +
                  (p.kind == Kind::Car ? "', expected Car2 or Car3\n" : "', expected Obstacles/Cone or Obstacles/Planter\n");
      continue;
    }
    if (p.dir < 0 || p.dir > 3) {
      problems += name + ": direction " + std::to_string(p.dir) + " is not 0, 1, 2 or 3\n";
      continue;
    }
    // The anchor is one of the piece's own cells; testing it first keeps the sums below in range.
    if (p.x < 0 || p.y < 0 || p.x >= lot.width || p.y >= lot.height) {
      problems += name + ": lies outside the " + std::to_string(lot.width) + "x" + std::to_string(lot.height) +
                  " lot (its corner cell is (" + std::to_string(p.x) + ", " + std::to_string(p.y) + "))\n";
      continue;
    }
    const Rect r = Footprint(p.x, p.y, p.dir, w, h);
    // A Car3 facing south from (0, 1) covers rows -1 to 1 and is rejected, although its anchor is
    // inside.
    if (r.x0 < 0 || r.y0 < 0 || r.x1 >= lot.width || r.y1 >= lot.height) {
      problems += name + ": lies outside the " + std::to_string(lot.width) + "x" + std::to_string(lot.height) +
                  " lot (columns " + std::to_string(r.x0) + ".." + std::to_string(r.x1) + ", rows " +
                  std::to_string(r.y0) + ".." + std::to_string(r.y1) + ")\n";
      continue;
    }
    // Remembers the last record reported, so two cars on the same two cells give one message, not
    // two. A contested cell stays with its first owner.
    int reported = -1;
    for (int y = r.y0; y <= r.y1; ++y)
      for (int x = r.x0; x <= r.x1; ++x) {
        int& cell = owner[static_cast<std::size_t>(y * lot.width + x)];
        if (cell < 0) {
          cell = i;
        } else if (cell != reported) {
          reported = cell;
          problems += name + ": overlaps record " + std::to_string(cell) + " at cell (" + std::to_string(x) + ", " +
                      std::to_string(y) + ")\n";
        }
      }
  }
  // Only a leaving car wins the level, so a lot without one could never end.
  if (cars == 0) problems += "the lot has no car\n";
  if (cars > MAX_LOT_CARS)
    problems += std::to_string(cars) + " cars, at most " + std::to_string(MAX_LOT_CARS) + " fit the solver\n";
  return problems;
}

// ---- LotState ----

LotState::LotState(const Lot& lot) : width_(lot.width), height_(lot.height) {
  owner_.assign(static_cast<std::size_t>(width_ * height_), -1);
  for (const Piece& p : lot.pieces) {
    if (p.kind == Kind::Empty) continue;
    // Read before the push below, so the id equals the car's index in cars_.
    const int id = p.kind == Kind::Car ? static_cast<int>(cars_.size()) : -2;
    if (p.kind == Kind::Car) cars_.push_back(p);
    const Rect r = p.Cells();
    // Clamped to the grid so that a piece reaching outside cannot write past owner_; Apply has no
    // such clamp.
    for (int y = std::max(r.y0, 0); y <= std::min(r.y1, height_ - 1); ++y)
      for (int x = std::max(r.x0, 0); x <= std::min(r.x1, width_ - 1); ++x)
        owner_[static_cast<std::size_t>(y * width_ + x)] = id;
  }
  gone_.assign(cars_.size(), false);
}

bool LotState::AllGone() const { return std::all_of(gone_.begin(), gone_.end(), [](bool g) { return g; }); }

// The result does not depend on which way the car faces: one covering rows 2 and 3 gives 2 facing
// north or south.
int LotState::AxisPosition(int index) const {
  const Rect r = Car(index).Cells();
  return Car(index).dir % 2 == 0 ? r.y0 : r.x0;
}

// Does no bounds check; Apply tests the edges before calling it.
bool LotState::Free(int x, int y) const { return owner_[static_cast<std::size_t>(y * width_ + x)] == -1; }

SwipeOutcome LotState::Apply(const Swipe& swipe) {
  // at() throws for a car number out of range, which also guards the unchecked gone_ lookups
  // below.
  Piece& car = cars_.at(static_cast<std::size_t>(swipe.car));
  if (gone_[static_cast<std::size_t>(swipe.car)]) return SwipeOutcome::Refused;
  // Reversing changes only the direction of travel; car.dir stays, so the footprint keeps its
  // shape.
  const int move = swipe.forward ? car.dir : Opposite(car.dir);
  const int dx = DX[static_cast<std::size_t>(move)], dy = DY[static_cast<std::size_t>(move)];
  int steps = 0;
  // The car is lifted off the grid before driving, since its next footprint overlaps its present
  // cells and it would block itself. A car that leaves is not put back.
  const auto set = [&](int value) {
    const Rect r = car.Cells();
    for (int y = r.y0; y <= r.y1; ++y)
      for (int x = r.x0; x <= r.x1; ++x) owner_[static_cast<std::size_t>(y * width_ + x)] = value;
  };
  set(-1);
  // Tries one cell at a time. A Car2 facing north from row 0 with a cone in row 3 moves to rows 1
  // and 2, then finds row 3 taken and stops.
  for (;;) {
    const Rect r = Footprint(car.x + dx, car.y + dy, car.dir, car.width, car.height);
    // Leaving needs only the leading end to cross the edge, so a car already standing against it
    // leaves without taking a step.
    if (r.x0 < 0 || r.y0 < 0 || r.x1 >= width_ || r.y1 >= height_) {
      // The front has reached the lot's edge: the car drives out onto the road.
      gone_[static_cast<std::size_t>(swipe.car)] = true;
      return SwipeOutcome::Left;
    }
    bool free = true;
    for (int y = r.y0; y <= r.y1 && free; ++y)
      for (int x = r.x0; x <= r.x1 && free; ++x) free = Free(x, y);
    if (!free) break;
    car.x += dx;
    car.y += dy;
    ++steps;
  }
  set(swipe.car);
  // With no steps taken, the car was put back on the same cells, so a refusal leaves the state as
  // it was.
  return steps > 0 ? SwipeOutcome::Stopped : SwipeOutcome::Refused;
}

}  // namespace ParkingJam::Puzzle
