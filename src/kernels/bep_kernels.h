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

// lane_update(rows, scale, count, lane, keep), then lane_sums(rows, coef,
// count, sums) over the rows as the update left them: the update of a layer
// and the error sums of the layer below in one pass over its rows.
void lane_update_sums(float* const* rows, const double* scale, int count, const LaneCoef& lane,
                      const LaneKeep& keep, const float* coef, LaneRow& sums);

// The sums of a forward step, the weights read across the PEs: for every
// j = 0..21 with on[j] != 0, in order, and every lane i = 0..21:
//   sums[i] = float(sums[i] + w[i][j] * x[j])
// where w[i] holds the 22 weights of PE i.
void lane_sums_across(const float* const* w, const uint8_t* on, const float* x, LaneRow& sums);

// The sigmoid of every lane i = 0..23: out[i] = sigmoid(x[i], gain, range)
// (kernels/sigmoid.h).
void lane_sigmoid(const LaneRow& x, float gain, int range, LaneRow& out);
