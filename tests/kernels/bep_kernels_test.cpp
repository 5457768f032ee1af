#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "kernels/bep_kernels.h"
#include "kernels/sigmoid.h"
#include "support/kernel_sets.h"

namespace {
// Floats of every kind: ordinary, tiny and subnormal, huge, zeros of both
// signs, infinities and NaNs, from a fixed xorshift.
struct Values {
  uint32_t s = 2463534242u;
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  float any() {
    uint32_t kind = next() % 16;
    float unit = static_cast<float>(next() % 2000001) / 1000000.0f - 1.0f;
    switch (kind) {
      case 0: return std::bit_cast<float>(next());  // any bits at all
      case 1: return unit * 1e-39f;                 // subnormal
      case 2: return unit * 1e-20f;
      case 3: return unit * 1e30f;
      case 4: return (next() & 1) ? 0.0f : -0.0f;
      case 5: return (next() & 1) ? std::numeric_limits<float>::infinity() : 1.0f;
      default: return unit * 4.0f;
    }
  }
};

bool same(float a, float b) {
  // NaN payloads are not compared, but zeros of opposite sign do count as different.
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

constexpr int kBepRows = kKernelRows;

using BepLanes = OnEachKernelSet;

INSTANTIATE_TEST_SUITE_P(Kernels, BepLanes, each_kernel_set(),
                         [](const testing::TestParamInfo<KernelSet>& i) {
                           return kernel_set_label(i.param);
                         });

// A set of lanes for a round: every lane, none, or a random set, often a
// run of lanes from the first (the usual shape of a mask) or a single lane.
LaneSet lane_set(Values& v, int round) {
  switch (round % 6) {
    case 0: return kEveryLane;
    case 1: return v.next() & kEveryLane;
    case 2: return (1u << (v.next() % (kBepRows + 1))) - 1;
    case 3: return 1u << (v.next() % kBepRows);
    case 4: return (v.next() & v.next()) & kEveryLane;
    default: return (v.next() | v.next()) & kEveryLane;
  }
}

bool in(LaneSet s, int i) { return ((s >> i) & 1u) != 0; }
}  // namespace

TEST_P(BepLanes, SumsAreThoseOfOnePeAfterAnother) {
  Values v;
  for (int round = 0; round < 6000; ++round) {
    float rows[kBepRows][kBepRows];
    const float* row_ptr[kBepRows];
    float coef[kBepRows];
    int count = static_cast<int>(v.next() % (kBepRows + 1));
    for (int t = 0; t < count; ++t) {
      for (auto& w : rows[t]) w = v.any();
      row_ptr[t] = rows[t];
      coef[t] = v.any();
    }
    const LaneSet lanes = lane_set(v, round / 2);
    LaneRow sums{}, plain{};
    for (int i = 0; i < kBepRows; ++i) sums[i] = plain[i] = (v.next() % 4) ? 0.0f : v.any();
    lane_sums(row_ptr, coef, count, lanes, sums);
    for (int i = 0; i < kBepRows; ++i) {
      if (!in(lanes, i)) continue;
      for (int t = 0; t < count; ++t)
        plain[i] = static_cast<float>(plain[i] + static_cast<double>(rows[t][i]) * coef[t]);
      ASSERT_TRUE(same(sums[i], plain[i]))
          << "round " << round << " lane " << i << ": " << sums[i] << " against " << plain[i];
    }
  }
}

// The forward sums of the PEs in use (a list of rows, in any order) over
// the sources in use.
TEST_P(BepLanes, SumsAcrossPesAreThoseOfOnePeAfterAnother) {
  Values v;
  for (int round = 0; round < 6000; ++round) {
    float w[kBepRows][kBepRows];
    for (int i = 0; i < kBepRows; ++i)
      for (auto& x : w[i]) x = v.any();
    // The PEs in use: a random choice of rows, as many as a mask leaves.
    const int pes = round % 4 == 0 ? kBepRows : static_cast<int>(v.next() % (kBepRows + 1));
    const float* w_ptr[kBepRows];
    for (int k = 0; k < pes; ++k) w_ptr[k] = w[round % 3 == 0 ? k : v.next() % kBepRows];
    const LaneSet on = round % 5 == 0 ? kEveryLane : lane_set(v, round / 5);
    float x[kBepRows];
    for (float& f : x) f = v.any();
    LaneRow sums{}, plain{};
    for (int k = 0; k < kBepRows; ++k) sums[k] = plain[k] = (v.next() % 4) ? 0.0f : v.any();
    lane_sums_across(w_ptr, pes, on, x, sums);
    for (int k = 0; k < pes; ++k) {
      for (int j = 0; j < kBepRows; ++j)
        if (in(on, j)) plain[k] = static_cast<float>(plain[k] + static_cast<double>(w_ptr[k][j]) * x[j]);
      ASSERT_TRUE(same(sums[k], plain[k])) << "round " << round << " lane " << k << " of " << pes;
    }
  }
}

TEST_P(BepLanes, UpdatesAreThoseOfOneWeightAfterAnother) {
  Values v;
  for (int round = 0; round < 6000; ++round) {
    float rows[kBepRows][kBepRows], plain[kBepRows][kBepRows];
    float* row_ptr[kBepRows];
    double coef[kBepRows];
    int count = static_cast<int>(v.next() % (kBepRows + 1));
    LaneRow x{};
    for (int j = 0; j < kBepRows; ++j) x[j] = v.any();
    const LaneSet free = lane_set(v, round / 2);
    // The scales are error terms times the rate (doubles), or any float.
    const bool float_scales = round % 2 == 1;
    for (int t = 0; t < count; ++t) {
      for (int j = 0; j < kBepRows; ++j) plain[t][j] = rows[t][j] = v.any();
      row_ptr[t] = rows[t];
      coef[t] = float_scales ? v.any() : static_cast<double>(v.any()) * v.any();
    }
    lane_update(row_ptr, coef, count, x, free);
    for (int t = 0; t < count; ++t)
      for (int j = 0; j < kBepRows; ++j) {
        if (in(free, j)) plain[t][j] = plain[t][j] + static_cast<float>(coef[t] * static_cast<double>(x[j]));
        ASSERT_TRUE(same(rows[t][j], plain[t][j])) << "round " << round << " row " << t << " weight " << j;
      }
  }
}

// The update of a layer and the error sums of the layer below in one pass:
// the rows and the sums of the two plain loops one after the other.
TEST_P(BepLanes, UpdateThenSumsInOnePassAreTheTwoPlainLoops) {
  Values v;
  for (int round = 0; round < 6000; ++round) {
    float rows[kBepRows][kBepRows], plain[kBepRows][kBepRows];
    float* row_ptr[kBepRows];
    double scale[kBepRows];
    float coef[kBepRows];
    const int count = static_cast<int>(v.next() % (kBepRows + 1));
    LaneRow x{};
    for (int j = 0; j < kBepRows; ++j) x[j] = v.any();
    // Most often every weight is free.
    const LaneSet free = round % 3 == 0 ? lane_set(v, round / 3) : kEveryLane;
    for (int t = 0; t < count; ++t) {
      for (int j = 0; j < kBepRows; ++j) plain[t][j] = rows[t][j] = v.any();
      row_ptr[t] = rows[t];
      scale[t] = static_cast<double>(v.any()) * (round % 2 ? v.any() : 0.5f);
      coef[t] = v.any();
    }
    LaneRow sums{}, plain_sums{};
    for (int i = 0; i < kBepRows; ++i) sums[i] = plain_sums[i] = (v.next() % 4) ? 0.0f : v.any();
    lane_update_sums(row_ptr, scale, count, x, free, coef, sums);
    for (int t = 0; t < count; ++t)
      for (int j = 0; j < kBepRows; ++j) {
        if (in(free, j)) plain[t][j] = plain[t][j] + static_cast<float>(scale[t] * static_cast<double>(x[j]));
        ASSERT_TRUE(same(rows[t][j], plain[t][j])) << "round " << round << " row " << t << " weight " << j;
      }
    for (int i = 0; i < kBepRows; ++i) {
      if (!in(free, i)) continue;
      for (int t = 0; t < count; ++t)
        plain_sums[i] = static_cast<float>(plain_sums[i] + static_cast<double>(plain[t][i]) * coef[t]);
      ASSERT_TRUE(same(sums[i], plain_sums[i])) << "round " << round << " lane " << i;
    }
  }
}

// A kernel never writes the weights outside its set, nor reads or writes a
// row beyond its 22 floats (the guards around each row stay as they were).
TEST_P(BepLanes, UpdatesWriteOnlyTheFreeWeightsOfTheirRows) {
  Values v;
  for (int round = 0; round < 2000; ++round) {
    constexpr int kStride = kBepRows + 4;
    float block[kBepRows * kStride + 4];
    for (float& f : block) f = v.any();
    float before[sizeof block / sizeof(float)];
    std::memcpy(before, block, sizeof block);
    float* row_ptr[kBepRows];
    double scale[kBepRows];
    float coef[kBepRows];
    const int count = static_cast<int>(v.next() % (kBepRows + 1));
    for (int t = 0; t < count; ++t) {
      row_ptr[t] = block + 2 + t * kStride;
      scale[t] = v.any();
      coef[t] = v.any();
    }
    LaneRow x{};
    for (int j = 0; j < kBepRows; ++j) x[j] = v.any();
    const LaneSet free = lane_set(v, round);
    LaneRow sums{};
    if (round % 2 == 0)
      lane_update(row_ptr, scale, count, x, free);
    else
      lane_update_sums(row_ptr, scale, count, x, free, coef, sums);
    for (int at = 0; at < static_cast<int>(sizeof block / sizeof(float)); ++at) {
      const int t = (at - 2) / kStride, j = (at - 2) % kStride;
      const bool writable = at >= 2 && t < count && j < kBepRows && in(free, j);
      if (!writable) {
        ASSERT_TRUE(same(block[at], before[at])) << "round " << round << " float " << at;
      }
    }
  }
}

TEST_P(BepLanes, SigmoidsAreThoseOfOneLaneAfterAnother) {
  Values v;
  for (int round = 0; round < 3000; ++round) {
    LaneRow x;
    for (float& f : x) f = v.any();
    // Gains of every kind, the usual ones most often.
    const float gain = round % 4 == 0 ? v.any() : static_cast<float>(1 + round % 3) * 0.5f;
    const int range = round % 4;  // 3 stands for any other range
    const int count = round % 3 == 0 ? kLaneRows : static_cast<int>(v.next() % (kLaneRows + 1));
    LaneRow out;
    lane_sigmoid(x, count, gain, range, out);
    for (int i = 0; i < count; ++i)
      ASSERT_TRUE(same(out[i], sigmoid(x[i], gain, range)))
          << "round " << round << " lane " << i << " x " << x[i] << " gain " << gain;
  }
}
