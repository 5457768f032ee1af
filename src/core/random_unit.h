// The random value behind every Randomize command of both nets.
#pragma once

#include <cstdint>

// A uniform generator of 0..32767 (the classic C library recurrence, so a
// seed gives the same values on every system).
int random_int15();
void seed_random(uint32_t seed);
// In [-1.0, 1.0) in steps of 1/16000.
float random_unit();
