// BEP > Parameters.
#pragma once

#include <cstdint>

uint16_t bep_parameters();
