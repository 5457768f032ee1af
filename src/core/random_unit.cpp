/*
 * Steps one shared 32-bit state, so each draw moves the sequence on for every caller.
 */
#include "core/random_unit.h"

namespace {
uint32_t rand_state = 1;
}

void seed_random(uint32_t seed) { rand_state = seed; }

int random_int15() {
  rand_state = rand_state * 1103515245u + 12345u;
  return static_cast<int>((rand_state / 65536u) % 32768u);
}

float random_unit() {
  int n = random_int15() % 32000;
  // n runs from 0 to 31999, giving -1.0 up to 0.9999375.
  return static_cast<float>((n - 16000) * 2.0 / (32000 * 1.0));
}
