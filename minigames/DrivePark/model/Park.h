#pragma once
// DrivePark without the engine: the level text (cars to park and the gap of each), the street's
// geometry as a scene lays it out, and the drift of a car into a gap, so the checker can tell
// how long a press may be early or late and still park clear of the no-parking cells.
#include <string>
#include <string_view>
#include <vector>

#include "core/leveldata/LevelData.h"

namespace DrivePark::Park {

inline constexpr int MAX_CARS = 50;  // cars one level may ask to park
inline constexpr int MAX_GAP = 16;   // cells of one gap

// One level's data: token 0 the cars to park, then one gap size (in cells) a car.
struct LevelText {
  int numCars = 1;
  std::vector<int> parkGaps{1};
  // The gap of car `carId` (from 0); a car beyond the list takes the last entry.
  int GapOf(int carId) const;
};

// Reads the tokens and nothing more; zero cars is a fault (there would be no gap to look up).
LevelText ReadLevel(LevelData::Reader& reader);
// The level as the game plays it (the same read: nothing more to check without a scene).
LevelText ReadPlayableLevel(LevelData::Reader& reader);
LevelText LoadLevelText(std::string_view text, const std::string& source = "");
std::string FormatLevelText(const LevelText& level);

// What a level scene sets for its road blocks and its player's car (world units, seconds).
struct Street {
  float cellOffset = 0.5f;  // z of the first cell in the block
  float cellLength = 3;     // cell size along the street
  int numCellPerSide = 6;
  float width = 9;          // kerb to kerb
  float parkingCarSideDistance = 2.4f;
  float blockStart = 0;     // z of the first block
  float carStartZ = -1.5f;  // where the first car starts
  float maxSpeed = 9;       // the car's cruising speed
  float driftOffsetX = 3.3f, driftOffsetZ = 2.5f;  // where a drift ends, from the press point
  float driftRotateSpeed = 300;                     // degrees per second
  float carLength = 2.2f, carWidth = 1.1f;         // the player's car
  float parkedLength = 2.3f, parkedWidth = 1.15f;   // the largest parked car
  float cellInset = 0.1f;   // a no-parking cell's detector stops this short of each cell edge
  float cellDepth = 4;      // across the street, centred on the kerb line
};

// z of cell `index`'s middle, from the block's start.
float CellCenter(const Street& s, int index);
// x of a parked car's middle on `side` (0 left, 1 right).
float ParkingCarX(const Street& s, int side);

// Whether a drift pressed at `pressOffset` (car z at the press minus the gap's middle z) ends
// clean: the slide, turning half a turn, touches no parked car beside a gap of `gap` cells and
// the car stops clear of the no-parking cells.
bool ParksClean(const Street& s, int gap, float pressOffset);

// The press offsets that park clean around the best one: [lo, hi]; empty (lo > hi) when none.
struct Window {
  float lo = 1, hi = 0;
  float Length() const { return hi > lo ? hi - lo : 0; }
};
Window PressWindow(const Street& s, int gap);
// The window in seconds of driving.
float PressWindowSeconds(const Street& s, int gap);
// Seconds from the start to the latest moment the first car must press for any gap of the first
// block (the gap drawn furthest along).
float FirstPressSeconds(const Street& s, int gap);

}  // namespace DrivePark::Park
