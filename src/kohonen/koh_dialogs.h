// Kohonen > Parameters and Kohonen > Neighborhood.
#pragma once

#include <cstdint>

uint16_t koh_parameters();
uint16_t koh_neighborhood();
