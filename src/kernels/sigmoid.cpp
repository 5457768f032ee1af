/*
 * Computes e^a, settling overflow, underflow and NaN first, so that in_range sees only arguments
 * from kLowest to kHighest.
 */
#include "kernels/sigmoid.h"

#include <limits>

#include "kernels/exp_steps.h"

double sigmoid_exp(double a) {
  using namespace exp_steps;
  if (a > kHighest) return std::numeric_limits<double>::infinity();
  if (a < kLowest) return 0.0;
  if (a != a) return a + a;  // quiet, with the NaN's payload
  double e;
  in_range<double, uint64_t, int64_t>(a, e);
  return e;
}
