// The map's figures without the screen: the U-matrix on the wrapped grid,
// its shades, and the hit symbols.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kohonen/koh_map_views.h"
#include "kohonen/koh_net.h"

namespace {
// A map of rows x cols whose PE (r, c) has weight 0 = value(r, c), the
// other lines masked.
struct Map {
  OwnedKohNet owned;
  Map(int rows, int cols, double (*value)(int, int)) {
    KohNet& k = owned.net();
    k.rows = static_cast<int16_t>(rows);
    k.cols = static_cast<int16_t>(cols);
    for (int line = 1; line < kKohLines; ++line) k.masked[line] = 1;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) k.grid[r][c].weights[0] = static_cast<float>(value(r, c));
  }
};
}  // namespace

TEST(KohMapViews, UMatrixIsTheMeanDistanceToTheRingOfSquare1OnTheWrappedGrid) {
  // Weight c on a 3 x 4 grid: each PE's 8 neighbours lie at columns c - 1,
  // c, c + 1 (wrapped), three rows each but its own cell.
  Map m(3, 4, [](int, int c) { return static_cast<double>(c); });
  const std::vector<double> u = koh_u_matrix(m.owned.net());
  ASSERT_EQ(u.size(), 12u);
  // Column 0: neighbours at columns 3 (distance 3), 0 (0) and 1 (1), three
  // rows each, its own cell left out: (3 * 3 + 2 * 0 + 3 * 1) / 8.
  EXPECT_DOUBLE_EQ(u[0], 12.0 / 8);
  EXPECT_DOUBLE_EQ(u[1], (3 * 1 + 3 * 1) / 8.0);
  EXPECT_DOUBLE_EQ(u[3], (3 * 1 + 3 * 3) / 8.0);
  EXPECT_DOUBLE_EQ(u[4], u[0]);
}

TEST(KohMapViews, OnASmallGridTheWrappedRingCountsEachNeighbourOnce) {
  // One row of two: the only other PE, once, however the ring wraps.
  Map two(1, 2, [](int, int c) { return c == 0 ? 0.0 : 2.0; });
  EXPECT_EQ(koh_u_matrix(two.owned.net()), (std::vector<double>{2.0, 2.0}));
  Map one(1, 1, [](int, int) { return 5.0; });
  EXPECT_EQ(koh_u_matrix(one.owned.net()), (std::vector<double>{0.0}));
}

TEST(KohMapViews, ShadesAndHitSymbols) {
  struct Shade {
    double value;
    int level;
  };
  for (const Shade& s :
       {Shade{1.0, 0}, Shade{1.24, 0}, Shade{1.25, 1}, Shade{1.5, 2}, Shade{1.99, 3}, Shade{2.0, 3}})
    EXPECT_EQ(koh_u_level(s.value, 1.0, 2.0), s.level) << s.value;
  EXPECT_EQ(koh_u_level(3.0, 3.0, 3.0), 0);
  const char symbols[] = {' ', '1', '5', '9', '+', '+'};
  const long hits[] = {0, 1, 5, 9, 10, 1000};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(koh_hit_symbol(hits[i]), symbols[i]) << hits[i];
}
