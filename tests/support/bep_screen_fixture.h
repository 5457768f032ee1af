// Test support: a BEP net with known values for the workspace screens, and
// the table of the XOR sample.
#pragma once

#include <string>

#include "core/value_text.h"

namespace testing_support {

// Numbered inputs and targets, lettered PEs, and values that tell their
// cells apart: input r is r / 100, target r is -r / 100, weight w[j] of PE
// r of layer L is (L + 1) / 10 + r / 100 + j / 10000. The cell texts are
// rebuilt from them; the cursor is at row 0, column 0.
void set_known_bep_net();

// The XOR sample table (four records, fields X1, X2, XOR).
std::string xor_table();

// "%8.5f" of v.
std::string value_text(float v);

}  // namespace testing_support
