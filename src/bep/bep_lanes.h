// The inner loops of the BEP sweep, several PEs side by side.
//
// Each PE's sum keeps its fixed order and is rounded to a 32-bit float after
// every addition; the lanes only let several such sums run at once, so the
// results are the same bits as summing one PE after another.
#pragma once

#include <array>
#include <cstdint>

#include "bep/bep_net.h"

// 22 rows padded to whole groups of four lanes.
constexpr int kLaneRows = 24;
using LaneRow = std::array<float, kLaneRows>;

// For t = 0..count-1, k = order[t], every lane i:
//   sums[i] = float(sums[i] + cols[k][i] * coef[k])
// with the product and the addition in double; sums holds the starting
// values on entry.
void lane_sums(const LaneRow* cols, const float* coef, const int8_t* order, int count,
               LaneRow& sums);

// For every row j that keep[j] leaves free:
//   w[j] = w[j] + float(c * x[j])   (the product in double)
void lane_update(std::array<float, kBepRows>& w, double c, const LaneRow& x,
                 const std::array<int32_t, kLaneRows>& keep);
