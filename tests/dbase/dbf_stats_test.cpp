#include "dbase/dbf_stats.h"

#include <gtest/gtest.h>

#include "dbase/dbf_writer.h"
#include "support/temp_dir.h"

using testing_support::TempDir;

namespace {

// A minimum and a maximum are the values the table holds, to the last
// digit; a mean keeps six digits, and every digit of its whole part.
TEST(DbfStats, ValuesAreShownAsTheTableHoldsThem) {
  struct Case {
    std::vector<std::string> values;
    std::string shown;  // minimum, maximum and mean, each in its 12 columns
  } cases[] = {
      {{"1999999", "1"}, "           1       1999999       1000000"},
      {{"-0.125", "0.5"}, "      -0.125           0.5        0.1875"},
      {{"123456789012", "2"}, "           2  123456789012   61728394507"},
      {{"0.00000001", "0.00000003"}, "       1e-08         3e-08         2e-08"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::vector<uint8_t> b;
    std::string error;
    std::vector<std::vector<std::string>> records;
    for (const std::string& v : c.values) records.push_back({v});
    ASSERT_TRUE(dbf_build({{"V", 'N', 19, 8}}, records, {2026, 1, 2}, b, error)) << error;
    dir.write("t.dbf", std::string(b.begin(), b.end()));
    std::string out;
    ASSERT_TRUE(dbf_show_stats(dir.path() + "t.dbf", out, error)) << error;
    EXPECT_NE(out.find("\n    1  V           " + c.shown + "       0\n"), std::string::npos) << out;
  }
}

}  // namespace
