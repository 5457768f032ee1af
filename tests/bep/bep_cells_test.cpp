// The BEP cell texts and masks kept in step with the data: commits, the
// mask spread to partner cells, and the value texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bep/bep_cells.h"
#include "bep/bep_session.h"
#include "core/value_text.h"
#include "platform/pc_keys.h"
#include "support/scripted.h"

namespace {
using testing_support::Scripted;

// Takes the row first, and reads the text up to its terminator.
std::string cell(int row, int col) { return bep_net.cell_text[row][col].data(); }

// The reference text: five decimals, at least eight wide, then cut. 123.456 prints as "123.45600"
// and becomes "123.4560".
std::string printf_text(float v) {
  char text[64];
  std::snprintf(text, sizeof text, "%8.5f", static_cast<double>(v));
  text[8] = '\0';
  return text;
}

TEST(BepValueText, MatchesPrintfCutToEightCharacters) {
  // Includes values that print unusually: -0.000001 rounds to zero but keeps its sign, and
  // 0.015625 lies exactly halfway between two five-decimal texts.
  const float table[] = {0.0f,     -0.0f,     0.5f,     -0.000001f, 0.015625f, 0.046875f, 9.9999f,
                         -9.9999f, -10.0f,    123.456f, -123.456f,  1e7f,      -3e9f,     1e30f,
                         INFINITY, -INFINITY, NAN,      0.123456f,  2.5e-6f,   -7.5e-6f};
  for (float v : table) {
    CellText t{};
    value_text(v, t);
    EXPECT_EQ(std::string(t.data()), printf_text(v)) << v;
  }
  // The fixed seed makes a failure repeatable. Odd steps cover the whole range; even ones are
  // divided by 1000, which keeps them within 0.2 of zero, where the decimals matter most.
  std::mt19937 gen(5);
  std::uniform_real_distribution<float> any(-200.0f, 200.0f);
  for (int i = 0; i < 20000; ++i) {
    float v = i % 2 ? any(gen) : any(gen) / 1000.0f;
    CellText t{};
    value_text(v, t);
    ASSERT_EQ(std::string(t.data()), printf_text(v)) << v;
  }
}

// Numbers beyond the range are held at 9.9999 of their sign, even where the exponent overflows a
// double, and text that is no number gives 0.
TEST(BepTypedValue, LimitsAndNoNumbers) {
  struct {
    const char* text;
    float stored;
  } cases[] = {{"12", 9.9999f},    {"-10", -9.9999f},    {"10", 9.9999f}, {"9.5", 9.5f},   {"abc", 0.0f},
               {"1e999", 9.9999f}, {"-1e999", -9.9999f}, {"nan", 0.0f},   {" 0.25", 0.25f}};
  for (auto& c : cases) EXPECT_EQ(bep_typed_value(c.text), c.stored) << c.text;
}

TEST(BepCommitCell, TypedValueIsStoredAndShownFormatted) {
  Scripted s;
  bep_commit_cell(bep_net, 0, 0, key::Enter, "12");
  EXPECT_EQ(bep_net.inputs[0].val, 9.9999f);
  EXPECT_EQ(cell(0, 0), " 9.99990");
  // The PE whose weights a column shows is chosen in sel_row under the layer's ID column. Column 4
  // holds the weights of layer index 1 and column 5 its IDs, so the commit to row 7 must land in
  // weight 7 of PE 3.
  bep_net.sel_row[5] = 3;
  bep_commit_cell(bep_net, 7, 4, key::Down, "-0.5");
  EXPECT_EQ(bep_net.pes[3][1].w[7], -0.5f);
  bep_commit_cell(bep_net, 2, 10, key::Up, "x");
  EXPECT_EQ(bep_net.targets[2].val, 0.0f);
  EXPECT_EQ(cell(2, 10), " 0.00000");
}

// Both the stored value and the shown text must stay at the earlier commit.
TEST(BepCommitCell, EscDropsTheTypedText) {
  Scripted s;
  bep_commit_cell(bep_net, 0, 0, key::Enter, "0.5");
  bep_commit_cell(bep_net, 0, 0, key::Esc, "0.75");
  EXPECT_EQ(bep_net.inputs[0].val, 0.5f);
  EXPECT_EQ(cell(0, 0), " 0.50000");
}

TEST(BepCommitCell, InputIdMaskSpreadsToValueAndLayer1WeightsAndBack) {
  Scripted s;
  bep_net.inputs[4].val = 0.25f;
  // Input 4 feeds weight 4 of each PE in the first layer, so the row's cells in columns 0, 1 and 2
  // share one mask. Distinct values in them show later which data each text came from.
  bep_net.pes[0][0].w[4] = -0.125f;
  bep_commit_cell(bep_net, 4, 1, key::Down, "7");
  EXPECT_EQ(std::string(bep_net.inputs[4].id.data()), "7");
  bep_commit_cell(bep_net, 4, 1, key::F3, "");
  for (int c : {0, 1, 2}) EXPECT_EQ(bep_net.cell_mask[4][c], 1) << c;
  EXPECT_EQ(cell(4, 0), " -------");
  EXPECT_EQ(cell(4, 1), "- ");
  EXPECT_EQ(cell(4, 2), " -------");
  bep_commit_cell(bep_net, 4, 2, key::F4, "");  // F4 on any one of the three
  for (int c : {0, 1, 2}) EXPECT_EQ(bep_net.cell_mask[4][c], 0) << c;
  // Masking only replaced the texts with dashes; the value, ID and weight are still stored, and
  // unmasking formats them again.
  EXPECT_EQ(cell(4, 0), " 0.25000");
  EXPECT_EQ(cell(4, 1), "7");
  EXPECT_EQ(cell(4, 2), "-0.12500");
}

// A PE's output is the input of the same-numbered weight in the next layer, so ID column 5 and
// weight column 6 mask together, from either side. Column 4 of the row stays clear because those
// weights belong to outputs of the layer below.
TEST(BepCommitCell, HiddenIdAndTheWeightRowAboveGoTogether) {
  Scripted s;
  bep_commit_cell(bep_net, 6, 5, key::F3, "");  // ID of PE 6 of Layer2
  EXPECT_EQ(bep_net.cell_mask[6][6], 1);        // weight row 6 of Layer3
  bep_commit_cell(bep_net, 9, 6, key::F3, "");
  EXPECT_EQ(bep_net.cell_mask[9][5], 1);
  EXPECT_EQ(bep_net.cell_mask[9][4], 0);
}

TEST(BepCommitCell, OutCellsGoWithTheLastEnabledLayer) {
  Scripted s;
  bep_commit_cell(bep_net, 3, 10, key::F3, "");
  EXPECT_EQ(bep_net.cell_mask[3][11], 1);
  EXPECT_EQ(bep_net.cell_mask[3][9], 1);
  // The ID column of a layer is 2 * layer + 3. With layer index 3 last, the target columns 10 and
  // 11 pair with column 9; with index 2 last, they pair with column 7 and column 9 is left alone.
  bep_net.layer_off[3] = 1;
  bep_net.last_layer = 2;
  bep_commit_cell(bep_net, 5, 11, key::F3, "");
  EXPECT_EQ(bep_net.cell_mask[5][7], 1);
  EXPECT_EQ(bep_net.cell_mask[5][9], 0);
  EXPECT_EQ(cell(5, 7), "- ");
}

TEST(BepCommitCell, DisabledLayerKeepsItsDotsAndSpreadsNothing) {
  Scripted s;
  bep_net.layer_off[3] = 1;
  bep_net.last_layer = 2;
  // Cell texts are empty after the defaults, so the dots of the disabled layer have to be built
  // before the commit can be seen to keep them.
  bep_rebuild_text(bep_net);
  bep_commit_cell(bep_net, 2, 9, key::F3, "");
  EXPECT_EQ(bep_net.cell_mask[2][9], 0);
  EXPECT_EQ(cell(2, 9), "..");
  // A partner in a disabled layer takes the flag but keeps its dots.
  bep_commit_cell(bep_net, 2, 7, key::F3, "");
  EXPECT_EQ(bep_net.cell_mask[2][8], 1);
  EXPECT_EQ(cell(2, 8), " .......");
}

TEST(BepRecommit, CellTextsDecideTheIds) {
  Scripted s;  // right after the defaults every text is empty
  bep_recommit_ids(bep_net);
  EXPECT_EQ(std::string(bep_net.inputs[0].id.data()), "");
  EXPECT_EQ(std::string(bep_net.targets[21].id.data()), "");
  // Written straight into the cell, past any commit, so only the re-commit can carry it to the ID.
  // The ID keeps two characters: "QRS" becomes "QR".
  set_text(bep_net.cell_text[1][3], "QRS");
  bep_recommit_ids(bep_net);
  EXPECT_EQ(std::string(bep_net.pes[1][0].id.data()), "QR");
}

TEST(BepRecommit, MaskOfAnIdCellAloneReachesItsPartners) {
  Scripted s;
  bep_rebuild_text(bep_net);
  bep_net.cell_mask[8][1] = 1;  // as a record load masks it
  bep_net.cell_mask[9][11] = 1;
  bep_recommit_io_ids(bep_net);
  EXPECT_EQ(bep_net.cell_mask[8][0], 1);
  EXPECT_EQ(bep_net.cell_mask[8][2], 1);
  EXPECT_EQ(bep_net.cell_mask[9][10], 1);
  EXPECT_EQ(bep_net.cell_mask[9][9], 1);
  EXPECT_EQ(cell(9, 9), "- ");
}

// What a batch does to the cells between records: new inputs, targets and
// weights, and now and then a row masked by the record load.
void next_record(std::mt19937& gen, int record) {
  // Draws from the caller's generator in a fixed order, so two passes with equal seeds see the
  // same data at each record.
  std::uniform_real_distribution<float> any(-1.0f, 1.0f);
  for (int r = 0; r < kBepRows; ++r) {
    bep_net.inputs[r].val = any(gen);
    bep_net.targets[r].val = any(gen);
    for (int layer = 0; layer < kBepLayers; ++layer)
      for (float& w : bep_net.pes[r][layer].w) w = any(gen);
  }
  // Only ID cells are masked here, so their partners get the mask only if the re-commit spreads
  // it. The records cover an input row, a target row, and both at once in row 0.
  if (record == 3) bep_net.cell_mask[4][1] = 1;
  if (record == 5) bep_net.cell_mask[17][11] = 1;
  if (record == 6) bep_net.cell_mask[0][1] = bep_net.cell_mask[0][11] = 1;
}

// A copy of all texts and masks, which later changes to bep_net do not touch; the defaulted
// comparison checks both members.
struct CellsSeen {
  decltype(BepNet::cell_text) text;
  decltype(BepNet::cell_mask) mask;
  bool operator==(const CellsSeen&) const = default;
};

CellsSeen cells_now() { return {bep_net.cell_text, bep_net.cell_mask}; }

// Layers are counted from 0, as in layer_off and last_layer.
struct RunShape {
  int last_layer;
  int off_layer;  // -1: all on
};

class BepRunRecommits : public testing::TestWithParam<RunShape> {};

// A run's re-commits, settled after every record or only at its end, leave
// the cells that re-committing every cell after every record leaves.
TEST_P(BepRunRecommits, SettleToTheCellsOfFullRecommits) {
  // The outer loop picks when the deferred run settles; the inner one makes the eager pass first,
  // then the deferred one, from the same starting cells and seed.
  for (bool settle_each : {true, false}) {
    std::vector<CellsSeen> eager, in_run;
    for (bool deferred : {false, true}) {
      Scripted s;
      bep_net.last_layer = static_cast<int16_t>(GetParam().last_layer);
      if (GetParam().off_layer >= 0) bep_net.layer_off[GetParam().off_layer] = 1;
      bep_net.sel_row[3] = 6;
      bep_net.cell_mask[9][1] = 1;  // masked before the run
      bep_rebuild_text(bep_net);
      std::mt19937 gen(21);
      // Held in an optional so that the run can be ended by hand before the last snapshot. In the
      // eager pass it stays empty.
      std::optional<BepRunCells> run;
      if (deferred) run.emplace(bep_net);
      for (int record = 1; record <= 8; ++record) {
        next_record(gen, record);
        if (deferred) {
          run->recommit_io_ids();
          if (settle_each) run->settle_texts();
        } else {
          bep_recommit_io_ids(bep_net);
        }
        // The eager pass takes a snapshot after every record, the deferred one only when it has
        // just settled; before that its texts may lag behind.
        if (!deferred || settle_each) (deferred ? in_run : eager).push_back(cells_now());
      }
      // Ending the run must settle whatever is still outstanding, so the snapshot that follows is
      // taken after it. For an empty optional this does nothing.
      run.reset();
      (deferred ? in_run : eager).push_back(cells_now());
    }
    // When settling each record, both lists hold 8 + 1 snapshots. Otherwise the deferred pass has
    // only the one from its end, so the eager list is cut to its last entry to match.
    if (!settle_each) eager = {eager.back()};
    ASSERT_EQ(in_run.size(), eager.size());
    for (std::size_t i = 0; i < eager.size(); ++i) EXPECT_TRUE(in_run[i] == eager[i]) << "record " << i + 1;
  }
}

// All layers on, the first layer as the last one, the first layer off, and the top layer off with
// the one below it last.
INSTANTIATE_TEST_SUITE_P(Shapes, BepRunRecommits,
                         testing::Values(RunShape{3, -1}, RunShape{0, -1}, RunShape{3, 0}, RunShape{2, 3}));

TEST(BepRebuildText, ShowsDataPlaceholdersAndDots) {
  Scripted s;
  bep_net.inputs[0].val = 0.5f;
  // Makes column 2 show the weights of PE 2, so its weight 1 appears in row 1.
  bep_net.sel_row[3] = 2;
  bep_net.pes[2][0].w[1] = -2.25f;
  bep_net.cell_mask[3][0] = 1;
  bep_net.layer_off[3] = 1;
  set_text(bep_net.pes[4][1].id, "E");
  bep_rebuild_text(bep_net);
  EXPECT_EQ(cell(0, 0), " 0.50000");
  EXPECT_EQ(cell(1, 2), "-2.25000");
  EXPECT_EQ(cell(3, 0), " -------");
  EXPECT_EQ(cell(0, 8), " .......");
  EXPECT_EQ(cell(0, 9), "..");
  EXPECT_EQ(cell(4, 5), "E");
  // Input 0 was given no ID here, and its cell shows the row's number counted from 1.
  EXPECT_EQ(cell(0, 1), "1");
}

}  // namespace
