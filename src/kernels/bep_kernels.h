// The inner loops of the BEP sweep, the PEs of a layer side by side in
// lanes. The contract is that of kernel_set.h: each kernel gives the bits of
// its plain loop, written beside it in bep_kernels.cpp, on the lanes it is
// asked for; it works only where the net is, so that a net costs in
// proportion to its connections.
#pragma once

#include <array>
#include <cstdint>

#include "kernels/kernel_set.h"

// 22 lanes padded to whole groups of four.
constexpr int kLaneRows = 24;
using LaneRow = std::array<float, kLaneRows>;
using LaneCoef = std::array<double, kLaneRows>;
// A set of lanes (PEs of a layer, weights of a row, sources): bit i for lane
// i, i = 0..21; the bits above are never set.
using LaneSet = uint32_t;
constexpr LaneSet kEveryLane = (1u << kKernelRows) - 1;

// For t = 0..count-1 and every lane i in lanes:
//   sums[i] = float(sums[i] + rows[t][i] * coef[t])
// with the product and the addition in double. Each row holds 22 floats. The
// sums of the other lanes are left unspecified.
void lane_sums(const float* const* rows, const float* coef, int count, LaneSet lanes, LaneRow& sums);

// For t = 0..count-1 and every j in free:
//   rows[t][j] = rows[t][j] + float(scale[t] * x[j])   (the product in double)
// A weight outside free is never written.
void lane_update(float* const* rows, const double* scale, int count, const LaneRow& x, LaneSet free);

// lane_update(rows, scale, count, x, free), then lane_sums(rows, coef,
// count, free, sums) over the rows as the update left them: the update of a
// layer and the error sums of the layer below in one pass over its rows
// (the free weights of a row are those of the PEs in use below).
void lane_update_sums(float* const* rows, const double* scale, int count, const LaneRow& x, LaneSet free,
                      const float* coef, LaneRow& sums);

// The sums of a forward step, the weights read across the PEs: for every
// source j in on, in order, and every k = 0..pes-1:
//   sums[k] = float(sums[k] + w[k][j] * x[j])
// where w[k] holds the 22 weights of the k-th PE in use (pes <= 22). The
// sums of lanes pes.. are left unspecified.
void lane_sums_across(const float* const* w, int pes, LaneSet on, const float* x, LaneRow& sums);

// The rows 0..21 of a table of 22 rows of 12 masks (int16, 0 for a cell
// not masked) whose mask in column cols[c] is 0, as sets[c], c < count.
void lane_unmasked(const std::array<std::array<int16_t, 12>, kKernelRows>& masks, const int* cols, int count,
                   LaneSet* sets);

// out[j] := the float stride bytes after the one before it, first at
// from, j = 0..21; out[22] and out[23] := 0.0. Written in whole vectors, so
// that the kernels' vector loads of out take the values from the stores.
void lane_gather(const float* from, int stride, LaneRow& out);

// The sigmoid of lanes i = 0..count-1: out[i] = sigmoid(x[i], gain, range)
// (kernels/sigmoid.h); the other lanes of out are left unspecified.
void lane_sigmoid(const LaneRow& x, int count, float gain, int range, LaneRow& out);
