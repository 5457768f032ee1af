// BEP > Standard: RNhB: a fresh standard net, randomised, normalised and
// numbered, then its workspace.
#pragma once

#include <cstdint>

uint16_t bep_standard();
