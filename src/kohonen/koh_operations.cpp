/*
 * Mixes random values into the Kohonen map or normalizes its vectors, working in place on koh_net.
 * Both operations treat the inputs first and then reach the PE weights through one shared walk
 * over the grid.
 */
#include "kohonen/koh_operations.h"

#include "core/random_unit.h"
#include "kohonen/koh_engine.h"
#include "kohonen/koh_net.h"

namespace {
// The PEs of the grid in use, row-major; rows and cols never pass the storage.
template <typename Fn>
void each_pe_in_use(Fn fn) {
  const int rows = koh_net.rows < kKohGridRows ? koh_net.rows : kKohGridRows;
  const int cols = koh_net.cols < kKohGridCols ? koh_net.cols : kKohGridCols;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) fn(koh_net.grid[r][c].weights);
}
}  // namespace

void koh_op_randomize_all() {
  KohNet& k = koh_net;
  const double ratio = k.rnd_ratio;
  for (int line = 0; line < kKohLines; ++line) {
    // A masked line is skipped before the draw, so it uses up no random number.
    if (k.masked[line] != 0) continue;
    const double r = random_unit();
    // With rnd_ratio 0.25, an old value of 0.8 and a draw of 0.4 give 0.25 * 0.4 + 0.75 * 0.8 =
    // 0.7.
    k.inputs[line].val = static_cast<float>(ratio * r + (1.0 - ratio) * k.inputs[line].val);
  }
  each_pe_in_use([&](float* w) {
    for (int line = 0; line < kKohLines; ++line) {
      if (k.masked[line] != 0) continue;
      const double r = random_unit();
      w[line] = static_cast<float>((1.0 - ratio) * w[line] + ratio * r);
    }
  });
}

void koh_op_normalize_all() {
  koh_normalize_vector(koh_net.inputs);
  each_pe_in_use([](float* w) { koh_normalize_vector(w); });
}
