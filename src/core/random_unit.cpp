/*
 * Steps a 32-bit state that wraps on overflow; the forms without a state argument share the one in
 * program_random.
 */
#include "core/random_unit.h"

void seed_random(RandomState& random, uint32_t seed) { random.state = seed; }

int random_int15(RandomState& random) {
  random.state = random.state * 1103515245u + 12345u;
  return static_cast<int>((random.state / 65536u) % 32768u);
}

float random_unit(RandomState& random) {
  // Draw 16000 gives 0.0, 24000 gives 0.5, and 31999 the highest, 0.9999375.
  int n = random_int15(random) % 32000;
  return static_cast<float>((n - 16000) * 2.0 / (32000 * 1.0));
}

RandomState& program_random() {
  static RandomState random;
  return random;
}

void seed_random(uint32_t seed) { seed_random(program_random(), seed); }
int random_int15() { return random_int15(program_random()); }
float random_unit() { return random_unit(program_random()); }
