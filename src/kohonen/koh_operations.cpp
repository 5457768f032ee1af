/*
 * Randomizes or normalizes the inputs first, then the weights of each PE in use, changing the map
 * in place.
 */
#include "kohonen/koh_operations.h"

#include "kohonen/koh_engine.h"

namespace {
// The PEs of the grid in use, row-major; rows and cols never pass the storage.
template <typename Fn>
void each_pe_in_use(KohNet& k, Fn fn) {
  const int rows = k.rows < kKohGridRows ? k.rows : kKohGridRows;
  const int cols = k.cols < kKohGridCols ? k.cols : kKohGridCols;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) fn(k.grid[r][c].weights);
}
}  // namespace

void koh_op_randomize_all(KohNet& k, RandomState& random) {
  // The ratio blends old and new: 1 replaces the value, 0 keeps it; 0.25 with a random 0.8 and an
  // old 0.4 gives 0.5.
  const double ratio = k.rnd_ratio;
  for (int line = 0; line < kKohLines; ++line) {
    // A masked line draws no random number, so the mask also decides which numbers the later lines
    // get.
    if (k.masked[line] != 0) continue;
    const double r = random_unit(random);
    k.inputs[line].val = static_cast<float>(ratio * r + (1.0 - ratio) * k.inputs[line].val);
  }
  each_pe_in_use(k, [&](float* w) {
    for (int line = 0; line < kKohLines; ++line) {
      if (k.masked[line] != 0) continue;
      const double r = random_unit(random);
      w[line] = static_cast<float>((1.0 - ratio) * w[line] + ratio * r);
    }
  });
}

void koh_op_normalize_all(KohNet& k) {
  koh_normalize_vector(k, k.inputs);
  each_pe_in_use(k, [&](float* w) { koh_normalize_vector(k, w); });
}
