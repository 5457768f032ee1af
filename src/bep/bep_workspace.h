// The BEP workspace screen.
#pragma once

#include <cstdint>

uint16_t bep_workspace();
