// The Kohonen menu commands: each runs its operation (koh_operations)
// inside the busy notice and the message it shows.
#pragma once

#include <cstdint>

uint16_t koh_randomize_all();
uint16_t koh_normalize_all();
