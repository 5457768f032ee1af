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

// The weights of many PEs turned line-major as doubles, so that the sums of
// a run's steps need neither a transposition nor a conversion of a weight:
// block b holds PEs 8b..8b+7, line k of PE 8b+j at
// turned[(b * kKernelRows + k) * kKohTurnedWidth + j]. Copies are kept in
// whole groups of kKohTurnedGroup blocks, the tail PEs zero.
constexpr int kKohTurnedWidth = 8;
constexpr int kKohTurnedGroup = 16;
// The doubles a copy of n PEs takes.
constexpr int koh_turned_size(int n) {
  const int group = kKohTurnedWidth * kKohTurnedGroup;
  return (n + group - 1) / group * group * kKernelRows;
}
// Turns the n blocks into a copy of koh_turned_size(n) doubles.
void koh_turn_all(const float* const* blocks, int n, double* turned);
// Turns the weights w[j] of PE 8 * block + j into the copy, j = 0..7; a null
// w[j] leaves that PE as it is.
void koh_turn_block(const float* const* w, int block, double* turned);
// out[i] := the sum of turned weights times x over the unmasked lines of PE
// i, in line order, rounded to float32 after every addition: the bits of
// koh_sum_products on the same weights. out takes every PE of the copy's
// groups, tail PEs included (koh_turned_size(n) / kKernelRows floats).
void koh_sum_turned(const double* turned, int n, const KohLines& lines, float* out);
// The same for the sums of squares: the bits of koh_sum_squares.
void koh_sum_turned_squares(const double* turned, int n, const KohLines& lines, float* out);
// The sums of squares of the PEs of some blocks of a copy only: out[8 * i + j]
// for PE j of block blocks[i], i = 0..count-1.
void koh_sum_turned_squares_of(const double* turned, const int* blocks, int count, const KohLines& lines,
                               float* out);

// Whether none of v[0..n-1] is infinite or a NaN.
bool koh_all_finite(const float* v, int n);
// Stores v[i] as the float offset bytes into record i, i = 0..n-1, of the
// records stride bytes apart from records on; their other bytes stay as
// they are.
void koh_store_strided(const float* v, int n, unsigned char* records, int stride, int offset);

// The index of the first of v[0..n-1] with the largest value above 0.0, or
// -1 when none is above 0.0 (NaNs never win).
int koh_first_max(const float* v, int n);

// w[k] := w[k] + rate * (x[k] - w[k]) on the unmasked lines, each in double
// and rounded to float32.
void koh_move_weights(float* w, const KohLines& lines, double rate);
// The same move for blocks[i] with rates[i], i = 0..n-1.
void koh_move_blocks(float* const* blocks, const double* rates, int n, const KohLines& lines);
