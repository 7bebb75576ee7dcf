#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "minigames/GetOut/puzzle/Board.h"

namespace GetOut::Puzzle {

// One position of all movable cars, packed as one sliding coordinate per car.
using StateKey = std::uint64_t;

// The positions reachable on one board: packs car coordinates into keys, lists the moves out of
// a position and tells solved positions apart. The target car and the grid stay fixed.
class StateSpace {
 public:
  static constexpr int MAX_SIDE = MAX_BOARD_SIDE;  // grid columns and rows handled (one row is a 32-bit mask)

  // Compiles a board that passes Validate(); throws std::invalid_argument for an invalid board, a
  // side above MAX_SIDE, or more car coordinates than fit in 64 bits.
  explicit StateSpace(const Board& board);

  StateKey InitialKey() const { return initial_; }
  int CarCount() const { return static_cast<int>(lanes_.size()); }

  // The car's sliding coordinate in the position: its row if vertical, its column if horizontal.
  int Position(StateKey key, int car) const {
    const Lane& lane = lanes_[static_cast<std::size_t>(car)];
    return static_cast<int>((key >> lane.shift) & lane.mask);
  }

  // True when the target car's path to the right edge is free in the position.
  bool IsSolved(StateKey key) const {
    if (exitAlwaysBlocked_) {
      return false;
    }
    for (const Blocker& blocker : blockers_) {
      const int p = Position(key, blocker.car);
      if (p >= blocker.low && p <= blocker.high) {
        return false;
      }
    }
    return true;
  }

  // Calls visit(nextKey, car, to) for every single move out of the position: one car slid by any
  // number of free cells, `to` being its new sliding coordinate. visit returns false to stop;
  // ForEachMove then returns false.
  template <class Visit>
  bool ForEachMove(StateKey key, Visit&& visit) const;

  // Copies the position's car coordinates into `board` (the board this space was built from).
  void ApplyTo(StateKey key, Board& board) const;

 private:
  struct Lane {
    bool vertical = false;
    int fixed = 0;   // the column of a vertical car, the row of a horizontal one
    int length = 0;  // cells
    int shift = 0;   // bit offset in the key
    StateKey mask = 0;
  };
  // A vertical car crossing the exit path: it blocks while its row is in [low, high].
  struct Blocker {
    int car = 0;
    int low = 0;
    int high = 0;
  };

  int width_ = 0;
  int height_ = 0;
  std::vector<Lane> lanes_;
  std::vector<Blocker> blockers_;
  bool exitAlwaysBlocked_ = false;                   // a horizontal car sits on the exit path for good
  std::array<std::uint32_t, MAX_SIDE> fixedRows_{};  // cells of the target car, bit x = column x
  StateKey initial_ = 0;
};

template <class Visit>
bool StateSpace::ForEachMove(StateKey key, Visit&& visit) const {
  std::array<std::uint32_t, MAX_SIDE> rows = fixedRows_;
  for (const Lane& lane : lanes_) {
    const int p = static_cast<int>((key >> lane.shift) & lane.mask);
    if (lane.vertical) {
      for (int k = 0; k < lane.length; ++k) {
        rows[static_cast<std::size_t>(p + k)] |= 1u << lane.fixed;
      }
    } else {
      rows[static_cast<std::size_t>(lane.fixed)] |= ((1u << lane.length) - 1u) << p;
    }
  }
  for (int car = 0; car < CarCount(); ++car) {
    const Lane& lane = lanes_[static_cast<std::size_t>(car)];
    const int p = static_cast<int>((key >> lane.shift) & lane.mask);
    const StateKey base = key & ~(lane.mask << lane.shift);
    const auto moveTo = [&](int to) { return visit(base | (static_cast<StateKey>(to) << lane.shift), car, to); };
    if (lane.vertical) {
      const std::uint32_t bit = 1u << lane.fixed;
      for (int q = p - 1; q >= 0 && (rows[static_cast<std::size_t>(q)] & bit) == 0; --q) {
        if (!moveTo(q)) {
          return false;
        }
      }
      for (int q = p + lane.length; q < height_ && (rows[static_cast<std::size_t>(q)] & bit) == 0; ++q) {
        if (!moveTo(q - lane.length + 1)) {
          return false;
        }
      }
    } else {
      const std::uint32_t row = rows[static_cast<std::size_t>(lane.fixed)];
      for (int q = p - 1; q >= 0 && (row & (1u << q)) == 0; --q) {
        if (!moveTo(q)) {
          return false;
        }
      }
      for (int q = p + lane.length; q < width_ && (row & (1u << q)) == 0; ++q) {
        if (!moveTo(q - lane.length + 1)) {
          return false;
        }
      }
    }
  }
  return true;
}

// Open-addressing hash map from a position key to a 32-bit index (the order it was found in).
class StateTable {
 public:
  explicit StateTable(std::size_t expected = 1024);

  // Stores key -> index unless the key is present; returns the stored index and sets `inserted`.
  std::uint32_t Insert(StateKey key, std::uint32_t index, bool& inserted) {
    if ((count_ + 1) * 4 > slots_.size() * 3) {
      Grow();
    }
    std::size_t slot = Hash(key) & mask_;
    while (slots_[slot].value != 0) {
      if (slots_[slot].key == key) {
        inserted = false;
        return slots_[slot].value - 1;
      }
      slot = (slot + 1) & mask_;
    }
    slots_[slot] = {key, index + 1};
    ++count_;
    inserted = true;
    return index;
  }

  // The index stored for key, or -1 if the key is absent.
  std::int64_t Find(StateKey key) const {
    std::size_t slot = Hash(key) & mask_;
    while (slots_[slot].value != 0) {
      if (slots_[slot].key == key) {
        return static_cast<std::int64_t>(slots_[slot].value) - 1;
      }
      slot = (slot + 1) & mask_;
    }
    return -1;
  }

  std::size_t Size() const { return count_; }

 private:
  struct Slot {
    StateKey key = 0;
    std::uint32_t value = 0;  // index + 1; 0 marks an empty slot
  };

  static std::size_t Hash(StateKey key) {
    key ^= key >> 30;
    key *= 0xBF58476D1CE4E5B9ull;
    key ^= key >> 27;
    key *= 0x94D049BB133111EBull;
    key ^= key >> 31;
    return static_cast<std::size_t>(key);
  }
  void Grow();

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
};

}  // namespace GetOut::Puzzle
