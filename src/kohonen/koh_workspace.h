// The Kohonen workspace screen.
#pragma once

#include <cstdint>

uint16_t koh_workspace();

// The previous (forward 0) or next record of the open table into the
// inputs, with the screen refreshed; "No Database File is Loaded" when
// there is no record to go to.
void koh_step_record(int forward);
