// The random value behind every Randomize command of both nets.
#pragma once

#include <cstdint>

// The state of the classic C library recurrence, so that a seed gives the
// same values on every system. The program has one generator; a net
// trained apart from it can have its own.
struct RandomState {
  uint32_t state = 1;
};

void seed_random(RandomState& random, uint32_t seed);
// Uniform in 0..32767.
int random_int15(RandomState& random);
// In [-1.0, 1.0) in steps of 1/16000.
float random_unit(RandomState& random);

// The program's own generator, which the menu commands draw from.
RandomState& program_random();
void seed_random(uint32_t seed);
int random_int15();
float random_unit();
