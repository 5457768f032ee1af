// The Kohonen learning modes on the workspace screen: the refusal, the
// light-shade marks of Trace, the counters of Cycle and Dbase Batch, and
// stopping a run with a key.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/value_text.h"
#include "dbase/training_db.h"
#include "kohonen/koh_session.h"
#include "kohonen/koh_workspace.h"
#include "platform/script_backend.h"
#include "support/batch_screens.h"
#include "support/bep_screen_fixture.h"
#include "support/dbf_bytes.h"
#include "support/row_watch.h"
#include "support/scripted.h"
#include "support/temp_dir.h"
#include "tui/screen.h"
#include "tui/windows.h"

using namespace testing_support;
using platform::kNoKeyYet;

namespace {
const char kLegend[] = " F2-Rsp F3-Mask F4-Show F5-ClrDn F6-See F7-Trc F8-Cyc F9-Bat F10-Valu ^Arw-Rec  ";

uint8_t pe_char(int r, int c) { return cell_char(28 + c, 3 + r); }
uint8_t pe_attr(int r, int c) { return attr_at(28 + c, 3 + r); }

struct Modes {
  Scripted s;
  Modes() { watch_key_reads(); }
  int run(std::vector<uint16_t> keys) {
    for (uint16_t k : keys) s.keys({k});
    return s.run([] { koh_workspace(); });
  }
};

// Self and Square 1 learn: a 3 x 3 neighbourhood on the 5 x 5 grid.
void two_rates() {
  koh_net.neighborhood[0] = 0.5f;
  koh_net.neighborhood[1] = 0.25f;
}

// Input line 0 at 1.0, and PE (1, 1) the one that answers it best.
void winner_at_1_1() {
  koh_net.inputs[0].val = 1.0f;
  koh_net.grid[1][1].weights[0] = 0.5f;
}

float weights_sum() {
  float sum = 0.0f;
  for (int r = 0; r < koh_net.rows; ++r)
    for (int c = 0; c < koh_net.cols; ++c)
      for (int k = 0; k < kKohLines; ++k) sum += koh_net.grid[r][c].weights[k];
  return sum;
}
}  // namespace

TEST(KohModes, EveryModeRefusesRightAfterStartUp) {
  for (uint16_t k : {key::F7, key::F8, key::F9}) {
    Modes m;
    winner_at_1_1();
    EXPECT_EQ(m.run({k}), -1);
    EXPECT_TRUE(find_text("No Neighborhood Defined...")) << k;
    EXPECT_EQ(weights_sum(), 0.5f) << k;
    EXPECT_FALSE(was_seen("Trace...")) << k;
  }
  // The key that closes the box is the workspace's next key.
  Modes m;
  EXPECT_EQ(m.run({key::F8, key::Esc}), -2);
  EXPECT_EQ(Win_Avail, 0);
}

TEST(KohModes, AllRatesAfterAZeroSelfAreIgnored) {
  Modes m;
  koh_net.neighborhood[1] = 0.5f;
  m.run({key::F7});
  EXPECT_TRUE(find_text("No Neighborhood Defined..."));
}

TEST(KohModes, TraceMarksTheNewNeighbourhoodOverTheOldWinner) {
  Modes m;
  two_rates();
  winner_at_1_1();  // the winner on entry
  koh_net.grid[3][3].weights[1] = 0.5f;
  koh_net.cursor_row = 0;
  koh_net.cursor_col = 0;
  // The edits move the input from line 0 to line 1, so that (3, 3) answers
  // best; F7 traces from inside the column editor.
  m.s.keys({key::F10});
  m.s.type("0");
  m.s.keys({key::Down});
  m.s.type("1");
  EXPECT_EQ(m.run({key::F7}), -1);
  EXPECT_EQ(row_text(24), padded_row("  Trace..."));
  EXPECT_EQ(attr_at(0, 24), Attr_Select);
  EXPECT_EQ(attr_at(20, 24), Attr_Current);
  EXPECT_EQ(koh_net.winner_row, 3);
  EXPECT_EQ(koh_net.winner_col, 3);
  for (int r = 2; r <= 4; ++r)
    for (int c = 2; c <= 4; ++c) {
      if (r == 3 && c == 3) continue;
      EXPECT_EQ(pe_char(r, c), 0xB1) << r << "," << c;
      EXPECT_EQ(pe_attr(r, c), Attr_Select);
    }
  EXPECT_EQ(pe_char(3, 3), 0xFA);  // the new winner, drawn after the key
  EXPECT_EQ(pe_char(1, 1), 0xDB);  // the old one still shows
  EXPECT_EQ(pe_char(0, 0), 'x');
  EXPECT_EQ(koh_net.grid[3][3].weights[1], 0.75f);
  EXPECT_EQ(koh_net.grid[2][2].weights[1], 0.25f);
  EXPECT_EQ(koh_net.grid[1][1].weights[0], 0.5f);
}

TEST(KohModes, TraceLeavesTheCursorAndWinnerCellsUnmarked) {
  Modes m;
  two_rates();
  winner_at_1_1();
  koh_net.cursor_row = 0;
  koh_net.cursor_col = 1;
  m.run({key::F7});
  EXPECT_EQ(pe_char(0, 1), 'x');
  EXPECT_EQ(pe_char(1, 1), 0xDB);
  EXPECT_EQ(pe_char(0, 0), 0xB1);
  EXPECT_EQ(pe_char(2, 2), 0xB1);
  EXPECT_EQ(pe_char(3, 3), 0xFA);
}

TEST(KohModes, TheKeyAfterATraceIsAWorkspaceCommand) {
  Modes m;
  two_rates();
  winner_at_1_1();
  m.run({key::F7, key::F7});
  // Traced twice: 0.5 -> 0.75 -> 0.875.
  EXPECT_EQ(koh_net.grid[1][1].weights[0], 0.875f);
  Modes m2;
  two_rates();
  winner_at_1_1();
  m2.run({key::F7, key::F2});
  EXPECT_EQ(pe_char(1, 1), 0xDB);
  EXPECT_EQ(pe_char(0, 1), 0xFA);  // the marks are gone
  EXPECT_EQ(row_text(24), kLegend);
  Modes m3;
  two_rates();
  EXPECT_EQ(m3.run({key::F7, key::Esc}), -2);
}

TEST(KohModes, CycleOfOneMakesOnePresentationThenDone) {
  Modes m;
  two_rates();
  winner_at_1_1();
  m.run({key::F8});
  EXPECT_EQ(koh_net.grid[1][1].weights[0], 0.75f);
  EXPECT_EQ(row_text(24), padded_row("  Cycle Done... "));
  EXPECT_FALSE(was_seen("Cycle: 2"));
}

TEST(KohModes, CycleOfThreeCountsOneTwoThreeAndKeepsTheFirstMarks) {
  Modes m;
  two_rates();
  winner_at_1_1();
  koh_net.cycles = 3;
  m.run({key::F8});
  std::vector<std::string> counts;
  for (const std::string& row : changes(seen_rows))
    if (row.find("Cycle") != std::string::npos) counts.push_back(row.substr(0, 20));
  // The first text is written before any key is looked for.
  EXPECT_EQ(counts, (std::vector<std::string>{"  Cycle: 2 -> 3     ", "  Cycle: 3 -> 3     ",
                                              "  Cycle Done...     "}));
  EXPECT_EQ(koh_net.grid[1][1].weights[0], 0.9375f);
  // Done waits on a grid still showing the first presentation's winner and
  // marks; the Weights column and header follow the last presentation.
  EXPECT_EQ(pe_char(1, 1), 0xDB);
  EXPECT_EQ(pe_char(0, 1), 0xB1);
  EXPECT_EQ(text_at(15, 2, 8), value_text(koh_net.grid[2][2].weights[0]));  // ring 1
  EXPECT_EQ(koh_net.grid[2][2].weights[0], 0.578125f);
  Modes m2;
  two_rates();
  winner_at_1_1();
  koh_net.cycles = 3;
  // Two polls see nothing; the key at Done then moves the cursor.
  m2.run({key::F8, kNoKeyYet, kNoKeyYet, key::Down});
  EXPECT_EQ(koh_net.cursor_row, 3);
  EXPECT_EQ(pe_char(0, 1), 0xFA);
  EXPECT_EQ(row_text(24), kLegend);
}

TEST(KohModes, AKeyStopsALongCycleAfterTheCurrentPresentation) {
  Modes m;
  two_rates();
  winner_at_1_1();
  koh_net.cycles = 999;
  std::vector<uint16_t> keys = {key::F8};
  keys.insert(keys.end(), 4, kNoKeyYet);
  keys.push_back('a');  // taken and thrown away
  m.run(keys);
  EXPECT_FALSE(was_seen("Cycle Done"));
  EXPECT_TRUE(was_seen("  Cycle: 6 -> 999  "));
  EXPECT_FALSE(was_seen("  Cycle: 7 -> 999  "));
  EXPECT_EQ(row_text(24), kLegend);
  EXPECT_EQ(pe_char(1, 1), 0xDB);
  EXPECT_EQ(koh_net.inputs[0].val, 1.0f);
  EXPECT_EQ(Win_Avail, 2);
}

TEST(KohModes, BatchWithoutATableShowsTheBox) {
  Modes m;
  two_rates();
  m.run({key::F9});
  EXPECT_TRUE(find_text("No Database File is Loaded"));
  EXPECT_EQ(app.db_record, 1);
}

TEST(KohModes, BatchPresentsEveryRecordInTurnOverThePasses) {
  Modes m;
  two_rates();
  ASSERT_EQ(do_load_in(xor_table().c_str()), 1);
  app.db_record = 3;  // the run still starts with record 1
  koh_net.dbase_batches = 2;
  m.run({key::F9});
  std::vector<std::string> counts;
  for (const std::string& row : changes(seen_rows))
    if (row.find("Dbase Batch:") != std::string::npos) counts.push_back(row.substr(0, 38));
  std::vector<std::string> expected;
  for (int pass = 1; pass <= 2; ++pass)
    for (int r = 1; r <= 4; ++r)
      expected.push_back("  Dbase Batch: " + std::to_string(pass) + " -> 2  Cycle: 1 -> 1  ");
  // One text per record: equal neighbours count once, so compare the passes.
  EXPECT_EQ(changes(counts), changes(expected));
  std::vector<int> records;
  for (int r : changes(seen_records))
    if (r != 0) records.push_back(r);
  // Record 3 when the workspace read its first key.
  EXPECT_EQ(records, (std::vector<int>{3, 1, 2, 3, 4, 1, 2, 3, 4}));
  EXPECT_EQ(row_text(24), padded_row("  Dbase Batch Done... "));
  EXPECT_EQ(app.db_record, 4);
  EXPECT_NE(row_text(0).find("Rec-4 "), std::string::npos);
  EXPECT_EQ(text_at(2, 2, 8), " 1.00000");  // record 4: 1, 1, 0
  EXPECT_EQ(text_at(2, 4, 8), " 0.00000");
  EXPECT_EQ(text_at(2, 5, 8), " -------");
}

TEST(KohModes, BatchCountsThePresentationsOfEachRecord) {
  Modes m;
  two_rates();
  ASSERT_EQ(do_load_in(xor_table().c_str()), 1);
  koh_net.cycles = 2;
  m.run({key::F9});
  std::vector<std::string> counts;
  for (const std::string& row : seen_rows)
    if (row.find("Dbase Batch:") != std::string::npos) counts.push_back(row.substr(0, 44));
  counts = changes(counts);
  ASSERT_FALSE(counts.empty());
  EXPECT_EQ(counts.front(), "  Dbase Batch: 1 -> 1  Cycle: 1 -> 2        ");
  EXPECT_TRUE(was_seen("  Dbase Batch: 1 -> 1  Cycle: 2 -> 2  "));
  EXPECT_TRUE(was_seen("  Dbase Batch Done... "));
}

TEST(KohModes, AKeyStopsABatchAndLeavesTheRecordItReached) {
  Modes m;
  two_rates();
  ASSERT_EQ(do_load_in(xor_table().c_str()), 1);
  koh_net.dbase_batches = 9999;
  std::vector<uint16_t> keys = {key::F9};
  keys.insert(keys.end(), 5, kNoKeyYet);
  keys.push_back('a');
  m.run(keys);
  EXPECT_FALSE(was_seen("Dbase Batch Done"));
  EXPECT_EQ(row_text(24), kLegend);
  EXPECT_GE(app.db_record, 1);
  EXPECT_LE(app.db_record, 4);
  EXPECT_EQ(Win_Avail, 2);
}

namespace {
// Every weight of the grid in use drawn from seed; the generator goes on.
std::mt19937 scatter_weights(unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> any(0.0f, 1.0f);
  for (int r = 0; r < koh_net.rows; ++r)
    for (int c = 0; c < koh_net.cols; ++c)
      for (int k = 0; k < kKohLines; ++k) koh_net.grid[r][c].weights[k] = any(gen);
  return gen;
}

// A batch over a map of scattered weights, with a frame due at every
// due_every-th record (never at 0): the screens it showed and the cells it
// left.
// due_every -1: drawn at every step.
BatchScreens batch_screens(int due_every, int cycles, const std::vector<uint16_t>& keys) {
  Modes m;
  keep_frames(m.s.backend, due_every);
  two_rates();
  scatter_weights(3);
  EXPECT_EQ(do_load_in(xor_table().c_str()), 1);
  koh_net.dbase_batches = 5;
  koh_net.cycles = static_cast<int16_t>(cycles);
  m.run(keys);
  return screens_shown(m.s.backend);
}

}  // namespace

// Drawn only for frames, a batch shows in each frame, at each wait for a key
// and at its end what drawing at every step shows: the grid with the first
// presentation's winner and marks, the columns, the header and the status.
TEST(KohModes, BatchDrawnForFramesShowsWhatDrawingEveryStepShows) {
  for (int cycles : {1, 3}) {
    SCOPED_TRACE("cycles " + std::to_string(cycles));
    expect_frames_as_every_step(
        [cycles](int due_every, const std::vector<uint16_t>& keys) {
          return batch_screens(due_every, cycles, keys);
        },
        {batch_keys(0, {}), batch_keys(9, {'a'}), batch_keys(13, {'a'}),
         batch_keys(14, {key::F1, key::Esc, 'b'})},
        {0, 1, 2, 5});
  }
}

namespace {
// A cycle of 12 presentations with a frame due at every due_every-th one, as
// batch_screens.
BatchScreens cycle_screens(int due_every, const std::vector<uint16_t>& keys) {
  Modes m;
  keep_frames(m.s.backend, due_every);
  two_rates();
  std::mt19937 gen = scatter_weights(5);
  std::uniform_real_distribution<float> any(0.0f, 1.0f);
  for (int k = 0; k < kKohLines; ++k) koh_net.inputs[k].val = any(gen);
  koh_net.cycles = 12;
  m.run(keys);
  return screens_shown(m.s.backend);
}
}  // namespace

// The same for a cycle: its counter, the header and the Weights column.
TEST(KohModes, CycleDrawnForFramesShowsWhatDrawingEveryPresentationShows) {
  expect_frames_as_every_step(cycle_screens,
                              {batch_keys(0, {}, key::F8), batch_keys(6, {'a'}, key::F8),
                               batch_keys(7, {key::F1, key::Esc, 'b'}, key::F8)},
                              {0, 1, 2, 5});
}

TEST(KohModes, ABatchOverATableOf100000RecordsEndsOnItsLastRecord) {
  Modes m;
  Before_Key_Hook = nullptr;
  two_rates();
  TempDir dir;
  std::string path = write_table(dir, "large.dbf", dbf_bytes({{"N", 'N', 6}}, numbered_records(100000, 6)));
  ASSERT_EQ(do_load_in(path.c_str()), 1);
  koh_net.rows = koh_net.cols = 3;
  m.run({key::F9});
  EXPECT_EQ(text_at(0, 24, 22), "  Dbase Batch Done... ");
  EXPECT_EQ(app.db_record, 100000);
  EXPECT_NE(row_text(0).find("Rec-100000 "), std::string::npos) << row_text(0);
}

TEST(KohModes, BatchOnAnEmptyTableIsDoneAtOnce) {
  TempDir dir;
  std::string path = write_table(dir, "EMPTY.DBF", dbf_bytes({{"X1", 'N', 4, 1}}, {}));
  Modes m;
  two_rates();
  ASSERT_EQ(do_load_in(path.c_str()), 1);
  m.run({key::F9});
  EXPECT_EQ(row_text(24), padded_row("  Dbase Batch Done... "));
  EXPECT_EQ(app.db_record, 0);
  EXPECT_FALSE(was_seen("Dbase Batch:"));
}

TEST(KohModes, F1DuringACycleOpensHelpAndItsClosingKeyStopsTheRun) {
  Modes m;
  two_rates();
  winner_at_1_1();
  koh_net.cycles = 999;
  std::vector<uint16_t> keys = {key::F8};
  keys.insert(keys.end(), 3, kNoKeyYet);
  for (uint16_t k : {key::F1, key::Esc, key::Down}) keys.push_back(k);
  m.run(keys);
  EXPECT_FALSE(was_seen("Cycle Done"));
  EXPECT_EQ(koh_net.cursor_row, 3);  // the key after it reached the grid
  EXPECT_EQ(Win_Avail, 2);
}

TEST(KohModes, AltXDuringABatchQuits) {
  Modes m;
  two_rates();
  ASSERT_EQ(do_load_in(xor_table().c_str()), 1);
  koh_net.dbase_batches = 9999;
  std::vector<uint16_t> keys = {key::F9};
  keys.insert(keys.end(), 3, kNoKeyYet);
  keys.push_back(key::AltX);
  EXPECT_EQ(m.run(keys), 0);
}
