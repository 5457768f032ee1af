/*
 * Checks the windows that show table field names beside the ID rows of the Bep and Kohonen
 * screens. The fixture loads a one-record table, each test fills the IDs and masks of a network,
 * and Scripted runs the window function against a scripted keyboard. The screen cells are then
 * compared with the expected frame, names and colours. The networks and the open table are global
 * state, so each test sets the IDs and masks it relies on.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "bep/bep_field_windows.h"
#include "bep/bep_session.h"
#include "core/app_state.h"
#include "dbase/training_db.h"
#include "kohonen/koh_field_window.h"
#include "kohonen/koh_session.h"
#include "support/dbf_bytes.h"
#include "support/scripted.h"
#include "tui/screen.h"
#include "tui/windows.h"

using namespace testing_support;

namespace {

const std::string kNone = "----------";

class FieldWindows : public testing::Test {
 protected:
  Scripted s;
  TempDir dir;
  // The field types matter: the C field at position 2 must not be offered by name, and the
  // 11-letter name must be cut to the 10 columns of the window.
  void SetUp() override {
    // Fields: N, C, L, an 11-letter N name, N.
    auto bytes = dbf_bytes(
        {{"WIDTH", 'N', 4}, {"LABEL", 'C', 3}, {"OK", 'L', 1}, {"ELEVENCHARS", 'N', 4}, {"Z", 'N', 2}},
        {"   1abcT   2 3"});
    ASSERT_EQ(do_load_in(write_table(dir, "t.dbf", bytes).c_str()), 1);
  }
  void TearDown() override { db_release(); }
};

// The expected text of each of the 22 rows for the IDs of set_ids.
const char* const kIds[kBepRows] = {"1", "2", "3", "4", "5", "6", "0", "-1", "x", "",  " 5",
                                    "1", "1", "1", "1", "1", "1", "1", "1",  "1", "1", "1"};

// IDs count fields from 1. Row 1 names the C field, row 5 asks for field 6 of 5, and rows 6 to 9
// hold 0, -1, a letter and nothing, so all of these show hyphens. Row 10 has " 5", whose leading
// blank is skipped, giving Z.
std::string expected_row(int r) {
  switch (r) {
    case 0: return "WIDTH     ";
    case 2: return "OK        ";
    case 3: return "ELEVENCHAR";
    case 4:
    case 10: return "Z         ";
    case 21: return kNone;  // masked
    default: return r >= 11 ? "WIDTH     " : kNone;
  }
}

// The frame takes screen rows 1 and 24, so list row r is on screen row r + 2. The width is 12: ten
// name columns and two borders.
void expect_window(int left, int right) {
  EXPECT_EQ(cell_char(left, 1), 0xDA);
  EXPECT_EQ(cell_char(right, 24), 0xD9);
  int width = right - left + 1;
  EXPECT_EQ(text_at(left, 1, width), "\xDA[ DB FLD ]\xBF");
  for (int r = 0; r < kBepRows; ++r) {
    EXPECT_EQ(text_at(left + 1, r + 2, 10), expected_row(r)) << "row " << r;
    EXPECT_TRUE(attr_run(left, r + 2, width, static_cast<uint8_t>(Attr_Select))) << "row " << r;
  }
}

TEST_F(FieldWindows, BepInputsShowTheirFieldNamesBesideTheRows) {
  for (int r = 0; r < kBepRows; ++r) set_text(bep_net.cell_text[r][1], kIds[r]);
  bep_net.cell_mask.fill({});
  // The last row holds the valid ID 1, so its hyphens can come only from the mask.
  bep_net.cell_mask[21][1] = 1;
  EXPECT_EQ(s.run(show_bep_in_fields), -1);  // waits for a key
  expect_window(15, 26);
  EXPECT_EQ(Win_Avail, 1);
}

TEST_F(FieldWindows, BepTargetsShowTheirFieldNamesBesideTheRows) {
  // The targets have their IDs and masks in column 11, the inputs in column 1.
  for (int r = 0; r < kBepRows; ++r) set_text(bep_net.cell_text[r][11], kIds[r]);
  bep_net.cell_mask.fill({});
  bep_net.cell_mask[21][11] = 1;
  EXPECT_EQ(s.run(show_bep_out_fields), -1);
  expect_window(54, 65);
}

TEST_F(FieldWindows, KohonenInputsShowTheirFieldNamesBesideTheRows) {
  for (int r = 0; r < kKohLines; ++r) set_text(koh_net.inputs[r].id, kIds[r]);
  koh_net.masked.fill(0);
  koh_net.masked[21] = 1;
  EXPECT_EQ(s.run(show_koh_fields), -1);
  expect_window(14, 25);
}

TEST_F(FieldWindows, NoTableOpenShowsHyphensOnEveryRow) {
  // The IDs left by other tests do not matter here, since no ID can name a field without a table.
  db_release();
  EXPECT_EQ(s.run(show_koh_fields), -1);
  for (int r = 0; r < kKohLines; ++r) EXPECT_EQ(text_at(15, r + 2, 10), kNone) << r;
}

TEST_F(FieldWindows, KeyClosesTheWindowAndIsLeftForTheScreenBelow) {
  // The text starts on the window's left border, column 14, and runs past its right one, so
  // closing must bring back both characters and colours.
  put_str(14, 5, "under the window", 0x1F);
  s.keys({key::Esc});
  EXPECT_EQ(s.run(show_koh_fields), -2);  // came back by itself
  EXPECT_EQ(Win_Avail, 0);
  EXPECT_EQ(text_at(14, 5, 16), "under the window");
  EXPECT_EQ(attr_at(14, 5), 0x1F);
  // The key that closes the window must stay queued, so that the screen below can act on it.
  ASSERT_EQ(s.backend.keys.size(), 1u);
  EXPECT_EQ(get_key(1), key::Esc);
}

}  // namespace
