// The inner loops of the BEP sweep, the 22 PEs of a layer side by side in
// lanes. The contract is that of kernel_set.h: each kernel gives the bits of
// its plain loop, written beside it in bep_kernels.cpp.
#pragma once

#include <array>
#include <cstdint>

#include "kernels/kernel_set.h"

// 22 lanes padded to whole groups of four.
constexpr int kLaneRows = 24;
using LaneRow = std::array<float, kLaneRows>;
using LaneCoef = std::array<double, kLaneRows>;
using LaneKeep = std::array<int32_t, kLaneRows>;  // -1 keeps a lane as it is

// For t = 0..count-1 and every lane i = 0..21:
//   sums[i] = float(sums[i] + rows[t][i] * coef[t])
// with the product and the addition in double. Each row holds 22 floats.
void lane_sums(const float* const* rows, const float* coef, int count, LaneRow& sums);

// For t = 0..count-1 and every j = 0..21 with keep[j] == 0:
//   rows[t][j] = rows[t][j] + float(scale[t] * lane[j])   (the product in double)
void lane_update(float* const* rows, const double* scale, int count, const LaneCoef& lane,
                 const LaneKeep& keep);

// cols[j][i] = rows[i][j] for i, j = 0..21; lanes 22 and 23 become 0.0.
void lane_transpose(const float* const* rows, LaneRow* cols);

// Whether the first 22 floats of rows[i] have the bits of copy[i], i = 0..21.
bool lanes_equal(const float* const* rows, const LaneRow* copy);
