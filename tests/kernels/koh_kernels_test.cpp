// The Kohonen kernels give the bits of their plain loops on every kernel
// set: the sums for every count of PEs and with masked lines, the winner
// search with ties and NaNs, the weight moves.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "kernels/koh_kernels.h"
#include "support/kernel_sets.h"

namespace {

constexpr int kKohLines = kKernelRows;

float plain_sum(const float* w, const KohLines& lines, bool squares) {
  float s = 0.0f;
  for (int k = 0; k < kKohLines; ++k)
    if (lines.on[k]) s = static_cast<float>(s + double{w[k]} * (squares ? double{w[k]} : lines.x[k]));
  return s;
}

using KohSums = OnEachKernelSet;

TEST_P(KohSums, MatchPlainLoop) {
  uint32_t seed = 7;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    const int e = static_cast<int>(seed >> 28) - 8;
    return std::ldexp(static_cast<float>((seed >> 8) & 0xFFFF) / 32768.0f - 1.0f, e);
  };
  std::vector<std::array<float, kKohLines>> store(1000);
  for (auto& w : store)
    for (float& v : w) v = next();
  store[3][5] = std::numeric_limits<float>::infinity();
  store[20][0] = std::numeric_limits<float>::quiet_NaN();
  KohLines lines;
  for (int k = 0; k < kKohLines; ++k) {
    lines.on[k] = 1;
    lines.x[k] = next();
  }
  for (int masked_line : {-1, 0, 5, 21}) {
    if (masked_line >= 0) lines.on[masked_line] = 0;
    for (int n : {1, 2, 15, 16, 17, 31, 32, 33, 63, 64, 65, 980, 1000}) {
      std::vector<float*> blocks;
      for (int i = 0; i < n; ++i) blocks.push_back(store[(i * 37) % store.size()].data());
      std::vector<float> dots(n), squares(n);
      koh_sum_products(blocks.data(), n, lines, dots.data());
      koh_sum_squares(blocks.data(), n, lines, squares.data());
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(std::bit_cast<uint32_t>(dots[i]),
                  std::bit_cast<uint32_t>(plain_sum(blocks[i], lines, false)))
            << "n " << n << " PE " << i << " masked " << masked_line;
        ASSERT_EQ(std::bit_cast<uint32_t>(squares[i]),
                  std::bit_cast<uint32_t>(plain_sum(blocks[i], lines, true)))
            << "n " << n << " PE " << i << " masked " << masked_line;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, KohSums, each_kernel_set(),
                         [](const testing::TestParamInfo<KernelSet>& i) {
                           return kernel_set_label(i.param);
                         });

}  // namespace

namespace {

TEST_P(KohSums, WinnerIsTheFirstLargestAboveZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  auto plain = [](const std::vector<float>& v) {
    float best = 0.0f;
    int at = -1;
    for (int i = 0; i < static_cast<int>(v.size()); ++i)
      if (v[i] > best) {
        best = v[i];
        at = i;
      }
    return at;
  };
  std::vector<std::vector<float>> cases = {
      {}, {0.0f}, {-1.0f, -0.0f, 0.0f}, {nan, nan}, {0.5f}, {0.5f, 0.5f}, {nan, 0.25f, nan},
      {1e-45f, 0.0f}, {-inf, inf, inf}, {0.1f, 0.3f, 0.3f, 0.2f, 0.3f, 0.1f, 0.1f, 0.1f, 0.3f}};
  uint32_t seed = 99;
  for (int n : {7, 8, 9, 31, 49, 980}) {
    std::vector<float> v(n);
    for (int round = 0; round < 50; ++round) {
      for (float& x : v) {
        seed = seed * 1103515245u + 12345u;
        // Few distinct values, so that ties are common; some NaNs.
        const int k = static_cast<int>(seed >> 27) % 9;
        x = k == 8 ? nan : static_cast<float>(k - 3) / 4.0f;
      }
      cases.push_back(v);
    }
  }
  for (const auto& v : cases) {
    ASSERT_EQ(koh_first_max(v.data(), static_cast<int>(v.size())), plain(v))
        << "n " << v.size();
  }
}

TEST_P(KohSums, BlocksMoveAsOneAfterAnother) {
  for (bool none_masked : {true, false}) {
    KohLines lines;
    lines.none_masked = none_masked;
    for (int k = 0; k < kKohLines; ++k) {
      lines.on[k] = none_masked || k % 5 != 2;
      lines.x[k] = std::ldexp(static_cast<float>(k * 37 % 23) - 11.0f, k % 7 - 3) / 3.0f;
    }
    std::vector<std::array<float, kKohLines>> w(25), plain(25);
    std::vector<float*> blocks;
    std::vector<double> rates;
    for (int b = 0; b < 25; ++b) {
      for (int k = 0; k < kKohLines; ++k)
        w[b][k] = plain[b][k] = std::ldexp(static_cast<float>((k + b) * 11 % 17) - 8.0f, 2 - k % 5) / 7.0f;
      blocks.push_back(w[b].data());
      rates.push_back(b % 3 == 0 ? 0.5 : 0.1f / (b + 1));
    }
    koh_move_blocks(blocks.data(), rates.data(), 25, lines);
    for (int b = 0; b < 25; ++b)
      for (int k = 0; k < kKohLines; ++k) {
        if (lines.on[k])
          plain[b][k] = static_cast<float>(plain[b][k] + rates[b] * (lines.x[k] - plain[b][k]));
        ASSERT_EQ(std::bit_cast<uint32_t>(w[b][k]), std::bit_cast<uint32_t>(plain[b][k]))
            << "block " << b << " line " << k << " none masked " << none_masked;
      }
  }
}

TEST_P(KohSums, VectorsOfLinesGiveThePlainBits) {
  for (bool none_masked : {true, false}) {
    KohLines lines;
    lines.none_masked = none_masked;
    std::array<float, kKohLines> w, plain;
    for (int k = 0; k < kKohLines; ++k) {
      lines.on[k] = none_masked || k % 5 != 2;
      lines.x[k] = std::ldexp(static_cast<float>(k * 37 % 23) - 11.0f, k % 7 - 3) / 3.0f;
      w[k] = plain[k] = std::ldexp(static_cast<float>(k * 11 % 17) - 8.0f, 2 - k % 5) / 7.0f;
    }
    for (double rate : {0.5, -0.99999, 0.1f * 1.0}) {
      koh_move_weights(w.data(), lines, rate);
      for (int k = 0; k < kKohLines; ++k) {
        if (lines.on[k]) plain[k] = static_cast<float>(plain[k] + rate * (lines.x[k] - plain[k]));
        ASSERT_EQ(std::bit_cast<uint32_t>(w[k]), std::bit_cast<uint32_t>(plain[k]))
            << "line " << k << " rate " << rate << " none masked " << none_masked;
      }
    }
  }
}

}  // namespace
