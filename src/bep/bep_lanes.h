// The inner loops of the BEP sweep, several PEs side by side.
//
// Each PE's sum keeps its fixed order and is rounded to a 32-bit float after
// every addition; the lanes only let several such sums run at once, so the
// results are the same bits as summing one PE after another. The widest
// instruction set the processor offers is chosen when the program starts.
#pragma once

#include <array>
#include <cstdint>

#include "bep/bep_net.h"

// 22 rows padded to whole groups of four lanes.
constexpr int kLaneRows = 24;
using LaneRow = std::array<float, kLaneRows>;

// For t = 0..count-1 and every lane i = 0..21:
//   sums[i] = float(sums[i] + rows[t][i] * coef[t])
// with the product and the addition in double. Each row holds 22 floats.
void lane_sums(const float* const* rows, const float* coef, int count, LaneRow& sums);

// The same sums with the weights read across the PEs: for t = 0..count-1,
// j = order[t], every lane i = 0..21:
//   sums[i] = float(sums[i] + w[i][j] * coef[t])
// where w[i] holds the 22 weights of PE i.
void lane_sums_across(const float* const* w, const int8_t* order, const float* coef, int count,
                      LaneRow& sums);

// For t = 0..count-1, every j = 0..21 with keep[j] == 0:
//   rows[t][j] = rows[t][j] + float(coef[t] * x[j])   (the product in double)
void lane_update(float* const* rows, const double* coef, int count, const LaneRow& x,
                 const std::array<int32_t, kLaneRows>& keep);

// cols[j][i] = rows[i][j] for i, j = 0..21; lanes 22 and 23 become 0.0.
void lane_transpose(const float* const* rows, std::array<LaneRow, kBepRows>& cols);

// Picks the widest kernels the processor runs, or the baseline ones;
// returns whether the widest are in use. Both give the same bits.
bool lane_use_widest(bool widest);
// Back to the choice made at start-up: the widest where they are the faster.
void lane_use_default();
