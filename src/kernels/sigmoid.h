// The sigmoid of the BEP engine and the exponential under it; the plain
// forms, which the lane kernels of bep_kernels.h match bit for bit.
#pragma once

// e^a in double, within about an ulp of the exact value, on every processor
// alike: +inf above ln of the largest double, +0.0 below -746 (where the
// exact value rounds to zero), a NaN for a NaN.
double sigmoid_exp(double a);

// The squashed value from e = exp(-gain * x):
//   range 1: 2 / (e + 1) - 1, from -1 to 1
//   range 2: 1 / (e + 1) - 1, from -1 to 0
//   else:    1 / (e + 1),     from 0 to 1
inline float squash_exp(double e, int range) {
  switch (range) {
    case 1: return static_cast<float>(2.0 / (e + 1.0) - 1.0);
    case 2: return static_cast<float>(1.0 / (e + 1.0) - 1.0);
    default: return static_cast<float>(1.0 / (e + 1.0));
  }
}

// The argument of the exponential for x at gain, in double.
inline double sigmoid_arg(float x, float gain) { return static_cast<double>(gain) * (-1.0) * x; }

inline float sigmoid(float x, float gain, int range) {
  return squash_exp(sigmoid_exp(sigmoid_arg(x, gain)), range);
}
