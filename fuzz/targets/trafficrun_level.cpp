// TrafficRun route texts: read and checked as the game, its checker and its bot do.
#include "fuzz/targets/FuzzSupport.h"
#include "minigames/TrafficRun/route/Route.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace Route = TrafficRun::Route;
  try {
    const Route::LevelText l = Route::LoadLevelText(Fuzz::Bytes(data, size), "level");
    const Route::Lengths lengths = Route::MeasureRoute(l.waypoints, {l.finishX, 0, l.finishZ});
    // Integer division picks the middle waypoint: five waypoints give index 2, and one or none
    // gives 0.
    Route::Progress(lengths, l.waypoints, static_cast<int>(l.waypoints.size()) / 2, l.startX, l.startZ);
    Route::TrafficDensity(l);
    for (const Route::Lane& lane : l.lanes) {
      Route::Crossing c;
      Route::FirstCrossing(l, lane.z, c);
      // The span is the whole lane, twice its half length. The callback returns the lane's minimum
      // gap on each call, so the same input repeats exactly.
      Route::PreSpawnOffsets(2 * Route::LANE_HALF_LENGTH, lane.speed, [&] { return lane.minGap; });
    }
    Route::FormatLevelText(l);
  } catch (const LevelData::ParseError&) {
  }
  return 0;
}
