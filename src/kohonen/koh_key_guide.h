// What each key of the Kohonen workspace does, for its key guides (Alt-K):
// the grid, and the column editor of F10.
#pragma once

#include "tui/key_guide.h"

const KeyGuide& koh_grid_guide();
const KeyGuide& koh_column_guide();
