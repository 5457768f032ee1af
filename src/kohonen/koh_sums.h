// The float32 sums behind the winner search and the normalisation, for many
// PEs at once.
//
// Each PE's sum is added line by line in order and rounded to float32 after
// every addition (each term s + a*b evaluated in double), so its bits are
// those of the plain loop; only the sums of different PEs advance side by
// side, four to a vector.
#pragma once

#include <array>
#include <cstdint>

#include "kohonen/koh_net.h"

struct KohLines {
  std::array<uint8_t, kKohLines> on{};  // 1 for an unmasked line
  std::array<double, kKohLines> x{};    // the input values
  bool none_masked = false;             // lets whole vectors of lines be moved
};

// True where the processor has AVX2 (found at start-up): wider vectors then.
// Clearing it selects the baseline vectors, which give the same bits.
extern bool koh_wide_vectors;

// The unmasked lines and the input values of koh_net.
KohLines koh_lines();

// w[k] := w[k] + rate * (x[k] - w[k]) on the unmasked lines, each in double
// and rounded to float32.
void koh_move_weights(float* w, const KohLines& lines, double rate);

// out[i] := the sum of blocks[i][k] * x[k] over the unmasked lines k.
void koh_sum_products(float* const* blocks, int n, const KohLines& lines, float* out);
// out[i] := the sum of blocks[i][k] squared over the unmasked lines k.
void koh_sum_squares(float* const* blocks, int n, const KohLines& lines, float* out);
