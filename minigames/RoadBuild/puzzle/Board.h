#pragma once
// The RoadBuild board as the tools and the bot see it: road blocks on a grid, each a block kind
// (its links between sides at direction 0) placed at a direction; coloured sources and sinks;
// and the reach search that decides which sinks the road of each colour reaches.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/leveldata/LevelData.h"

namespace RoadBuild::Puzzle {

// Colours in the level scene's colour table; source and sink ids index it.
inline constexpr int COLOR_COUNT = 4;
// The largest board width and height; the game and the tools refuse larger boards before
// anything is allocated.
inline constexpr int MAX_SIDE = 16;
// The most decorations and block records a level may list (one block per cell at most).
inline constexpr int MAX_DECORATIONS = 16;
inline constexpr int MAX_BLOCKS = MAX_SIDE * MAX_SIDE;

// Sides: 0 = +y (north), 1 = +x (east), 2 = -y (south), 3 = -x (west).
inline constexpr std::array<int, 4> DX{0, 1, 0, -1};
inline constexpr std::array<int, 4> DY{1, 0, -1, 0};
inline constexpr std::array<int, 4> OP{2, 3, 0, 1};

enum class BlockType { ROAD = 0, SOURCE = 1, SINK = 2 };

// One way through a block: a car enters through side `start` and leaves through `end`.
struct LinkDef {
  int start = 0;
  int end = 0;
  int pathId = 0;
  bool reverse = false;
};

// A block template as authored at direction 0.
struct BlockKind {
  std::string_view name;
  BlockType type = BlockType::ROAD;
  std::vector<LinkDef> links;
  int neighbourMask = 0;  // bit s: a car may enter through side s
  int period = 4;         // quarter turns after which the block behaves the same again
};

// Every block template the levels may name ("Straight", "Curve", "Cross", "T", "DoubleCurve",
// "Source", "Sink").
const std::vector<BlockKind>& Kinds();
// The kind of that template name, or null.
const BlockKind* FindKind(std::string_view name);
// The mask turned by num quarter turns: bit s moves to bit (s + num) mod 4.
int RotateMask(int mask, int num);

struct Corner {
  int id = 0;
  std::string path;
};

// One block record of the level data.
struct Block {
  int x = 0;
  int y = 0;
  int dir = 0;
  std::string name;
  int color = -1;       // colour id of a source or sink, -1 for road blocks
  int tokenIndex = -1;  // the record's first token, -1 when built in code
};

struct Board {
  std::string tutorial = "none";
  int width = 5;
  int height = 5;
  double fov = 50.0;
  std::vector<Corner> corners;
  std::vector<Block> blocks;  // in level-data order
};

// A level text that cannot be read or played (file, token index, token, what was expected).
using ParseError = LevelData::ParseError;

// Reads a board from level data as it stands; throws ParseError naming the failing token. Sides
// and counts are bounded as they are read.
Board ReadBoard(LevelData::Reader& reader);
// ReadBoard, then Validate: the board as the game plays it, read alike by the game, its checker,
// solver and bot. A board that reads but cannot be played throws ParseError listing its problems.
Board ReadPlayableBoard(LevelData::Reader& reader);
// Tokenizes and reads a level data text (ReadBoard, ReadPlayableBoard); `file` names it in messages.
Board ParseBoardText(std::string_view text, const std::string& file = "");
Board LoadBoardText(std::string_view text, const std::string& file = "");
// Writes the board as level data text, one block record per line.
std::string FormatBoard(const Board& board);

struct Problem {
  int blockIndex = -1;
  int tokenIndex = -1;
  std::string message;
};

// Blocks inside the board, of known templates, directions 0..3, colour ids inside the colour
// table, at most one block per cell, at least one sink.
std::vector<Problem> Validate(const Board& board);
std::string DescribeProblems(const std::vector<Problem>& problems);

// One car's route: the cells from its source to its sink.
using Route = std::vector<std::array<int, 2>>;

struct ReachResult {
  int found = 0;                // car paths found (sinks reached by their own colour)
  int numCars = 0;              // car paths the board needs: the sinks' links
  std::vector<Route> routes;    // in the order found
  std::vector<int> roadColor;   // per cell: the first colour painted on it, -1 for none
  bool Solved() const { return found == numCars; }
};

// Cars a board sends: the number of links of its sinks.
int CarCount(const Board& board);

// Runs the search the level runs after every turn, with each block turned by turns[i] quarter
// turns from its record's direction (turns may be empty: no turns). The board must pass Validate.
ReachResult Reach(const Board& board, const std::vector<int>& turns = {});

}  // namespace RoadBuild::Puzzle
