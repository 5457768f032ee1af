// The float32 sums, the winner search and the weight moves of the Kohonen
// step, for many PEs at once. The contract is that of kernel_set.h: each
// kernel gives the bits of its plain loop, written beside it in
// koh_kernels.cpp.
#pragma once

#include <array>
#include <cstdint>

#include "kernels/kernel_set.h"

struct KohLines {
  std::array<uint8_t, kKernelRows> on{};  // 1 for an unmasked line
  std::array<double, kKernelRows> x{};    // the input values
  bool none_masked = false;               // lets whole vectors of lines be moved
};

// out[i] := the sum of blocks[i][k] * x[k] over the unmasked lines k, in
// line order, rounded to float32 after every addition.
void koh_sum_products(float* const* blocks, int n, const KohLines& lines, float* out);
// out[i] := the sum of blocks[i][k] squared over the unmasked lines k.
void koh_sum_squares(float* const* blocks, int n, const KohLines& lines, float* out);

// The index of the first of v[0..n-1] with the largest value above 0.0, or
// -1 when none is above 0.0 (NaNs never win).
int koh_first_max(const float* v, int n);

// w[k] := w[k] + rate * (x[k] - w[k]) on the unmasked lines, each in double
// and rounded to float32.
void koh_move_weights(float* w, const KohLines& lines, double rate);
// The same move for blocks[i] with rates[i], i = 0..n-1.
void koh_move_blocks(float* const* blocks, const double* rates, int n, const KohLines& lines);
