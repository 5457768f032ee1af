// The Kohonen workspace screen.
#pragma once

#include <cstdint>
#include <vector>

uint16_t koh_workspace();
// Every key the grid acts on, for the key guide's test.
std::vector<uint16_t> koh_grid_keys();

// The previous (forward 0) or next record of the open table into the
// inputs, with the screen refreshed; "No Database File is Loaded" when
// there is no record to go to.
void koh_step_record(int forward);
