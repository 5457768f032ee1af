/*
 * Sums squared target-minus-output differences in double, skipping masked PEs: 0.5 and -0.5 give
 * 0.5.
 */
#include "bep/bep_pass_error.h"

double bep_output_error(const BepNet& n) {
  const int layer = n.last_layer;
  double sum = 0.0;
  for (int i = 0; i < kBepRows; ++i) {
    if (n.cell_mask[i][id_col(layer)] != 0) continue;
    const double d = static_cast<double>(n.targets[i].val) - n.pes[i][layer].out;
    sum += d * d;
  }
  return sum;
}
