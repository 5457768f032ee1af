// The side-by-side sums give the bits of the plain line-by-line loop, on
// both vector widths, for every count of PEs and with masked lines.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "kohonen/koh_sums.h"

namespace {

// The reference result: lines are added in order, each product is formed in double, and the sum is
// rounded to float after every addition. Regrouping the additions or rounding less often could
// change the last bits.
float plain_sum(const float* w, const KohLines& lines, bool squares) {
  float s = 0.0f;
  for (int k = 0; k < kKohLines; ++k)
    if (lines.on[k]) s = static_cast<float>(s + double{w[k]} * (squares ? double{w[k]} : lines.x[k]));
  return s;
}

class KohSums : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    saved_ = koh_wide_vectors;
    // The wide case runs only where the flag was already on, since forcing it elsewhere would
    // execute instructions the processor lacks. saved_ is set before the skip, so TearDown still
    // restores the right value.
    if (GetParam() && !saved_) GTEST_SKIP() << "no AVX2 here";
    koh_wide_vectors = GetParam();
  }
  void TearDown() override { koh_wide_vectors = saved_; }
  bool saved_ = false;
};

TEST_P(KohSums, MatchPlainLoop) {
  uint32_t seed = 7;
  // A fixed-seed generator of values in [-1, 1) scaled by 2^-8 to 2^7, so that rounding differs
  // from term to term. The first call turns seed 7 into 3429651764: the top four bits give 12 - 8
  // = 4, and the result is about -0.154 * 16 = -2.46.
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
    for (int n : {1, 2, 15, 16, 17, 31, 32, 33, 980, 1000}) {
      std::vector<float*> blocks;
      // 37 has no common factor with 1000, so the blocks are distinct and not adjacent in memory.
      // PE 460 reaches the NaN block and PE 919 the infinity, so only the two largest counts cover
      // them.
      for (int i = 0; i < n; ++i) blocks.push_back(store[(i * 37) % store.size()].data());
      std::vector<float> dots(n), squares(n);
      koh_sum_products(blocks.data(), n, lines, dots.data());
      koh_sum_squares(blocks.data(), n, lines, squares.data());
      for (int i = 0; i < n; ++i) {
        // Bits are compared because a NaN never equals itself and 0.0 equals -0.0.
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

INSTANTIATE_TEST_SUITE_P(Widths, KohSums, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Wide") : std::string("Baseline");
                         });

}  // namespace

namespace {

TEST(KohMoveWeights, VectorsOfLinesGiveThePlainBits) {
  for (bool none_masked : {true, false}) {
    KohLines lines;
    lines.none_masked = none_masked;
    std::array<float, kKohLines> w, plain;
    for (int k = 0; k < kKohLines; ++k) {
      lines.on[k] = none_masked || k % 5 != 2;
      lines.x[k] = std::ldexp(static_cast<float>(k * 37 % 23) - 11.0f, k % 7 - 3) / 3.0f;
      w[k] = plain[k] = std::ldexp(static_cast<float>(k * 11 % 17) - 8.0f, 2 - k % 5) / 7.0f;
    }
    // Each rate starts from the weights the last one left, in both arrays. 0.1f * 1.0 is the float
    // 0.1 widened to double, which differs from the double 0.1.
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
