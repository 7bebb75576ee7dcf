#pragma once
// The ParkingJam bot: follows the solver's shortest swipe list. Each swipe presses on the car as
// seen on screen, moves past the swipe limit the way the car should drive and releases; between
// swipes it waits until no car is driving in the lot.
#include "minigames/ParkingJam/ParkingJam.h"
#include "minigames/ParkingJam/puzzle/Lot.h"

namespace ParkingJam {

// The puzzle lot as the level stands now: the cars still parked, and the obstacles. carIndices[i]
// is the level's index (Level::GetCar) of the lot's car i.
Puzzle::Lot LotOf(const Level& level, std::vector<int>* carIndices = nullptr);
// True while a car drives in the lot (cars already out on the road do not count).
bool IsLotBusy(const Level& level);
// Registers the bot for "ParkingJam.Level".
void RegisterBot();

}  // namespace ParkingJam
