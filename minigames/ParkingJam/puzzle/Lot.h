#pragma once
// The parking lot as the puzzle sees it: a grid of cells holding parked cars and fixed obstacles.
// A swiped car drives along its length until it bumps into something or leaves the lot.
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/leveldata/LevelData.h"

namespace ParkingJam::Puzzle {

// Unit steps of the four headings: 0 north (+row), 1 east (+column), 2 south, 3 west.
inline constexpr std::array<int, 4> DX{0, 1, 0, -1};
inline constexpr std::array<int, 4> DY{1, 0, -1, 0};
inline constexpr int Opposite(int dir) { return (dir + 2) % 4; }

// An inclusive rectangle of cells.
struct Rect {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  bool operator==(const Rect&) const = default;
};

// Cells covered by a piece `width` across and `height` along heading `dir`, anchored at its
// rear-left cell (x, y) as seen when facing `dir`.
Rect Footprint(int x, int y, int dir, int width, int height);

// The largest lot side and car count the solver takes: a car's place along its axis is packed in
// four bits (15 meaning "gone"), and a lot state holds 32 cars.
inline constexpr int MAX_LOT_SIDE = 14;
inline constexpr int MAX_LOT_CARS = 32;

enum class Kind { Car, Obstacle, Empty };

// One record of the level data: a car (name = its template group) or an obstacle (name = its
// template path). Empty records are kept so that the text keeps its meaning when written back.
struct Piece {
  int x = 0, y = 0, dir = 0;
  Kind kind = Kind::Car;
  std::string name;
  int width = 1, height = 2;  // cells across and along the heading, from the name
  int tokenIndex = -1;        // first token of the record, -1 if built in code

  Rect Cells() const { return Footprint(x, y, dir, width, height); }
};

// Footprint (width, height) of a car group ("Car2", "Car3") or obstacle template ("Obstacles/Cone",
// "Obstacles/Planter"); false for a name the game has no template for.
bool PieceSize(Kind kind, std::string_view name, int& width, int& height);

// A corner decoration: corner id (0 lower left, 1 upper left, 2 upper right, 3 lower right) and path.
using Corner = LevelData::Decoration;

struct Lot {
  int width = 5, height = 5;  // cells
  double fov = 60.0;          // camera field of view, degrees
  std::vector<Corner> corners;
  std::vector<Piece> pieces;  // in level-data order

  // The cars in data order: the level registers them in this order, so car i here is car i there.
  std::vector<Piece> Cars() const;
};

// A level text that cannot be read or played (file, token index, token, what was expected).
using ParseError = LevelData::ParseError;

// Bounds of what a level text may hold, checked as it is read, before anything is sized by it.
inline constexpr int MAX_CORNERS = 16;
inline constexpr int MAX_RECORDS = MAX_LOT_SIDE * MAX_LOT_SIDE;  // no more pieces fit the largest lot
inline constexpr double MIN_FOV = 1.0, MAX_FOV = 179.0;          // degrees

// Reads a lot from level data as it stands; throws ParseError naming the failing token.
Lot ReadLot(LevelData::Reader& reader);
// ReadLot, then Validate: the lot as the game plays it, read alike by the game, its checker,
// solver, generator and bot. A lot that reads but cannot be played throws ParseError listing its
// problems.
Lot ReadPlayableLot(LevelData::Reader& reader);
// Tokenizes and reads a level data text (ReadLot, ReadPlayableLot); `file` names it in messages.
Lot ParseLotText(std::string_view text, const std::string& file = "");
Lot LoadLotText(std::string_view text, const std::string& file = "");
// Writes the lot as level data text: header lines, then one record per line.
std::string FormatLot(const Lot& lot);

// Everything that makes the lot unplayable as laid out (no car, unknown names, directions, pieces
// outside the lot or overlapping), one message per line naming the record's token; empty when fine.
std::string Validate(const Lot& lot);

// One swipe: car index (in Cars() order) driven forwards or backwards.
struct Swipe {
  int car = 0;
  bool forward = true;
  bool operator==(const Swipe&) const = default;
};

// What a swipe does in the lot: the car is refused (bumps at once), stops after some cells, or leaves.
enum class SwipeOutcome { Refused, Stopped, Left };

// The lot in play: cars that have left are gone, the rest stand on cells.
class LotState {
 public:
  explicit LotState(const Lot& lot);
  int Width() const { return width_; }
  int Height() const { return height_; }
  int CarCount() const { return static_cast<int>(cars_.size()); }
  const Piece& Car(int index) const { return cars_[static_cast<std::size_t>(index)]; }
  bool IsGone(int index) const { return gone_[static_cast<std::size_t>(index)]; }
  bool AllGone() const;
  // Drives the car until it bumps or leaves; a refused swipe changes nothing.
  SwipeOutcome Apply(const Swipe& swipe);
  // The car's lowest cell coordinate along its axis (row for north/south, column otherwise).
  int AxisPosition(int index) const;

 private:
  bool Free(int x, int y) const;
  int width_, height_;
  std::vector<Piece> cars_;
  std::vector<bool> gone_;
  std::vector<int> owner_;  // per cell: -1 free, -2 obstacle, else car index
};

}  // namespace ParkingJam::Puzzle
