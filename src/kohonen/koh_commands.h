// The Kohonen menu commands.
#pragma once

#include <cstdint>

uint16_t koh_randomize_all();
uint16_t koh_normalize_all();
