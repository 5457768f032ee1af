/*
 * Drives the parameter and neighborhood dialogs with queued keystrokes, then checks the cells
 * drawn on the screen, the values committed to koh_net and the dialog's return value. Keys are
 * queued before the dialog starts, because the scripted run feeds them in while the dialog is
 * executing. A typed value reaches koh_net when a key such as Down, Enter, Left or Right leaves
 * its line, already brought into range; Esc drops it. The limits are also called directly, without
 * a dialog.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kohonen/koh_dialogs.h"
#include "kohonen/koh_session.h"
#include "support/scripted.h"
#include "tui/fields.h"
#include "tui/screen.h"
#include "tui/windows.h"

using namespace testing_support;

namespace {
struct Dialog {
  Scripted s;
  // Starts at 99, which differs from the 0 of Esc and the 1 of Left or Right, so a dialog that has
  // not returned cannot pass for one that has.
  uint16_t result = 99;
  Dialog() { koh_net.neighborhood.fill(0.0f); }  // the record's start value
  int run(uint16_t (*dialog)(), int line, const std::string& text, std::vector<uint16_t> then) {
    for (int i = 0; i < line; ++i) s.keys({key::Down});
    s.type(text);
    for (uint16_t k : then) s.keys({k});
    return s.run([&] { result = dialog(); });
  }
};

// The largest ratio the dialog stores: 0.99999 as a float32, less 0.00001.
const float kTopRatio = static_cast<float>(static_cast<double>(0.99999f) - 0.00001);
}  // namespace

TEST(KohParameters, OpensAtColumn43WithTheDefaults) {
  Dialog d;
  // No key is queued, so the run is expected to give -1 with the box still drawn for the cell
  // checks. Columns 43 to 66 make 24 cells, so the 14-character title starts at 43 + (24 - 14) / 2
  // = 48.
  EXPECT_EQ(d.run(koh_parameters, 0, "", {}), -1);
  EXPECT_EQ(cell_char(43, 2), 0xDA);
  EXPECT_EQ(cell_char(66, 9), 0xD9);
  EXPECT_EQ(text_at(48, 2, 14), "[ Parameters ]");
  EXPECT_EQ(text_at(44, 3, 11), " Max Rows  ");
  EXPECT_EQ(text_at(44, 8, 11), " Alpha     ");
  EXPECT_TRUE(attr_run(55, 3, 10, 0x2F));
  const char* shown[] = {"5       ", "5       ", "1       ", "1       ", " 1.00000", " 0.00000"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(text_at(56, 3 + i, 8), shown[i]) << i;
  EXPECT_TRUE(attr_run(55, 4, 10, 0x70));
}

// A field only passed keeps its value and text; one typed into is clamped.
TEST(KohParameters, RndRatioDefaultStaysUntilTypedInto) {
  Dialog d;
  d.run(koh_parameters, 4, "", {key::Down});
  EXPECT_EQ(koh_net.rnd_ratio, 1.0f);
  EXPECT_EQ(text_at(56, 7, 8), " 1.00000");
  Dialog typed;
  typed.run(koh_parameters, 4, "1", {key::Down});
  EXPECT_EQ(koh_net.rnd_ratio, kTopRatio);
  EXPECT_EQ(text_at(56, 7, 8), " 0.99998");
  Dialog esc;
  esc.run(koh_parameters, 4, "", {key::Esc});
  EXPECT_EQ(koh_net.rnd_ratio, 1.0f);  // Esc commits nothing
  EXPECT_EQ(esc.result, 0);
}

TEST(KohParameters, TypedValuesAreClampedIntoTheirRanges) {
  struct Case {
    int line;
    const char* typed;
    const char* shown;
  };
  // Text that is no number counts as 0 before clamping: "abc" gives 1 row, but "x" gives an alpha
  // of 0. The ratios lose their sign first, so "-5" becomes 5 and then 0.99998.
  const Case cases[] = {{0, "25", "20"},         {0, "0", "1"},        {0, "abc", "1"},
                        {1, "50", "49"},         {2, "40000", "999"},  {3, "12345", "9999"},
                        {4, "-0.3", " 0.30000"}, {4, "7", " 0.99998"}, {5, "-5", " 0.99998"},
                        {5, "x", " 0.00000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed));
    Dialog d;
    d.run(koh_parameters, c.line, c.typed, {key::Enter});
    EXPECT_EQ(std::string(Fld_Table[c.line].text), c.shown);
  }
}

TEST(KohParameters, UpFromTheFirstLineWrapsToAlpha) {
  Dialog d;
  // Right both commits the typed 0.5 and closes the dialog with 1; the two counters back at 0 show
  // that its window and fields were released.
  d.run(koh_parameters, 0, "", {key::Up, '0', '.', '5', key::Right});
  EXPECT_EQ(koh_net.alpha, 0.5f);
  EXPECT_EQ(d.result, 1);
  EXPECT_EQ(Win_Avail, 0);
  EXPECT_EQ(Fld_Avail, 0);
}

TEST(KohParameters, EscKeepsTheOldValueButEarlierCommitsStay) {
  Dialog d;
  d.run(koh_parameters, 0, "9", {key::Down, '3', '0', key::Esc});
  EXPECT_EQ(d.result, 0);
  EXPECT_EQ(koh_net.rows, 9);
  EXPECT_EQ(koh_net.cols, 5);
}

TEST(KohNeighborhood, RatesKeepTheirSignInsideNinesAndDownWraps) {
  struct Case {
    const char* typed;
    float stored;
  };
  const Case cases[] = {{"1", 0.99999f},
                        {"-2", -0.99999f},
                        {"0.000001", 0.000001f},
                        {"-0.5", -0.5f},
                        {"no", 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed));
    Dialog d;
    d.run(koh_neighborhood, 0, c.typed, {key::Left});
    EXPECT_EQ(koh_net.neighborhood[0], c.stored);
    EXPECT_EQ(d.result, 1);
  }
  Dialog wrap;
  wrap.run(koh_neighborhood, 18, "0.25", {key::Down, '0', '.', '5', key::Enter});
  EXPECT_EQ(koh_net.neighborhood[18], 0.25f);
  EXPECT_EQ(koh_net.neighborhood[0], 0.5f);
  EXPECT_EQ(text_at(56, 3, 8), " 0.50000");
}

TEST(KohNeighborhood, NineteenLabelledLines) {
  Dialog d;
  d.run(koh_neighborhood, 0, "", {});
  EXPECT_EQ(text_at(47, 2, 16), "[ Neighborhood ]");
  EXPECT_EQ(text_at(44, 3, 11), " Self      ");
  EXPECT_EQ(text_at(44, 4, 11), " Square 1  ");
  EXPECT_EQ(text_at(44, 21, 11), " Square 18 ");
  EXPECT_EQ(cell_char(66, 22), 0xD9);
  EXPECT_EQ(text_at(56, 21, 8), " 0.00000");
}

TEST(KohDialogs, LimitsForOtherCallers) {
  EXPECT_EQ(koh_clamp_rows(21), 20);
  EXPECT_EQ(koh_clamp_cols(-1), 1);
  EXPECT_EQ(koh_clamp_cycles(1000), 999);
  EXPECT_EQ(koh_clamp_dbase_batches(10000), 9999);
  EXPECT_EQ(koh_limit_ratio(1.0), kTopRatio);
  EXPECT_EQ(koh_limit_ratio(-0.25), 0.25f);
  EXPECT_EQ(koh_limit_rate(-1.0), -0.99999f);
}
