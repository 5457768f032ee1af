// Test support: a small net file and a small table to load from the File menu.
#pragma once

#include <string>

#include "support/temp_dir.h"

namespace testing_support {

// A BEP net file of 11,994 bytes: all zero but its tag, eta and the
// step state of a net at rest.
std::string tiny_bep_net(float eta);
// Writes "xor.net" (eta 0.75), "xor.DBF" (fields X1, X2, Y; records
// 0.25 0.75 1.00 and 0.50 0.00 0.00) and "notes.txt" (neither) into dir.
void write_load_fixtures(const TempDir& dir);

}  // namespace testing_support
