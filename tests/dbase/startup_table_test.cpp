// A table named on the command line after a net that loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/app_state.h"
#include "dbase/training_db.h"
#include "support/dbf_bytes.h"
#include "support/net_bytes.h"
#include "support/scripted.h"

using namespace testing_support;

namespace {

// Counts the tones of 1500 among those the scripted backend recorded, which is how a refused table
// is noticed here.
int clicks(const Scripted& s) {
  return static_cast<int>(std::count(s.backend.tones.begin(), s.backend.tones.end(), 1500));
}

// The app state is shared between tests, so TearDown releases the table; it runs before the
// members are destroyed, while the temporary directory still exists.
class StartupTable : public testing::Test {
 protected:
  Scripted s;
  TempDir dir;
  void SetUp() override {
    dir.write("sample.net", net_fixture("bep_sample.net"));
    write_table(dir, "numbers.dbf", read_file_bytes(dbase_fixture("numbers.dbf")));
  }
  void TearDown() override { db_release(); }
};

TEST_F(StartupTable, TableAfterTheNetIsOpenedAndShown) {
  EXPECT_EQ(s.run_program({dir.path() + "sample.net", dir.path() + "numbers.dbf"}), -1);
  EXPECT_EQ(app.db_open, 1);
  EXPECT_EQ(app.db_record, 1);
  EXPECT_EQ(std::string(app.dbf_dir), dir.path());
  EXPECT_EQ(app.dbf_name, "numbers.dbf");
  // The status line shows the name in capitals, while app.dbf_name keeps the case it was typed in.
  EXPECT_NE(row_text(24).find("Dbf-NUMBERS.DBF    "), std::string::npos) << row_text(24);
  EXPECT_EQ(clicks(s), 0);
}

TEST_F(StartupTable, NameWithoutExtensionIsShownAsTyped) {
  EXPECT_EQ(s.run_program({dir.path() + "sample.net", dir.path() + "numbers"}), -1);
  EXPECT_EQ(app.db_open, 1);
  // The file opened is numbers.dbf, but the name kept has no extension added.
  EXPECT_EQ(app.dbf_name, "numbers");
  EXPECT_NE(row_text(24).find("Dbf-NUMBERS        "), std::string::npos) << row_text(24);
}

TEST_F(StartupTable, TableThatDoesNotLoadClicksAndKeepsTheDefaults) {
  auto bad = read_file_bytes(dbase_fixture("numbers.dbf"));
  // The first byte of a dBASE file is its version; with 4 there the table is refused.
  bad[0] = 0x04;
  write_table(dir, "later.dbf", bad);
  EXPECT_EQ(s.run_program({dir.path() + "sample.net", dir.path() + "later.dbf"}), -1);
  EXPECT_EQ(clicks(s), 1);
  EXPECT_EQ(app.db_open, 0);
  EXPECT_EQ(app.paradigm, 0);  // the net stays loaded
  EXPECT_EQ(app.dbf_name, "*.DBF");
  EXPECT_NE(row_text(24).find("BEP Net-SAMPLE.NET    Dbf-*.DBF   "), std::string::npos) << row_text(24);
}

}  // namespace
