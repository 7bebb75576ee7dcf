/*
 * Turns a board into bit lanes, one per car, that pack a whole position into a 64-bit key, and
 * notes which cars can block the exit path. Lane order follows board.cars, so a car index means
 * the same in both. The hash table's sizing and growth are also here.
 */
#include "minigames/GetOut/puzzle/StateSpace.h"

#include <bit>
#include <stdexcept>

namespace GetOut::Puzzle {

StateSpace::StateSpace(const Board& board) : width_(board.width), height_(board.height) {
  const std::vector<Problem> problems = Validate(board);
  if (!problems.empty()) {
    throw std::invalid_argument("board is not valid: " + problems.front().message);
  }
  if (board.width > MAX_SIDE || board.height > MAX_SIDE) {
    throw std::invalid_argument("board is larger than " + std::to_string(MAX_SIDE) + " cells on a side");
  }
  const TargetCar& target = board.target;
  for (int x = target.x; x < target.x + target.W(); ++x) {
    fixedRows_[static_cast<std::size_t>(target.y)] |= 1u << x;
  }
  const int pathStart = target.x + target.W();
  int shift = 0;
  for (const Car& car : board.cars) {
    Lane lane;
    lane.vertical = car.IsVertical();
    lane.fixed = lane.vertical ? car.x : car.y;
    lane.length = car.Length();
    // A car with a single possible coordinate needs no bits at all.
    const int maxPosition = (lane.vertical ? height_ : width_) - lane.length;
    // On a 6-wide grid a horizontal car of length 2 has columns 0 to 4, so maxPosition is 4 and
    // takes 3 bits.
    const int bits = std::bit_width(static_cast<unsigned>(maxPosition));
    if (shift + bits > 64) {
      throw std::invalid_argument("board has too many cars for the solver's 64-bit positions");
    }
    lane.shift = shift;
    // Shifting a 64-bit value by 64 is undefined, hence the separate case for zero bits.
    lane.mask = bits == 0 ? 0 : (~StateKey{0} >> (64 - bits));
    shift += bits;
    const int position = lane.vertical ? car.y : car.x;
    initial_ |= static_cast<StateKey>(position) << lane.shift;
    const int index = static_cast<int>(lanes_.size());
    if (lane.vertical && car.x >= pathStart) {
      // With the target in row 2, a car of length 3 blocks from rows 0 to 2.
      blockers_.push_back({index, target.y - lane.length + 1, target.y});
    } else if (!lane.vertical && car.y == target.y && car.x >= pathStart) {
      exitAlwaysBlocked_ = true;
    }
    lanes_.push_back(lane);
  }
}

void StateSpace::ApplyTo(StateKey key, Board& board) const {
  for (int i = 0; i < CarCount(); ++i) {
    Car& car = board.cars[static_cast<std::size_t>(i)];
    (lanes_[static_cast<std::size_t>(i)].vertical ? car.y : car.x) = Position(key, i);
  }
}

StateTable::StateTable(std::size_t expected) {
  std::size_t capacity = 16;
  // Keeps the load at three quarters or less: 1024 expected entries give 2048 slots. Capacity
  // stays a power of two so that mask_ can replace a modulo.
  while (capacity * 3 < expected * 4) {
    capacity *= 2;
  }
  slots_.resize(capacity);
  mask_ = capacity - 1;
}

void StateTable::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  // After the swap, old holds the entries and slots_ the empty, doubled table. Slots depend on the
  // mask, so each entry is placed anew; keys are already unique and need no comparison.
  old.swap(slots_);
  mask_ = slots_.size() - 1;
  for (const Slot& entry : old) {
    if (entry.value != 0) {
      std::size_t slot = Hash(entry.key) & mask_;
      while (slots_[slot].value != 0) {
        slot = (slot + 1) & mask_;
      }
      slots_[slot] = entry;
    }
  }
}

}  // namespace GetOut::Puzzle
