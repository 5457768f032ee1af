// Numbers of any length in a number field: the decimals a field keeps, the
// rounding of the rest, and an import that rounds and counts.
#include <gtest/gtest.h>

#include "dbase/csv_import.h"
#include "dbase/decimal_fit.h"

namespace {

TEST(DecimalFit, RoundsHalfAwayFromZeroOnTheDigitsAsWritten) {
  struct Case {
    const char* plain;
    int decimals;
    const char* rounded;
  };
  const Case cases[] = {
      {"0.0833333333333334", 15, "0.083333333333333"},
      {"0.30000000000000004", 15, "0.3"},
      {"0.0000000000000001", 15, "0"},
      {"-0.0000000000000001", 15, "0"},
      {"9.9999999999999999", 15, "10"},
      {"-9.95", 1, "-10"},
      {"2.675", 2, "2.68"},  // exact in decimal, unlike the double 2.67499...
      {"-2.5", 0, "-3"},
      {"123.45", 5, "123.45"},
      {"0.5", 0, "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(round_decimal(c.plain, c.decimals), c.rounded) << c.plain;
}

TEST(DecimalFit, KeepsWhatFitsAndRoundsOnlyPastTheRoom) {
  struct Case {
    int int_len, decimals, widest;
    DecimalFit fit;
  };
  const Case cases[] = {
      {1, 3, 5, {true, false, 5, 3}},     // 0.125 as it is
      {1, 16, 18, {true, true, 18, 15}},  // R's 0.0833333333333334: 15 decimals and room to carry
      {1, 17, 19, {true, true, 18, 15}},  // Python's 0.30000000000000004
      {10, 9, 20, {true, true, 19, 7}},   // 1234567890.123456789: the decimals give way
      {18, 2, 21, {true, true, 19, 0}},   // no room for a decimal: rounded to a whole number
      {19, 0, 19, {true, false, 19, 0}},  // 19 digits fit exactly
      {20, 0, 20, {false, false, 1, 0}},  // an integer part is never cut
  };
  for (const Case& c : cases) {
    const DecimalFit f = decimal_fit(c.int_len, c.decimals, c.widest);
    EXPECT_EQ(f.fits, c.fit.fits) << c.int_len << "." << c.decimals;
    if (!f.fits) continue;
    EXPECT_EQ(f.rounds, c.fit.rounds) << c.int_len << "." << c.decimals;
    EXPECT_EQ(f.width, c.fit.width) << c.int_len << "." << c.decimals;
    EXPECT_EQ(f.decimals, c.fit.decimals) << c.int_len << "." << c.decimals;
  }
}

TEST(DecimalFit, ImportRoundsFullPrecisionNumbersAndCountsThem) {
  std::vector<CsvRow> rows;
  CsvError error;
  ASSERT_TRUE(csv_parse("a,b,c\n0.0833333333333334,1e-16,0.5\n0.30000000000000004,2.5e-1,1e-300\n0.25,1,2\n",
                        ',', rows, error));
  std::vector<DbfFieldDef> fields;
  std::vector<std::vector<std::string>> records;
  CsvImportReport report;
  ASSERT_TRUE(csv_to_table(rows, fields, records, error, {}, &report)) << error.message;
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].decimals, 15);
  EXPECT_EQ(fields[1].decimals, 15);
  EXPECT_EQ(fields[2].decimals, 15);
  EXPECT_EQ(records[0], (std::vector<std::string>{"0.083333333333333", "0", "0.5"}));
  EXPECT_EQ(records[1], (std::vector<std::string>{"0.3", "0.25", "0"}));
  EXPECT_EQ(records[2], (std::vector<std::string>{"0.25", "1", "2"}));
  EXPECT_EQ(report.rounded_cells, 4);
  ASSERT_GE(report.notes.size(), 3u);
  EXPECT_EQ(report.notes[0],
            "column 1 (a): 2 numbers rounded to 15 decimals (a number field holds 19 characters, "
            "15 decimals at most)");
  // Every rounded text fits its field.
  for (const auto& rec : records)
    for (size_t i = 0; i < rec.size(); ++i) EXPECT_LE(rec[i].size(), static_cast<size_t>(fields[i].length));
}

TEST(DecimalFit, ValuesWrittenWiderThanTheirRoundedFieldAreWrittenPlainly) {
  // The leading zeros give 19 characters before the point and 0.25 two
  // decimals: the field is rounded to 19 whole digits, and the first value,
  // exact in it, is written without its zeros and its bare point.
  std::vector<CsvRow> rows;
  CsvError error;
  ASSERT_TRUE(csv_parse("a\n0000000000000000005.\n0.25\n", ',', rows, error));
  std::vector<DbfFieldDef> fields;
  std::vector<std::vector<std::string>> records;
  CsvImportReport report;
  ASSERT_TRUE(csv_to_table(rows, fields, records, error, {}, &report)) << error.message;
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].length, 19);
  EXPECT_EQ(fields[0].decimals, 0);
  EXPECT_EQ(records, (std::vector<std::vector<std::string>>{{"5"}, {"0"}}));
  EXPECT_EQ(report.rounded_cells, 1);
}

}  // namespace
