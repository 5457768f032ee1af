#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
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
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

constexpr int kBepRows = kKernelRows;

using BepLanes = OnEachKernelSet;

INSTANTIATE_TEST_SUITE_P(Kernels, BepLanes, each_kernel_set(),
                         [](const testing::TestParamInfo<KernelSet>& i) {
                           return kernel_set_label(i.param);
                         });
}  // namespace

TEST_P(BepLanes, SumsAreThoseOfOnePeAfterAnother) {
  Values v;
  for (int round = 0; round < 3000; ++round) {
    float rows[kBepRows][kBepRows];
    const float* row_ptr[kBepRows];
    float coef[kBepRows];
    int count = static_cast<int>(v.next() % (kBepRows + 1));
    for (int t = 0; t < count; ++t) {
      for (auto& w : rows[t]) w = v.any();
      row_ptr[t] = rows[t];
      coef[t] = v.any();
    }
    LaneRow sums{}, plain{};
    for (int i = 0; i < kBepRows; ++i) sums[i] = plain[i] = (v.next() % 4) ? 0.0f : v.any();
    lane_sums(row_ptr, coef, count, sums);
    for (int i = 0; i < kBepRows; ++i) {
      for (int t = 0; t < count; ++t)
        plain[i] = static_cast<float>(plain[i] + static_cast<double>(rows[t][i]) * coef[t]);
      ASSERT_TRUE(same(sums[i], plain[i]))
          << "round " << round << " lane " << i << ": " << sums[i] << " against " << plain[i];
    }
  }
}

TEST_P(BepLanes, SumsAcrossPesAreThoseOfOnePeAfterAnother) {
  Values v;
  for (int round = 0; round < 3000; ++round) {
    float w[kBepRows][kBepRows];
    const float* w_ptr[kBepRows];
    for (int i = 0; i < kBepRows; ++i) {
      for (auto& x : w[i]) x = v.any();
      w_ptr[i] = w[i];
    }
    uint8_t on[kBepRows];
    float x[kBepRows];
    for (int j = 0; j < kBepRows; ++j) {
      on[j] = round % 3 == 0 || v.next() % 4 ? 1 : 0;
      x[j] = v.any();
    }
    LaneRow sums{}, plain{};
    for (int i = 0; i < kBepRows; ++i) sums[i] = plain[i] = (v.next() % 4) ? 0.0f : v.any();
    lane_sums_across(w_ptr, on, x, sums);
    for (int i = 0; i < kBepRows; ++i) {
      for (int j = 0; j < kBepRows; ++j)
        if (on[j]) plain[i] = static_cast<float>(plain[i] + static_cast<double>(w[i][j]) * x[j]);
      ASSERT_TRUE(same(sums[i], plain[i])) << "round " << round << " lane " << i;
    }
  }
}

TEST_P(BepLanes, UpdatesAreThoseOfOneWeightAfterAnother) {
  Values v;
  for (int round = 0; round < 3000; ++round) {
    float rows[kBepRows][kBepRows], plain[kBepRows][kBepRows];
    float* row_ptr[kBepRows];
    double coef[kBepRows];
    int count = static_cast<int>(v.next() % (kBepRows + 1));
    // The lanes are sources (floats) or error terms times the rate (doubles).
    LaneCoef x{};
    LaneKeep keep{};
    const bool double_lanes = round % 2 == 1;
    for (int j = 0; j < kBepRows; ++j) {
      x[j] = double_lanes ? static_cast<double>(v.any()) * v.any() : v.any();
      keep[j] = (v.next() % 5 == 0) ? -1 : 0;
    }
    for (int t = 0; t < count; ++t) {
      for (int j = 0; j < kBepRows; ++j) plain[t][j] = rows[t][j] = v.any();
      row_ptr[t] = rows[t];
      coef[t] = double_lanes ? v.any() : static_cast<double>(v.any()) * v.any();
    }
    lane_update(row_ptr, coef, count, x, keep);
    for (int t = 0; t < count; ++t)
      for (int j = 0; j < kBepRows; ++j) {
        if (!keep[j]) plain[t][j] = plain[t][j] + static_cast<float>(coef[t] * x[j]);
        ASSERT_TRUE(same(rows[t][j], plain[t][j])) << "round " << round << " row " << t << " weight " << j;
      }
  }
}

// The update of a layer and the error sums of the layer below in one pass:
// the rows and the sums of the two plain loops one after the other.
TEST_P(BepLanes, UpdateThenSumsInOnePassAreTheTwoPlainLoops) {
  Values v;
  for (int round = 0; round < 3000; ++round) {
    float rows[kBepRows][kBepRows], plain[kBepRows][kBepRows];
    float* row_ptr[kBepRows];
    double scale[kBepRows];
    float coef[kBepRows];
    const int count = static_cast<int>(v.next() % (kBepRows + 1));
    LaneCoef x{};
    LaneKeep keep{};
    for (int j = 0; j < kLaneRows; ++j) {
      x[j] = j < kBepRows ? v.any() : 0.0;
      // Most often every weight is free, as in the one-pass kernel.
      keep[j] = j >= kBepRows || (round % 3 == 0 && v.next() % 5 == 0) ? -1 : 0;
    }
    for (int t = 0; t < count; ++t) {
      for (int j = 0; j < kBepRows; ++j) plain[t][j] = rows[t][j] = v.any();
      row_ptr[t] = rows[t];
      scale[t] = static_cast<double>(v.any()) * (round % 2 ? v.any() : 0.5f);
      coef[t] = v.any();
    }
    LaneRow sums{}, plain_sums{};
    for (int i = 0; i < kBepRows; ++i) sums[i] = plain_sums[i] = (v.next() % 4) ? 0.0f : v.any();
    lane_update_sums(row_ptr, scale, count, x, keep, coef, sums);
    for (int t = 0; t < count; ++t)
      for (int j = 0; j < kBepRows; ++j) {
        if (!keep[j]) plain[t][j] = plain[t][j] + static_cast<float>(scale[t] * x[j]);
        ASSERT_TRUE(same(rows[t][j], plain[t][j])) << "round " << round << " row " << t << " weight " << j;
      }
    for (int i = 0; i < kBepRows; ++i) {
      for (int t = 0; t < count; ++t)
        plain_sums[i] = static_cast<float>(plain_sums[i] + static_cast<double>(plain[t][i]) * coef[t]);
      ASSERT_TRUE(same(sums[i], plain_sums[i])) << "round " << round << " lane " << i;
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
    LaneRow out;
    lane_sigmoid(x, gain, range, out);
    for (int i = 0; i < kLaneRows; ++i)
      ASSERT_TRUE(same(out[i], sigmoid(x[i], gain, range)))
          << "round " << round << " lane " << i << " x " << x[i] << " gain " << gain;
  }
}
