#pragma once
// Test helpers every game's suite shares: its bot playing shipped levels, and its level class
// refusing a data text exactly as the level tools do.
#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// Plays each shipped level headless with its game's bot (through pointer input, as `levels check
// --playtest` does) and adds a test failure for each that is not won within maxFrames.
void ExpectBotWins(const std::vector<std::string>& levels, int maxFrames = 20000, uint64_t seed = 1);

// A level data text and a piece of the message it must be refused with.
struct Refusal {
  std::string text;
  std::string fault;
};

// Loads each data text of the given level scene in the game and checks it as `levels check`
// does: adds a test failure unless both refuse it with the same message, naming the file, that
// holds the fault.
void ExpectRefusedAlike(const std::string& scene, const std::vector<Refusal>& refusals);

}  // namespace TestSupport
