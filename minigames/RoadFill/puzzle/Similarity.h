#pragma once
// How alike two boards look: the share of cells they have in common when one is laid over the
// other, turned or mirrored any of the eight ways and shifted to any place where they overlap.
#include "minigames/RoadFill/puzzle/Grid.h"

namespace RoadFill::Puzzle {

// Cells of the same kind (empty, road, start or end) where the boards overlap, as a share (0..1)
// of the larger board's cells, at the best of every symmetry of `a` and every shift.
double SharedCells(const Grid& a, const Grid& b);

}  // namespace RoadFill::Puzzle
