#include "kernels/sigmoid.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();

// Distance from the exact value in ulps of the result, against the 64-bit
// mantissa of long double.
double ulps(double got, double a) {
  const long double exact = std::exp(static_cast<long double>(a));
  const double ulp = std::nextafter(got, kInf) - got;
  return static_cast<double>(std::fabs((static_cast<long double>(got) - exact) / ulp));
}

struct Spread {  // a fixed xorshift
  uint64_t s = 88172645463325252ull;
  double unit() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<double>(s >> 11) * 0x1p-53;
  }
};
}  // namespace

TEST(SigmoidExp, StaysWithinAboutAnUlpOverTheWholeRange) {
  Spread r;
  double worst = 0.0;
  for (int i = 0; i < 400000; ++i) {
    // Small arguments as often as large ones: most sums are near zero.
    const double a = i % 2 ? -708.0 + 1417.7 * r.unit() : (r.unit() - 0.5) * 8.0;
    worst = std::max(worst, ulps(sigmoid_exp(a), a));
  }
  EXPECT_LT(worst, 1.05);
}

TEST(SigmoidExp, EdgesOfTheRange) {
  struct Edge {
    double a, e;
  };
  const double highest = 0x1.62e42fefa39efp9;
  for (Edge c : {Edge{0.0, 1.0}, Edge{-0.0, 1.0}, Edge{kInf, kInf}, Edge{-kInf, 0.0},
                 Edge{std::nextafter(highest, kInf), kInf}, Edge{-746.0, 0.0}, Edge{-1e300, 0.0},
                 Edge{-745.1, std::numeric_limits<double>::denorm_min()}, Edge{1e-300, 1.0}})
    EXPECT_EQ(std::bit_cast<uint64_t>(sigmoid_exp(c.a)), std::bit_cast<uint64_t>(c.e)) << c.a;
  EXPECT_TRUE(std::isfinite(sigmoid_exp(highest)));
  EXPECT_LT(ulps(sigmoid_exp(-708.5), -708.5), 1.05);  // below the normal range, still close
  EXPECT_TRUE(std::isnan(sigmoid_exp(std::numeric_limits<double>::quiet_NaN())));
}

// Nets trained before the sigmoid had an exponential of its own must train
// alike: its floats are those the C library's exponential gives.
TEST(Sigmoid, GivesTheFloatsOfTheCLibrarysExponential) {
  Spread r;
  for (int i = 0; i < 300000; ++i) {
    const float x = static_cast<float>((r.unit() - 0.5) * (i % 3 ? 16.0 : 220.0));
    const float gain = i % 5 ? 1.0f : static_cast<float>(0.1 + 3.0 * r.unit());
    const double e = std::exp(sigmoid_arg(x, gain));
    for (int range = 0; range < 3; ++range)
      ASSERT_EQ(sigmoid(x, gain, range), squash_exp(e, range))
          << "x " << x << " gain " << gain << " range " << range;
  }
}
