/*
 * Exercises the one open training table: opening it, stepping through its records and loading a
 * record into the BEP and Kohonen nets. do_load_in opens the file and loads record 1 into the BEP
 * net at once; later db_step moves app.db_record, and bep_load_record or koh_load_record brings
 * that record in. An ID typed in a row names the field that feeds it, and a row without a usable
 * field is masked and keeps its value. The nets and the app state are shared, so tests set the
 * IDs, masks and values they depend on.
 */
#include "dbase/training_db.h"
#include "bep/bep_record_loader.h"
#include "bep/bep_session.h"
#include "core/app_state.h"
#include "dbase/db_record_count.h"
#include "dbase/dbf_reader.h"
#include "kohonen/koh_record_loader.h"
#include "kohonen/koh_session.h"
#include "shell/status_line.h"
#include "support/dbf_bytes.h"
#include "support/scripted.h"
#include "tui/screen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// The In and Out ID cells numbered 1 to 22, as the workspace shows a
// standard net.
void number_bep_cells() {
  char text[8];
  for (int r = 0; r < kBepRows; ++r) {
    std::snprintf(text, sizeof text, "%d", r + 1);
    // Column 1 is the In ID and column 11 the Out ID; cell_mask uses the same two columns for the
    // masks of those rows.
    set_text(bep_net.cell_text[r][1], text);
    set_text(bep_net.cell_text[r][11], text);
  }
}

// Six fields: N, N with decimals, C, L, N, N.
std::vector<uint8_t> six_fields(const std::vector<std::string>& records) {
  // A record is 4 + 6 + 3 + 1 + 4 + 4 = 22 characters, and the texts passed in must be padded to
  // that, since fields are found by position alone.
  return dbf_bytes({{"ONE", 'N', 4},
                    {"TWO", 'N', 6, 2},
                    {"NAME", 'C', 3},
                    {"YES", 'L', 1},
                    {"FIVE", 'N', 4},
                    {"SIX", 'N', 4}},
                   records);
}

// TearDown closes the table before dir is destroyed and leaves none open for the next test.
class TrainingDb : public testing::Test {
 protected:
  Scripted s;
  TempDir dir;
  void TearDown() override { db_release(); }
};

TEST_F(TrainingDb, LoadOpensTableAndLoadsRecordOneIntoBepWhateverTheParadigm) {
  app.paradigm = 1;
  // The IDs must be in place before the load, because do_load_in loads record 1 right away and
  // masks the rows whose ID finds no usable field.
  number_bep_cells();
  koh_net.inputs[0].val = 7.0f;
  ASSERT_EQ(do_load_in(dbase_fixture("numbers.dbf").c_str()), 1);
  EXPECT_EQ(app.db_open, 1);
  ASSERT_NE(app.db_table, nullptr);
  EXPECT_EQ(app.db_record, 1);
  EXPECT_EQ(app.db_table->cur_rec, 1u);
  for (auto* cells : {&bep_net.inputs, &bep_net.targets}) {
    EXPECT_FLOAT_EQ((*cells)[0].val, 1.5f);
    EXPECT_FLOAT_EQ((*cells)[1].val, 12.0f);
    EXPECT_FLOAT_EQ((*cells)[3].val, 0.0f);  // the logical field's "T"
  }
  for (int col : {1, 11}) {
    EXPECT_EQ(bep_net.cell_mask[0][col], 0);
    EXPECT_EQ(bep_net.cell_mask[2][col], 1);  // NAME is a text field
    EXPECT_EQ(bep_net.cell_mask[3][col], 0);
    // IDs 5 and up find no usable field in this table, so these rows are masked.
    for (int r = 4; r < kBepRows; ++r) EXPECT_EQ(bep_net.cell_mask[r][col], 1) << r;
  }
  EXPECT_EQ(bep_run.io_refresh, 1);
  // The Kohonen inputs wait for their workspace.
  EXPECT_FLOAT_EQ(koh_net.inputs[0].val, 7.0f);
  EXPECT_EQ(koh_net.masked[5], 0);
}

TEST_F(TrainingDb, NameWithoutExtensionGetsDbf) {
  auto bytes = read_file_bytes(dbase_fixture("numbers.dbf"));
  write_table(dir, "UPPER.DBF", bytes);
  write_table(dir, "lower.dbf", bytes);
  ASSERT_EQ(do_load_in((dir.path() + "UPPER").c_str()), 1);
  EXPECT_EQ(std::string(app.db_table->path), (dir.path() + "UPPER.DBF"));
  // Where NAME.DBF is not there, NAME.dbf is taken.
  ASSERT_EQ(do_load_in((dir.path() + "lower").c_str()), 1);
  EXPECT_EQ(std::string(app.db_table->path), (dir.path() + "lower.dbf"));
  EXPECT_EQ(do_load_in((dir.path() + "absent").c_str()), 0);
}

TEST_F(TrainingDb, DotInTheDirectoryMeansNoExtensionIsAdded) {
  std::string sub = dir.path() + "set.v2";
  std::filesystem::create_directories(sub);
  write_table(dir, "set.v2/T.DBF", read_file_bytes(dbase_fixture("numbers.dbf")));
  // A dot anywhere in the path counts, even in a directory name. "set.v2/T" is therefore opened as
  // it stands and not found, although T.DBF is there.
  EXPECT_EQ(do_load_in((sub + "/T").c_str()), 0);
  EXPECT_EQ(do_load_in((sub + "/T.DBF").c_str()), 1);
}

// A path of any length is opened whole, ".DBF" appended to one without a
// dot; nothing is cut or refused for its length.
TEST_F(TrainingDb, PathOfAnyLengthIsOpenedWhole) {
  std::string sub;
  for (int i = 0; i < 4; ++i) {
    // Four directories of 60 letters and a slash make 244 characters, and the name adds 200: 444
    // before the temporary directory is counted. Each part stays below the 255 that common file
    // systems allow for one name.
    sub += std::string(60, static_cast<char>('a' + i)) + "/";
    std::filesystem::create_directories(dir.path() + sub);
  }
  const std::string name = std::string(200, 't');
  write_table(dir, sub + name + ".DBF", read_file_bytes(dbase_fixture("numbers.dbf")));
  const std::string path = dir.path() + sub + name;
  ASSERT_GT(path.size(), 440u);
  EXPECT_EQ(table_path_for(path), path + ".DBF");
  ASSERT_EQ(do_load_in(path.c_str()), 1);
  EXPECT_EQ(app.db_table->path, path + ".DBF");
  // The failed load also closes the table that the load before it had opened.
  EXPECT_EQ(do_load_in((path + "x").c_str()), 0);
  EXPECT_EQ(app.db_open, 0);
}

TEST_F(TrainingDb, FailedLoadLeavesNoTableOpen) {
  ASSERT_EQ(do_load_in(dbase_fixture("numbers.dbf").c_str()), 1);
  auto bad = six_fields({});
  // Byte 2 of a dBASE header is the month of the last update. The rest of the header is left as
  // built, so the month alone causes the refusal.
  bad[2] = 0;  // month 0
  EXPECT_EQ(do_load_in(write_table(dir, "bad.dbf", bad).c_str()), 0);
  EXPECT_EQ(app.db_open, 0);
  EXPECT_EQ(app.db_table, nullptr);
  EXPECT_EQ(do_load_in((dir.path() + "missing.dbf").c_str()), 0);
  db_release();  // nothing open: nothing to do
  EXPECT_EQ(app.db_open, 0);
}

TEST_F(TrainingDb, ReleaseClosesTheTable) {
  ASSERT_EQ(do_load_in(dbase_fixture("wide.dbf").c_str()), 1);
  db_release();
  EXPECT_EQ(app.db_open, 0);
  EXPECT_EQ(app.db_table, nullptr);
}

TEST_F(TrainingDb, NoMemoryForTheTableEndsTheProgram) {
  // Text in another attribute is put on the screen first, so that the blank row in attribute 0x07
  // below proves that the screen was cleared.
  put_str(0, 5, "something", 0x1F);
  New_Dbf_Table_Hook = [] { return static_cast<DbfTable*>(nullptr); };
  int status = s.run([] { do_load_in(dbase_fixture("numbers.dbf").c_str()); });
  // The hook is global and is put back before any check, or later loads would find no memory
  // either.
  New_Dbf_Table_Hook = [] { return new DbfTable{}; };
  EXPECT_EQ(status, 1);
  EXPECT_EQ(s.backend.console, "\nNULL malloc() in BV_DB, do_load_in()");
  EXPECT_EQ(row_text(5), std::string(80, ' '));
  EXPECT_TRUE(attr_run(0, 5, 80, 0x07));
  EXPECT_EQ(s.backend.cursor_col, 0);
  EXPECT_EQ(s.backend.cursor_row, 0);
}

// The assignment rule, row by row, on a record of six fields.
struct RowCase {
  const char* id;
  bool loads;
  float value;
};

TEST_F(TrainingDb, AssignmentRuleMasksRowsWithoutAUsableField) {
  // The number at the start of the ID counts: " 6" is 6, "+1" is 1 and "2x" is 2. Field 3 is text,
  // 7 and 99 lie past the last field, and IDs without digits name none. Field 4 is logical and
  // loads as 0 without being masked.
  const RowCase cases[] = {
      {"1", true, 12.0f},   {"2", true, -3.25f}, {"3", false, 0},  {"4", true, 0.0f},
      {"5", true, 5.0f},    {"6", true, 0.5f},   {"7", false, 0},  {"0", false, 0},
      {"-1", false, 0},     {"ab", false, 0},    {"", false, 0},   {" 6", true, 0.5f},
      {"2x", true, -3.25f}, {"+1", true, 12.0f}, {"99", false, 0}, {"-", false, 0},
  };
  std::string path = write_table(dir, "six.dbf", six_fields({"  12 -3.25abcY   5 0.5"}));
  ASSERT_EQ(do_load_in(path.c_str()), 1);
  for (int r = 0; r < kKohLines; ++r) {
    set_text(koh_net.inputs[r].id, "");
    // 42 is in no field of the record, so a masked row that was written to by mistake would show.
    koh_net.inputs[r].val = 42.0f;
  }
  koh_net.masked.fill(0);
  int n = 0;
  // There must be no more cases than kKohLines, as each takes one row of the net.
  for (const RowCase& c : cases) set_text(koh_net.inputs[n++].id, c.id);
  koh_load_record();
  for (int r = 0; r < n; ++r) {
    SCOPED_TRACE(std::string("id \"") + cases[r].id + "\"");
    EXPECT_EQ(koh_net.masked[r], cases[r].loads ? 0 : 1);
    EXPECT_FLOAT_EQ(koh_net.inputs[r].val, cases[r].loads ? cases[r].value : 42.0f);
  }
}

TEST_F(TrainingDb, MaskedRowStaysMaskedThroughLaterRecords) {
  number_bep_cells();
  std::string path = write_table(dir, "six.dbf",
                                 six_fields({"   1  1.00abcT   1   1", "   2  2.00defF   2   2"}));
  ASSERT_EQ(do_load_in(path.c_str()), 1);
  bep_net.cell_mask[0][1] = 1;  // the user masked input 1 after the load
  bep_net.inputs[0].val = -4.0f;
  db_step(1);
  bep_load_record();
  // Input 1 and target 1 both name field 1, but only the target follows to record 2; the mask
  // keeps the input at -4.
  EXPECT_FLOAT_EQ(bep_net.inputs[0].val, -4.0f);
  EXPECT_FLOAT_EQ(bep_net.targets[0].val, 2.0f);
  EXPECT_FLOAT_EQ(bep_net.inputs[1].val, 2.0f);
  EXPECT_EQ(bep_net.cell_mask[2][1], 1);  // the text field, masked by the first load
  // Giving row 3 a usable ID does not unmask it: only the user does.
  set_text(bep_net.cell_text[2][1], "5");
  bep_load_record();
  EXPECT_EQ(bep_net.cell_mask[2][1], 1);
}

// A batch resolves its rows at its first load; every load of the run then
// gives what a load on its own gives, masks included.
TEST_F(TrainingDb, LoadsOfARunAreThoseOfLoadsOnTheirOwn) {
  std::string path = write_table(
      dir, "six.dbf",
      six_fields({"   1  1.00abcT   1   1", "  -2 -2.5 defF 1e1   2", "   3  0.75ghi?   3  -0"}));
  ASSERT_EQ(do_load_in(path.c_str()), 1);
  struct Loaded {
    // Inputs fill the first kBepRows places and targets the rest, in values and masks alike.
    std::array<float, 2 * kBepRows> values;
    std::array<int16_t, 2 * kBepRows> masks;
  };
  // The record on its own, or through the loads of a run.
  auto load = [](int record, BepRunLoads* run = nullptr) {
    app.db_record = record;
    if (run == nullptr)
      bep_load_record();
    else if (db_read_current_record())
      run->load(bep_net, *app.db_table);
    Loaded l{};
    for (int r = 0; r < kBepRows; ++r) {
      // A masked row keeps whatever it held before, which may differ between the two passes. It
      // counts as 0 here so that only loaded values are compared.
      l.values[r] = bep_net.cell_mask[r][1] ? 0.0f : bep_net.inputs[r].val;
      l.values[kBepRows + r] = bep_net.cell_mask[r][11] ? 0.0f : bep_net.targets[r].val;
      l.masks[r] = bep_net.cell_mask[r][1];
      l.masks[kBepRows + r] = bep_net.cell_mask[r][11];
    }
    return l;
  };
  // Inputs from fields 1..22 (3 is text, past 6 none), targets from 6..1.
  auto fresh = [] {
    char text[8];
    for (int r = 0; r < kBepRows; ++r) {
      std::snprintf(text, sizeof text, "%d", r + 1);
      set_text(bep_net.cell_text[r][1], text);
      // Rows 0 to 5 get IDs 6 down to 1 and the pattern repeats: row 3 names field 3, the text
      // field, and row 4 names field 2 but is masked below.
      std::snprintf(text, sizeof text, "%d", 6 - r % 6);
      set_text(bep_net.cell_text[r][11], text);
      // A load never clears a mask, so each pass has to begin with clean ones.
      bep_net.cell_mask[r][1] = bep_net.cell_mask[r][11] = 0;
    }
    bep_net.cell_mask[4][11] = 1;  // masked by the user
  };
  fresh();
  std::vector<Loaded> alone;
  // Record 1 comes a second time at the end, to show that going back gives the same values as the
  // first time.
  for (int record : {1, 2, 3, 1}) alone.push_back(load(record));
  // Setting up again makes the run work out the masks itself instead of finding those of the first
  // pass.
  fresh();
  BepRunLoads run;
  for (int i = 0; i < 4; ++i) {
    Loaded l = load(i == 3 ? 1 : i + 1, &run);
    EXPECT_EQ(l.masks, alone[static_cast<size_t>(i)].masks) << i;
    EXPECT_EQ(l.values, alone[static_cast<size_t>(i)].values) << i;
  }
  EXPECT_EQ(bep_net.cell_mask[2][1], 1);
  EXPECT_EQ(bep_net.cell_mask[4][11], 1);
  EXPECT_EQ(bep_net.cell_mask[6][1], 1);
  EXPECT_EQ(bep_net.cell_mask[3][11], 1);
  // Target row 0 names field 6, which is 1 in record 1, the last one loaded.
  EXPECT_FLOAT_EQ(bep_net.targets[0].val, 1.0f);
}

TEST_F(TrainingDb, KohonenLoadsOfARunAreThoseOfLoadsOnTheirOwn) {
  std::string path = write_table(
      dir, "six.dbf",
      six_fields({"   1  1.00abcT   1   1", "  -2 -2.5 defF 1e1   2", "   3  0.75ghi?   3  -0"}));
  ASSERT_EQ(do_load_in(path.c_str()), 1);
  auto fresh = [] {
    char text[8];
    for (int r = 0; r < kKohLines; ++r) {
      // IDs go 6, 5, 4, 3, 2, 1, 0 and repeat, so row 3 meets the text field and row 6 a field 0
      // that doesn't exist.
      std::snprintf(text, sizeof text, "%d", 6 - r % 7);
      set_text(koh_net.inputs[r].id, text);
      koh_net.masked[r] = 0;
      koh_net.inputs[r].val = 42.0f;
    }
  };
  auto load = [](int record, KohRunLoads* run = nullptr) {
    app.db_record = record;
    if (run == nullptr)
      koh_load_record();
    else if (db_read_current_record())
      run->load(koh_net, *app.db_table);
    // The pair holds copies, so later loads leave the results already collected as they are.
    return std::pair{koh_net.masked, koh_net.inputs};
  };
  fresh();
  std::vector<decltype(load(1))> alone;
  for (int record : {1, 2, 3}) alone.push_back(load(record));
  fresh();
  KohRunLoads run;
  for (int record : {1, 2, 3}) {
    auto [masked, inputs] = load(record, &run);
    EXPECT_EQ(masked, alone[static_cast<size_t>(record - 1)].first) << record;
    for (int r = 0; r < kKohLines; ++r)
      EXPECT_EQ(inputs[r].val, alone[static_cast<size_t>(record - 1)].second[r].val)
          << record << " row " << r;
  }
  EXPECT_EQ(koh_net.masked[3], 1);  // field 3, text
  EXPECT_EQ(koh_net.masked[6], 1);  // field 0
  // Row 1 names field 5, which is 3 in the last record loaded.
  EXPECT_FLOAT_EQ(koh_net.inputs[1].val, 3.0f);
}

TEST_F(TrainingDb, NoRecordToReadChangesNothing) {
  number_bep_cells();
  // Field 40 doesn't exist, so a mask still at 0 shows that IDs aren't even looked up when there
  // is no record.
  set_text(bep_net.cell_text[0][1], "40");  // would be masked by a load
  bep_net.inputs[1].val = 3.0f;
  // Cleared first, so that the 1 found below can only come from the load.
  bep_run.io_refresh = 0;
  std::string path = write_table(dir, "none.dbf", six_fields({}));
  ASSERT_EQ(do_load_in(path.c_str()), 1);
  EXPECT_EQ(bep_net.cell_mask[0][1], 0);
  EXPECT_FLOAT_EQ(bep_net.inputs[1].val, 3.0f);
  // No value changes, but the workspace still redraws its title and the
  // In and Out columns, so that the record number shown follows the step.
  EXPECT_EQ(bep_run.io_refresh, 1);
  koh_net.inputs[2].val = 9.0f;
  koh_load_record();
  EXPECT_EQ(koh_net.masked[2], 0);
  EXPECT_FLOAT_EQ(koh_net.inputs[2].val, 9.0f);
  EXPECT_EQ(db_step(0), 0);  // a table without records steps to 0
  koh_load_record();
  EXPECT_FLOAT_EQ(koh_net.inputs[2].val, 9.0f);
}

TEST_F(TrainingDb, KohonenLoadsItsInputsFromTheirIds) {
  ASSERT_EQ(do_load_in(dbase_fixture("wide.dbf").c_str()), 1);
  app.db_record = 3;
  koh_load_record();
  for (int k = 0; k < kKohLines; ++k) {
    EXPECT_EQ(koh_net.masked[k], 0);
    // In record 3 of this table field 1 holds 3.01, field 2 holds 3.02 and so on, which tells both
    // a wrong record and a wrong field.
    EXPECT_NEAR(koh_net.inputs[k].val, 3.0f + (k + 1) / 100.0f, 1e-6f) << k;
  }
}

TEST_F(TrainingDb, DeletedRecordLoadsLikeAnyOther) {
  number_bep_cells();
  ASSERT_EQ(do_load_in(dbase_fixture("numbers.dbf").c_str()), 1);
  // The load left the table at record 1, so one step forward selects record 2.
  db_step(1);
  bep_load_record();
  EXPECT_FLOAT_EQ(bep_net.inputs[0].val, -2.25f);
  EXPECT_FLOAT_EQ(bep_net.inputs[1].val, -7.0f);
}

struct StepCase {
  const char* file;
  int16_t from;
  int forward;
  int16_t to;
};

TEST_F(TrainingDb, StepWrapsRoundTheTable) {
  // numbers.dbf has three records, so 3 steps on to 1 and 1 steps back to 3. With one record, as
  // in memo.dbf, both directions stay at 1.
  const StepCase cases[] = {
      {"numbers.dbf", 3, 1, 1}, {"numbers.dbf", 1, 0, 3}, {"numbers.dbf", 1, 1, 2},
      {"numbers.dbf", 2, 0, 1}, {"memo.dbf", 1, 1, 1},    {"memo.dbf", 1, 0, 1},
  };
  for (const StepCase& c : cases) {
    ASSERT_EQ(do_load_in(dbase_fixture(c.file).c_str()), 1);
    app.db_record = c.from;
    EXPECT_EQ(db_step(c.forward), c.to) << c.file << " from " << c.from;
    EXPECT_EQ(app.db_record, c.to);
  }
}

TEST_F(TrainingDb, StepReachesEveryRecordOfATableBeyond32767) {
  // 40000 records go past 32767, the largest 16-bit signed number, so a record number kept in 16
  // bits would turn negative at the first step below.
  std::vector<std::string> records(40000, "1");
  ASSERT_EQ(do_load_in(write_table(dir, "big.dbf", dbf_bytes({{"A", 'N', 1}}, records)).c_str()), 1);
  EXPECT_EQ(app.db_table->hdr.records, 40000u);
  EXPECT_EQ(db_record_count(), 40000);
  app.db_record = 32767;
  EXPECT_EQ(db_step(1), 32768);
  app.db_record = 40000;
  EXPECT_EQ(db_step(1), 1);
  EXPECT_EQ(db_step(0), 40000);
}

TEST_F(TrainingDb, StatusLineNamesTheTableAsTyped) {
  write_table(dir, "iris.dbf", read_file_bytes(dbase_fixture("numbers.dbf")));
  std::string typed = dir.path() + "iris";
  ASSERT_EQ(do_load_in(typed.c_str()), 1);
  // The name shown comes from the typed path, not from the file opened: iris.dbf is open, yet the
  // line says IRIS, padded to 19 columns.
  split_path(typed.c_str(), app.dbf_dir, app.dbf_name);
  status_line();
  EXPECT_EQ(text_at(61, 24, 19), "Dbf-IRIS           ");
  EXPECT_EQ(app.dbf_name, "iris");
}

}  // namespace
