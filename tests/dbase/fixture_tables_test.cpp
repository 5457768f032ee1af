// The committed dBASE test tables are what make_fixtures.sh writes with the
// independent tools, but for the day each table carries (bytes 1 to 3).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/require_tool.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using namespace testing_support;

namespace {
const std::string kDir = std::string(BREVILON_SOURCE_DIR) + "/tests/fixtures/dbase/";

std::string without_date(std::string bytes) {
  // replace would throw if the text were shorter than its start position. A text under four bytes
  // is returned as it is, and the comparison then fails normally.
  if (bytes.size() >= 4) bytes.replace(1, 3, 3, '\0');
  return bytes;
}
}  // namespace

TEST(DbaseFixtures, AreWhatTheScriptMakes) {
  // Both tools are needed, the Python module and the dbfcreate program, because the script makes
  // tables with each.
  REQUIRE_TOOL(std::system("/usr/bin/python3 -c 'import dbf' 2>/dev/null") == 0 &&
                   std::filesystem::exists("/usr/bin/dbfcreate"),
               "python3-dbf and shapelib are not installed (Debian packages python3-dbf, shapelib)");
  TempDir out;
  // The script is called by its full path from the temporary directory, so the new tables land
  // there and the committed ones stay untouched.
  const std::string command = "cd '" + out.path() + "' && sh '" + kDir + "make_fixtures.sh' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* table : {"numbers.dbf", "memo.dbf", "wide.dbf", "shapelib.dbf"}) {
    const std::string made = file_contents(out.path() + table);
    // A missing table must not pass by being compared with another empty text.
    ASSERT_FALSE(made.empty()) << table;
    EXPECT_EQ(without_date(made), without_date(file_contents(kDir + table))) << table;
  }
}
