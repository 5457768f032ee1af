// The Kohonen workspace screen.
#pragma once

#include <cstdint>

uint16_t koh_workspace();
