// Kohonen > Randomize All and Normalize All: their values, their notices and
// the key that closes their message box.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "core/random_unit.h"
#include "kohonen/koh_commands.h"
#include "kohonen/koh_session.h"
#include "support/scripted.h"
#include "tui/screen.h"
#include "tui/windows.h"

using namespace testing_support;

namespace {

uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }

// Leaves the shared generator n draws further on, so a test must seed it again before the command
// is to see the same values.
std::vector<float> draws(uint32_t seed, int n) {
  seed_random(seed);
  std::vector<float> v;
  for (int i = 0; i < n; ++i) v.push_back(random_unit());
  return v;
}

// Fills the whole grid, not just the rows and columns in use, so that a test can tell whether a PE
// outside them was touched.
void fill_known_values() {
  for (int k = 0; k < kKohLines; ++k) {
    koh_net.inputs[k].val = 0.1f * static_cast<float>(k) - 1.0f;
    for (auto& row : koh_net.grid)
      for (auto& pe : row) pe.weights[k] = 0.3f - 0.05f * static_cast<float>(k);
  }
}

}  // namespace

TEST(KohMenu, RandomizeAllShowsItsMessageAndWaits) {
  Scripted s;
  s.keys({key::Right, key::Right, 'r'});
  EXPECT_EQ(s.run_program(), -1);
  EXPECT_EQ(text_at(26, 12, 26), "Inputs and PEs Randomized.");
  EXPECT_EQ(attr_at(26, 12), Attr_Dialog);
  EXPECT_EQ(text_at(19, 13, 43), "\xBA       Press Any Key to Continue...      \xBA");
  EXPECT_EQ(cell_char(19, 10), 0xC9);  // double frame, rows 10 to 15
  EXPECT_EQ(cell_char(61, 15), 0xBC);
  EXPECT_FALSE(find_text("Crunching."));  // the busy notice is gone
  // The default ratio of 1.0 puts fresh values everywhere in the 5 x 5 grid.
  int changed = 0;
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) changed += koh_net.grid[r][c].weights[0] != 0.0f;
  // Leaves room for one draw that is itself zero.
  EXPECT_GE(changed, 24);
  EXPECT_EQ(koh_net.grid[5][0].weights[0], 0.0f);
  EXPECT_EQ(koh_net.grid[0][5].weights[0], 0.0f);
}

// One Esc is enough for both: the box closes on the key but leaves it to be read again, and the
// pull-down then takes it.
TEST(KohMenu, EscClosesTheBoxAndThenThePullDown) {
  Scripted s;
  s.keys({key::Right, key::Right, 'n', key::Esc});
  EXPECT_EQ(s.run_program(), -1);
  EXPECT_FALSE(find_text("Inputs and PEs Normalized."));
  // The bar has dropped the Kohonen pull-down again.
  EXPECT_TRUE(find_text(" Kohonen Model "));
  EXPECT_EQ(Win_Avail, 2);
}

TEST(KohRandomizeAll, RatioOneDrawsOneValuePerUnmaskedLineInOrder) {
  Scripted s;
  koh_net.rows = 2;
  koh_net.cols = 3;
  koh_net.masked[4] = 1;
  fill_known_values();
  const float kept_input = koh_net.inputs[4].val;
  const std::vector<float> want = draws(99, 21 + 6 * 21);
  seed_random(99);
  s.keys({key::Enter});
  // A run whose box gets its key ends with -2; without a key, as in the normalize test, it ends
  // with -1.
  EXPECT_EQ(s.run(koh_randomize_all), -2);
  size_t n = 0;
  for (int k = 0; k < kKohLines; ++k) {
    if (k != 4) {
      EXPECT_EQ(bits(koh_net.inputs[k].val), bits(want[n++])) << k;
    }
  }
  EXPECT_EQ(bits(koh_net.inputs[4].val), bits(kept_input));
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < kKohLines; ++k) {
        if (k == 4) {
          EXPECT_EQ(koh_net.grid[r][c].weights[k], 0.3f - 0.05f * 4.0f);
        } else {
          EXPECT_EQ(bits(koh_net.grid[r][c].weights[k]), bits(want[n++])) << r << c << k;
        }
      }
  EXPECT_EQ(n, want.size());
  EXPECT_EQ(koh_net.grid[2][0].weights[0], 0.3f);  // outside the grid in use
  EXPECT_EQ(get_key(1), key::Enter);               // the box left its key
}

TEST(KohRandomizeAll, RatioZeroKeepsEveryValue) {
  Scripted s;
  fill_known_values();
  // Ratio 1 takes the draws alone; ratio 0 must give back the old values bit for bit, up to
  // grid[4][4], the last PE of the default grid.
  koh_net.rnd_ratio = 0.0f;
  s.keys({key::Esc});
  EXPECT_EQ(s.run(koh_randomize_all), -2);
  for (int k = 0; k < kKohLines; ++k) {
    EXPECT_EQ(bits(koh_net.inputs[k].val), bits(0.1f * static_cast<float>(k) - 1.0f));
    EXPECT_EQ(bits(koh_net.grid[4][4].weights[k]), bits(0.3f - 0.05f * static_cast<float>(k)));
  }
}

TEST(KohRandomizeAll, RatioHalfMixesInDouble) {
  Scripted s;
  koh_net.rows = 1;
  koh_net.cols = 1;
  fill_known_values();
  koh_net.rnd_ratio = 0.5f;
  // 22 draws for the inputs, then 22 for the weights of the only PE, hence r[22 + k] below.
  const std::vector<float> r = draws(7, 44);
  seed_random(7);
  s.keys({key::Esc});
  EXPECT_EQ(s.run(koh_randomize_all), -2);
  for (int k = 0; k < kKohLines; ++k) {
    // Worked out in float and only then widened, so that x is the very value fill_known_values
    // stored; the mix is rounded to float once, at the end.
    const double x = 0.1f * static_cast<float>(k) - 1.0f;
    const double w = 0.3f - 0.05f * static_cast<float>(k);
    EXPECT_EQ(bits(koh_net.inputs[k].val), bits(static_cast<float>(0.5 * r[k] + 0.5 * x)));
    EXPECT_EQ(bits(koh_net.grid[0][0].weights[k]), bits(static_cast<float>(0.5 * w + 0.5 * r[22 + k])));
  }
}

TEST(KohNormalizeAll, ScalesInputsAndEveryPeInUse) {
  Scripted s;
  koh_net.rows = 2;
  koh_net.cols = 2;
  koh_net.inputs[0].val = 3.0f;
  koh_net.inputs[1].val = 4.0f;
  koh_net.inputs[2].val = 100.0f;
  koh_net.masked[2] = 1;
  koh_net.grid[0][0].weights[0] = -6.0f;
  koh_net.grid[0][0].weights[1] = 8.0f;
  koh_net.grid[1][1].weights[2] = 5.0f;     // only a masked line: stays as it is
  koh_net.grid[2][0].weights[0] = 5.0f;     // outside the grid in use
  EXPECT_EQ(s.run(koh_normalize_all), -1);  // the box waits for its key
  EXPECT_EQ(text_at(26, 12, 26), "Inputs and PEs Normalized.");
  EXPECT_EQ(koh_net.inputs[0].val, 0.6f);
  EXPECT_EQ(koh_net.inputs[1].val, 0.8f);
  EXPECT_EQ(koh_net.inputs[2].val, 100.0f);
  EXPECT_EQ(koh_net.grid[0][0].weights[0], -0.6f);
  EXPECT_EQ(koh_net.grid[0][0].weights[1], 0.8f);
  EXPECT_EQ(koh_net.grid[1][1].weights[2], 5.0f);
  EXPECT_EQ(koh_net.grid[2][0].weights[0], 5.0f);
}
