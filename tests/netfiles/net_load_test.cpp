/*
 * Checks how net files are decoded into the global nets bep_net and koh_net and encoded back from
 * them. The tests load a fixture, or a copy of one with bytes patched at known offsets, then
 * compare single fields or whole images built by bep_file_bytes and koh_file_bytes. A refused file
 * must return 0 and leave both nets and app.paradigm alone, while an accepted one sets
 * app.paradigm to 0 for BEP or 1 for Kohonen. The nets are shared globals, so the tests rely on a
 * Scripted, created before any load, for a starting state in which app.paradigm is -1. The last
 * test regenerates the fixtures and compares them with the stored ones.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "bep/bep_session.h"
#include "core/app_state.h"
#include "core/le_bytes.h"
#include "kohonen/koh_session.h"
#include "netfiles/net_decode.h"
#include "netfiles/net_encode.h"
#include "netfiles/net_load.h"
#include "support/net_bytes.h"
#include "support/require_tool.h"
#include "support/scripted.h"
#include "support/temp_dir.h"
#include "tui/windows.h"

using namespace testing_support;

namespace {
int load_bytes(const std::string& bytes) {
  return load_net_bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0);
}

// Both nets as file images, the grid storage beyond rows x cols included.
std::string both_nets() {
  // koh_file_bytes covers only rows x cols PEs, so the loop adds the weights of the whole storage.
  // Without it a stray write to weights outside the current grid would go unseen.
  std::string s = bep_file_bytes(bep_net) + koh_file_bytes(koh_net);
  for (const auto& row : koh_net.grid)
    for (const KohPe& pe : row)
      s.append(reinterpret_cast<const char*>(pe.weights), sizeof(float) * kKohLines);
  return s;
}

// Overwrites two bytes in place, low byte first, and does not grow the string: at + 2 must not
// exceed its size.
void put16(std::string& bytes, std::size_t at, int16_t v) {
  put_le16(reinterpret_cast<uint8_t*>(bytes.data()) + at, v);
}
}  // namespace

TEST(NetFileLoad, EmptyNetsHaveTheLayoutSizes) {
  Scripted s;
  // The Kohonen image is a 300-byte header plus 94 bytes per PE (winner 2, response 4, 22 weights
  // of 4). 2650 is 300 + 25 x 94, the starting 5 x 5 grid; 20 x 49 gives 300 + 980 x 94 = 92420.
  EXPECT_EQ(bep_file_bytes(bep_net).size(), 11994u);
  EXPECT_EQ(koh_file_bytes(koh_net).size(), 2650u);
  koh_net.rows = 20;
  koh_net.cols = 49;
  EXPECT_EQ(koh_file_bytes(koh_net).size(), 92420u);
}

TEST(NetFileLoad, BepFixtureLoadsFieldByField) {
  Scripted s;
  ASSERT_EQ(load_net(net_fixture_path("bep_sample.net").c_str(), 0), 1);
  EXPECT_EQ(app.paradigm, 0);
  EXPECT_STREQ(bep_net.inputs[4].id.data(), "5");
  // EXPECT_STREQ stops at the terminator, so the third byte of the id needs its own check.
  EXPECT_EQ(bep_net.inputs[4].id[2], 'z');  // kept after the terminator
  EXPECT_EQ(bep_net.inputs[21].val, 21.5f);
  EXPECT_STREQ(bep_net.targets[2].id.data(), "Tc");
  EXPECT_EQ(bep_net.targets[3].val, -3.25f);
  EXPECT_STREQ(bep_net.pes[7][2].id.data(), "Ch");
  EXPECT_EQ(bep_net.pes[7][2].out, 7.5f);
  EXPECT_EQ(bep_net.pes[7][2].err, -3.5f);
  // The last weight of the last PE: 88 PEs of 99 bytes from offset 316 end at 9028, where
  // cell_text begins. A wrong stride or index order would show here.
  EXPECT_EQ(bep_net.pes[21][3].w[21], 21321.25f);
  EXPECT_STREQ(bep_net.cell_text[13][11].data(), "13,11");
  EXPECT_EQ(bep_net.cell_text[13][11][8], '#');
  EXPECT_EQ(bep_net.cell_mask[3][4], 1);
  EXPECT_EQ(bep_net.sel_row[11], 11);
  EXPECT_EQ(bep_net.layer_off[2], 1);
  EXPECT_EQ(bep_net.batch_cycle, 123);
  EXPECT_EQ(bep_net.batch_dbase, 4567);
  EXPECT_EQ(bep_net.sig_gain, 1.5f);
  EXPECT_EQ(bep_net.eta, 0.25f);
  EXPECT_EQ(bep_net.rnd_ratio, 0.75f);
  EXPECT_EQ(bep_net.sig_range, 2);
  EXPECT_EQ(bep_net.auto_norm, 1);
  EXPECT_EQ(bep_net.last_layer, 1);
  EXPECT_EQ(bep_net.step_layer, 1);
  EXPECT_EQ(bep_net.step_dir, -1);
  EXPECT_EQ(bep_net.step_at_last, 1);
  EXPECT_EQ(bep_net.step_turned, 0);
}

TEST(NetFileLoad, KohonenFixtureLoadsFieldByField) {
  Scripted s;
  ASSERT_EQ(load_net(net_fixture_path("koh_20x49.net").c_str(), 0), 1);
  EXPECT_EQ(app.paradigm, 1);
  EXPECT_STREQ(koh_net.inputs[8].id.data(), "9");
  EXPECT_EQ(koh_net.inputs[8].id[2], 'q');
  EXPECT_EQ(koh_net.inputs[3].val, 0.375f);
  EXPECT_EQ(koh_net.masked[3], 1);
  EXPECT_EQ(koh_net.masked[4], 0);
  // Computed in double and then narrowed; the exact comparison holds only if the expected value is
  // rounded the same way as the stored one.
  EXPECT_EQ(koh_net.neighborhood[18], static_cast<float>(0.5 - 18 * 0.025));
  EXPECT_EQ(koh_net.rows, 20);
  EXPECT_EQ(koh_net.cols, 49);
  EXPECT_EQ(koh_net.cycles, 12);
  EXPECT_EQ(koh_net.dbase_batches, 345);
  EXPECT_EQ(koh_net.rnd_ratio, 0.5f);
  EXPECT_EQ(koh_net.alpha, 0.125f);
  EXPECT_EQ(koh_net.auto_pe_norm, 1);
  // The pair [1][2] and [2][1] differs, so a loader that swapped rows and columns would fail.
  EXPECT_EQ(koh_net.grid[1][2].winner, 1);
  EXPECT_EQ(koh_net.grid[2][1].winner, 0);
  EXPECT_EQ(koh_net.grid[19][48].response, 19 + 48 * 0.0625f);
  // The last value in the file. 1948 + 21/32 = 1948.65625 is exact in a float, so no tolerance is
  // needed.
  EXPECT_EQ(koh_net.grid[19][48].weights[21], 1948 + 21 / 32.0f);
}

// Loading a file and saving it again gives the file's bytes, texts after
// their terminators included; "BEP v1.0" comes back as "BEP v1.1".
TEST(NetFileLoad, RoundTripsByteForByte) {
  struct Case {
    const char* file;
    const char* same_as;
    std::size_t size;
  };
  const Case cases[] = {{"bep_sample.net", "bep_sample.net", 11994},
                        {"bep_old.net", "bep_sample.net", 11994},
                        {"koh_5x5.net", "koh_5x5.net", 2650},
                        {"koh_20x49.net", "koh_20x49.net", 92420},
                        {"koh_3x4.net", "koh_3x4.net", 1428}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Scripted s;
    ASSERT_EQ(load_net(net_fixture_path(c.file).c_str(), 0), 1);
    std::string saved = app.paradigm == 0 ? bep_file_bytes(bep_net) : koh_file_bytes(koh_net);
    EXPECT_EQ(saved.size(), c.size);
    // Compared inside EXPECT_TRUE so that a mismatch does not print up to 92420 binary bytes.
    EXPECT_TRUE(saved == net_fixture(c.same_as));
  }
  // Proves that the old fixture really carries the older tag; otherwise its row above would only
  // repeat the first one.
  EXPECT_EQ(net_fixture("bep_old.net").substr(0, 8), "BEP v1.0");
}

TEST(NetFileLoad, RefusesEveryOtherTagAndChangesNothing) {
  std::string bep = net_fixture("bep_sample.net");
  std::string koh = net_fixture("koh_5x5.net");
  // Most cases swap only the eight tag bytes and keep a loadable body, so the tag alone decides.
  // They cover letter case, version number, a leading space that shifts everything by one, a tag
  // one byte short and an empty file.
  const std::string cases[] = {"bep v1.1" + bep.substr(8),
                               "BEP V1.1" + bep.substr(8),
                               "BEP v1.2" + bep.substr(8),
                               " BEP v1.1" + bep.substr(8),
                               "Koh v1.0" + koh.substr(8),
                               "KOH v1.1" + koh.substr(8),
                               "koh v1.1" + koh.substr(8),
                               "BEP v1.",
                               ""};
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.substr(0, 8));
    Scripted s;
    std::string before = both_nets();
    EXPECT_EQ(load_bytes(bytes), 0);
    EXPECT_EQ(app.paradigm, -1);
    EXPECT_TRUE(both_nets() == before);
  }
  Scripted s;
  EXPECT_EQ(load_net("/nonexistent/dir/x.net", 0), 0);
  EXPECT_EQ(app.paradigm, -1);
}

TEST(NetFileLoad, SmallerGridChangesOnlyItsOwnPes) {
  Scripted s;
  // Fills the whole storage with negative marks, which the fixture's values, all zero or above in
  // the checked area, cannot be mistaken for.
  for (int r = 0; r < kKohGridRows; ++r)
    for (int c = 0; c < kKohGridCols; ++c) {
      koh_net.grid[r][c].response = -1.0f;
      for (int i = 0; i < kKohLines; ++i) koh_net.grid[r][c].weights[i] = -7.0f;
    }
  ASSERT_EQ(load_net(net_fixture_path("koh_3x4.net").c_str(), 0), 1);
  EXPECT_EQ(koh_net.rows, 3);
  EXPECT_EQ(koh_net.cols, 4);
  int changed = 0;
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) {
      bool inside = r < 3 && c < 4;
      changed += inside;
      const KohPe& pe = koh_net.grid[r][c];
      EXPECT_EQ(pe.response, inside ? r + c * 0.0625f : -1.0f) << r << "," << c;
      // PEs are packed by the file's own four columns, not the storage's width: grid[1][0] is the
      // fifth record and its first weight is 1 x 100 + 0 = 100.
      for (int i = 0; i < kKohLines; ++i)
        ASSERT_EQ(pe.weights[i], inside ? r * 100 + c + i / 32.0f : -7.0f) << r << "," << c;
    }
  EXPECT_EQ(changed, 12);
}

TEST(NetFileLoad, OneKindLeavesTheOtherNetAndTheRunTimeFields) {
  Scripted s;
  bep_run.cur_row = 5;
  bep_run.cur_col = 7;
  koh_net.cursor_row = 3;
  koh_net.winner_col = 4;
  koh_net.vector_line = 9;
  app.db_record = 17;
  app.net_name = "other.net";
  std::string koh_before = koh_file_bytes(koh_net);
  ASSERT_EQ(load_net(net_fixture_path("bep_sample.net").c_str(), 0), 1);
  EXPECT_TRUE(koh_file_bytes(koh_net) == koh_before);
  // Taken only now because the BEP load above has just changed this net; it is the state the
  // Kohonen load must preserve.
  std::string bep_before = bep_file_bytes(bep_net);
  ASSERT_EQ(load_net(net_fixture_path("koh_5x5.net").c_str(), 0), 1);
  EXPECT_TRUE(bep_file_bytes(bep_net) == bep_before);
  EXPECT_EQ(bep_run.cur_row, 5);
  EXPECT_EQ(bep_run.cur_col, 7);
  EXPECT_EQ(koh_net.cursor_row, 3);
  EXPECT_EQ(koh_net.winner_col, 4);
  EXPECT_EQ(koh_net.vector_line, 9);
  EXPECT_EQ(app.db_record, 17);
  EXPECT_EQ(app.net_name, "other.net");
}

// The grid's storage is 22 x 50: a file that claims more, or no grid at
// all, is refused whole.
TEST(NetFileLoad, KohonenGridOutsideTheStorageIsRefused) {
  // Each side is tried one past its limit (23 rows, 51 columns), at zero and below zero. The last
  // pair has a product too large for 32-bit byte counts.
  const std::pair<int16_t, int16_t> refused[] = {{0, 5},  {23, 5}, {-1, 5},       {5, 0},
                                                 {5, 51}, {5, -3}, {32767, 32767}};
  std::string koh = net_fixture("koh_20x49.net");
  for (auto [rows, cols] : refused) {
    SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(cols));
    Scripted s;
    std::string bytes = koh;
    // Offsets 282 and 284 hold rows and cols as 16-bit words inside the 300-byte header.
    put16(bytes, 282, rows);
    put16(bytes, 284, cols);
    std::string before = both_nets();
    EXPECT_EQ(load_bytes(bytes), 0);
    EXPECT_EQ(app.paradigm, -1);
    EXPECT_TRUE(both_nets() == before);
  }
  // The full storage is a grid a file may hold.
  Scripted s;
  // Keeps the header alone and appends zeroed PEs, 22 x 50 x 94 = 103400 bytes, so the largest
  // grid is tested with a complete body.
  std::string full = koh.substr(0, 300);
  put16(full, 282, 22);
  put16(full, 284, 50);
  full.append(22 * 50 * 94, '\0');
  EXPECT_EQ(load_bytes(full), 1);
  EXPECT_EQ(koh_net.rows, 22);
  EXPECT_EQ(koh_net.cols, 50);
}

TEST(NetFileLoad, BepIndexWordsOutsideTheirRangesAreRefused) {
  struct Case {
    std::size_t at;
    int16_t value;
  };
  // sel_row, last_layer, step_layer.
  const Case cases[] = {{11932, 22}, {11932 + 22, -1}, {11984, 4}, {11984, -1}, {11986, 4}, {11986, -2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    Scripted s;
    std::string bytes = net_fixture("bep_sample.net");
    put16(bytes, c.at, c.value);
    std::string before = both_nets();
    EXPECT_EQ(load_bytes(bytes), 0);
    EXPECT_TRUE(both_nets() == before);
  }
}

TEST(NetFileLoad, TextsWithoutTerminatorEndWithinTheirField) {
  Scripted s;
  std::string bytes = net_fixture("bep_sample.net");
  std::memcpy(bytes.data() + 8, "ABC", 3);               // inputs[0].id
  std::memcpy(bytes.data() + 316 + 99, "XYZ", 3);        // pes[0][1].id
  std::memcpy(bytes.data() + 9028 + 9, "123456789", 9);  // cell_text[0][1]
  ASSERT_EQ(load_bytes(bytes), 1);
  // Built with an explicit length so that the terminator is compared too: the loader gives up the
  // field's last byte for it, and "ABC" becomes "AB".
  EXPECT_EQ(std::string(bep_net.inputs[0].id.data(), 3), std::string("AB\0", 3));
  EXPECT_EQ(std::string(bep_net.pes[0][1].id.data(), 3), std::string("XY\0", 3));
  EXPECT_EQ(std::string(bep_net.cell_text[0][1].data(), 9), std::string("12345678\0", 9));
  std::string koh = net_fixture("koh_5x5.net");
  // Inputs follow the tag at 7 bytes each, a 3-byte id and a 4-byte float, so this is the last
  // one.
  std::memcpy(koh.data() + 8 + 7 * 21, "999", 3);  // inputs[21].id
  ASSERT_EQ(load_bytes(koh), 1);
  EXPECT_EQ(std::string(koh_net.inputs[21].id.data(), 3), std::string("99\0", 3));
}

// A file that ends early loads up to its end; a field cut in two keeps its
// old value whole.
TEST(NetFileLoad, ShortFileKeepsTheFieldsBeyondItsEnd) {
  Scripted s;
  bep_net.pes[0][0].err = -9.0f;
  bep_net.pes[0][0].w[0] = 42.0f;
  bep_net.batch_cycle = 7;
  // Ends at byte 325: the id and out of pes[0][0] are whole, but only two of err's four bytes are
  // there, so err must keep -9.
  std::string bytes = net_fixture("bep_sample.net").substr(0, 316 + 3 + 4 + 2);
  ASSERT_EQ(load_bytes(bytes), 1);
  EXPECT_EQ(app.paradigm, 0);
  EXPECT_EQ(bep_net.targets[21].val, -21.25f);
  EXPECT_STREQ(bep_net.pes[0][0].id.data(), "Aa");
  EXPECT_EQ(bep_net.pes[0][0].out, 0.0f);
  EXPECT_EQ(bep_net.pes[0][0].err, -9.0f);
  EXPECT_EQ(bep_net.pes[0][0].w[0], 42.0f);
  EXPECT_EQ(bep_net.batch_cycle, 7);

  Scripted k;
  koh_net.grid[1][0].weights[5] = 3.0f;
  koh_net.grid[1][1].winner = 1;
  // Holds row 0 whole, then winner, response and five weights of grid[1][0]. weights[4] is the
  // last value read; weights[5] and grid[1][1] keep what was set above.
  std::string koh = net_fixture("koh_5x5.net").substr(0, 300 + 5 * 94 + 2 + 4 + 5 * 4);
  ASSERT_EQ(load_bytes(koh), 1);
  EXPECT_EQ(koh_net.grid[0][4].weights[21], 4 + 21 / 32.0f);
  EXPECT_EQ(koh_net.grid[1][0].weights[4], 100 + 4 / 32.0f);
  EXPECT_EQ(koh_net.grid[1][0].weights[5], 3.0f);
  EXPECT_EQ(koh_net.grid[1][1].winner, 1);

  // Only the tag: a net, and nothing of it changed.
  Scripted t;
  std::string before = both_nets();
  ASSERT_EQ(load_bytes("Koh v1.1"), 1);
  EXPECT_EQ(app.paradigm, 1);
  EXPECT_TRUE(both_nets() == before);
}

TEST(NetFileLoad, ShowOpensTheLoadingNoticeOnlyWhileLoading) {
  Scripted s;
  std::string bytes = net_fixture("koh_5x5.net");
  EXPECT_EQ(load_net_bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 1), 1);
  // The notice must be closed again by the time the load returns, leaving no window open.
  EXPECT_EQ(Win_Avail, 0);
}

// The committed fixtures are what their generator makes.
TEST(NetFileFixtures, AreWhatTheGeneratorMakes) {
  REQUIRE_TOOL(std::system("python3 -c '' 2>/dev/null") == 0, "python3 is not installed");
  TempDir out;
  std::string command = "python3 '" + net_fixture_path("make_fixtures.py") + "' '" + out.path() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* name : {"bep_sample.net", "bep_old.net", "koh_5x5.net", "koh_20x49.net", "koh_3x4.net",
                           "bep_random1.net", "bep_random2.net", "koh_random1.net", "koh_random2.net"}) {
    SCOPED_TRACE(name);
    std::string made = file_bytes(out.path() + name);
    // Two empty strings would compare equal, so a file that was not made must fail here first.
    EXPECT_FALSE(made.empty());
    EXPECT_TRUE(made == net_fixture(name));
  }
}
