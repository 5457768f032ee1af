// The text every value shows on screen: "%8.5f", cut to the 8 characters a
// cell holds.
#pragma once

#include "core/io_cell.h"

void value_text(float v, CellText& out);
