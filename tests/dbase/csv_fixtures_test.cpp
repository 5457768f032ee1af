// The CSV files users bring (R's write.csv and write.csv2, a spreadsheet's
// UTF-8 CSV) imported and read back with the table reader.
#include <gtest/gtest.h>

#include "dbase/csv_import.h"
#include "support/imported_table.h"
#include "support/temp_dir.h"

using testing_support::TempDir;

namespace {

const std::string kCsvDir = std::string(BREVILON_SOURCE_DIR) + "/tests/fixtures/dbase/csv/";

using testing_support::Field;
using testing_support::Imported;

// The table's path never changes, so a test that imports twice names the same t.dbf both times;
// its checks must use the returned Imported value and not the file. The directory's path is joined
// without a separator and so has to end in one.
Imported import(const TempDir& dir, const std::string& csv, CsvImportOptions options = {}) {
  return testing_support::import_table(csv, dir.path() + "t.dbf", options);
}

// A delimiter of '\0' leaves the choice to the importer, so the same options serve the semicolon
// file and the others. Default options, as used for r_types.csv, read commas.
CsvImportOptions guessed() {
  CsvImportOptions o;
  o.delimiter = '\0';
  return o;
}

TEST(CsvFixtures, AirqualityKeepsItsNumberColumnsWithBlankCells) {
  TempDir dir;
  const Imported im = import(dir, kCsvDir + "airquality.csv", guessed());
  ASSERT_TRUE(im.ok) << im.error.message;
  // Each length is that of the column's widest cell as text: 14.3 gives WIND four characters, one
  // of them a decimal. The empty header cell is named FIELD1 after its position, and a character
  // that cannot stand in a field name becomes "_".
  const std::vector<Field> fields = {{"FIELD1", 'N', 1, 0}, {"OZONE", 'N', 2, 0}, {"SOLAR_R", 'N', 3, 0},
                                     {"WIND", 'N', 4, 1},   {"TEMP", 'N', 2, 0},  {"MONTH", 'N', 1, 0},
                                     {"DAY", 'N', 1, 0}};
  EXPECT_EQ(im.table.fields, fields);
  ASSERT_EQ(im.table.records.size(), 6u);
  // Two of the three blank cells counted below lie in this record. They leave their columns of
  // type N: a missing value has no say in the type.
  EXPECT_EQ(im.table.records[4], (std::vector<std::string>{"5", "", "", "14.3", "56", "5", "5"}));
  // WIND has one decimal, yet 8 comes back without one: an unscaled number keeps its own digits
  // and is not padded to the field's decimals.
  EXPECT_EQ(im.table.records[1][3], "8");
  EXPECT_EQ(im.report.records, 6);
  EXPECT_EQ(im.report.blank_cells, 3);
  EXPECT_EQ(im.report.numeric, 7);
  // The message is evaluated only when the check fails, and then notes has at least one element,
  // so notes[0] is never taken from an empty list.
  EXPECT_TRUE(im.report.notes.empty()) << im.report.notes[0];
}

TEST(CsvFixtures, ExponentsBecomeDecimalsAndBooleansLogical) {
  TempDir dir;
  const Imported im = import(dir, kCsvDir + "r_types.csv");
  ASSERT_TRUE(im.ok) << im.error.message;
  // Exponents are written out before the widths are measured: 0.00000055 needs 1 digit, the point
  // and 8 decimals, which makes 10, and 25000000000 has 11 digits.
  const std::vector<Field> fields = {{"FIELD1", 'N', 1, 0},
                                     {"P_VALUE", 'N', 10, 8},
                                     {"BIG", 'N', 11, 0},
                                     {"AM", 'L', 1, 0},
                                     {"LABEL", 'C', 1, 0}};
  EXPECT_EQ(im.table.fields, fields);
  const std::vector<std::vector<std::string>> records = {
      {"1", "0.0001", "25000000000", "T", "a"},
      {"2", "0.0123", "-300000", "F", "b"},
      {"3", "", "125", "", "a"},
      {"4", "0.00000055", "0", "T", "c"},
  };
  EXPECT_EQ(im.table.records, records);
  EXPECT_EQ(im.report.blank_cells, 2);
  const std::vector<std::string> notes = {
      "column 4 (am) is logical (T/F): the nets read a logical field as 0; --logical-as-number writes it as 1 and 0",
      "column 5 (label) is text from line 2: \"a\""};
  EXPECT_EQ(im.report.notes, notes);

  CsvImportOptions numbers;
  numbers.logical_as_number = true;
  const Imported as_numbers = import(dir, kCsvDir + "r_types.csv", numbers);
  ASSERT_TRUE(as_numbers.ok);
  EXPECT_EQ(as_numbers.table.fields[3], (Field{"AM", 'N', 1, 0}));
  EXPECT_EQ(as_numbers.table.records[1][3], "0");
  EXPECT_EQ(as_numbers.table.records[3][3], "1");
}

TEST(CsvFixtures, SemicolonsBringDecimalCommasAndSayIt) {
  TempDir dir;
  const Imported im = import(dir, kCsvDir + "european.csv", guessed());
  ASSERT_TRUE(im.ok) << im.error.message;
  // Names are cut to ten characters, so the two Sepal columns stay distinct only by their last
  // letter. The decimal comma counts as the point it is written as: 5,1 is stored as 5.1, with
  // length 3 and 1 decimal.
  const std::vector<Field> fields = {{"FIELD1", 'N', 1, 0},
                                     {"SEPAL_LENG", 'N', 3, 1},
                                     {"SEPAL_WIDT", 'N', 3, 1},
                                     {"SPECIES", 'C', 10, 0}};
  EXPECT_EQ(im.table.fields, fields);
  EXPECT_EQ(im.table.records[0], (std::vector<std::string>{"1", "5.1", "3.5", "setosa"}));
  EXPECT_EQ(im.table.records[1][2], "3");
  ASSERT_EQ(im.report.notes.size(), 2u);
  EXPECT_EQ(im.report.notes[0], "semicolons delimit the cells: commas in numbers are read as decimal points");
  EXPECT_EQ(im.report.notes[1], "column 4 (Species) is text from line 2: \"setosa\"");
}

TEST(CsvFixtures, ByteOrderMarkAndCrlf) {
  TempDir dir;
  const Imported im = import(dir, kCsvDir + "bom_crlf.csv", guessed());
  ASSERT_TRUE(im.ok) << im.error.message;
  // A byte order mark left in place would be part of the first header name, and a carriage return
  // left in place would be part of the last cell of each row.
  EXPECT_EQ(im.table.fields[0], (Field{"X1", 'N', 1, 0}));
  EXPECT_EQ(im.table.records, (std::vector<std::vector<std::string>>{{"0", "1", "1"}, {"1", "1", "0"}}));
}

TEST(CsvFixtures, ScalingWritesZeroToOneAndTellsTheRange) {
  TempDir dir;
  CsvImportOptions o = guessed();
  // A column may be given by its header name or by its number counted from 1, so this scales
  // columns 2 and 3.
  o.scale = {"Sepal.Length", "3"};
  const Imported im = import(dir, kCsvDir + "european.csv", o);
  ASSERT_TRUE(im.ok) << im.error.message;
  // A scaled column is written with eight decimals: "0." and 8 digits make 10 characters, whatever
  // the width of the unscaled cells.
  EXPECT_EQ(im.table.fields[1], (Field{"SEPAL_LENG", 'N', 10, 8}));
  // Each length becomes (value - 4.9) / (7 - 4.9): 5.1 gives 0.2 / 2.1 = 0.09523810, and 6.3 gives
  // 1.4 / 2.1 = 0.66666667.
  std::vector<std::string> lengths;
  for (const auto& r : im.table.records) lengths.push_back(r[1]);
  // 5.1, 4.9, 7, 6.3 from 4.9 .. 7
  EXPECT_EQ(lengths, (std::vector<std::string>{"0.09523810", "0.00000000", "1.00000000", "0.66666667"}));
  const std::vector<std::string> ranges = {"scaled column 2 (Sepal.Length): minimum 4.9, maximum 7 -> 0 to 1",
                                           "scaled column 3 (Sepal.Width): minimum 3, maximum 3.5 -> 0 to 1"};
  EXPECT_EQ(im.report.ranges, ranges);

  // The options are reused: the delimiter is still guessed and the upper end stays 1, so the range
  // is now -1 to 1. The minus sign takes one more character, hence length 11.
  o.scale = {"WIND"};
  o.scale_lo = -1;
  const Imported wind = import(dir, kCsvDir + "airquality.csv", o);
  ASSERT_TRUE(wind.ok) << wind.error.message;
  EXPECT_EQ(wind.table.fields[3], (Field{"WIND", 'N', 11, 8}));
  EXPECT_EQ(wind.table.records[0][3], "-1.00000000");  // 7.4, the least
  EXPECT_EQ(wind.table.records[5][3], "1.00000000");   // 14.9, the most
}

TEST(CsvFixtures, OneHotAddsAFieldPerValueAfterTheColumn) {
  TempDir dir;
  CsvImportOptions o = guessed();
  // Given in lower case, the name still finds the column that the header spells Species.
  o.one_hot = {"species"};
  const Imported im = import(dir, kCsvDir + "european.csv", o);
  ASSERT_TRUE(im.ok) << im.error.message;
  ASSERT_EQ(im.table.fields.size(), 7u);
  EXPECT_EQ(im.table.fields[4], (Field{"SETOSA", 'N', 1, 0}));
  EXPECT_EQ(im.table.fields[5], (Field{"VERSICOLOR", 'N', 1, 0}));
  EXPECT_EQ(im.table.fields[6], (Field{"VIRGINICA", 'N', 1, 0}));
  // Each row has a single 1, in the field of its own species. The fields begin at index 4 because
  // the column itself is kept at index 3.
  const std::vector<std::string> hot[] = {{"1", "0", "0"}, {"1", "0", "0"}, {"0", "1", "0"}, {"0", "0", "1"}};
  for (size_t r = 0; r < 4; ++r)
    EXPECT_EQ(std::vector<std::string>(im.table.records[r].begin() + 4, im.table.records[r].end()), hot[r]);

  // Numbers as categories are named after their column.
  o.one_hot = {"Month", "Day"};
  const Imported days = import(dir, kCsvDir + "airquality.csv", o);
  ASSERT_TRUE(days.ok) << days.error.message;
  // New fields stand directly behind their own column and push the later ones back: MONTH is at 5
  // and MONTH_5 at 6, so DAY moves to 7 and DAY_1 comes at 8. One month and six days make the
  // seven fields added.
  EXPECT_EQ(days.table.fields[6], (Field{"MONTH_5", 'N', 1, 0}));
  EXPECT_EQ(days.table.fields[8], (Field{"DAY_1", 'N', 1, 0}));
  EXPECT_EQ(days.table.fields.size(), 7u + 1u + 6u);
}

TEST(CsvFixtures, NaTokensAreConfigurable) {
  TempDir dir;
  dir.write("na.csv", "a,b\n-99,1\n2,missing\n");
  CsvImportOptions o;
  // Both tokens are blanked before the columns are typed: as a value, -99 would widen A to 3
  // characters, and "missing" would make B a text column.
  o.na = {"-99", "missing"};
  const Imported im = import(dir, dir.path() + "na.csv", o);
  ASSERT_TRUE(im.ok);
  EXPECT_EQ(im.table.fields[0], (Field{"A", 'N', 1, 0}));
  EXPECT_EQ(im.table.records, (std::vector<std::vector<std::string>>{{"", "1"}, {"2", ""}}));
  EXPECT_EQ(im.report.blank_cells, 2);
}

TEST(CsvFixtures, RefusalsNameTheColumnOrLine) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string csv;
    std::vector<std::string> scale, one_hot;
    // Zero stands for a refusal that concerns the whole column or file and not one line; the check
    // below then expects the file's path before the message.
    int line;
    std::string message;
  };
  std::string many = "v\n", countless = "v\n";
  // The 300 values are distinct, so one-hot would need 300 fields besides the column itself, the
  // 301 of the message.
  for (int i = 0; i < 300; ++i) many += "v" + std::to_string(i) + "\n";
  // With 70000 distinct values the count passes 65536, and the message then says "more than"
  // instead of giving an exact number.
  for (int i = 0; i < 70000; ++i) countless += std::to_string(i) + "\n";
  const Case cases[] = {
      {"exponent beyond any field",
       "x\n1e300\n",
       {},
       {},
       2,
       "value in column 1 (X) has 41 characters before its point: a number field holds at most 19 "
       "(--scale writes the column scaled to 0..1)"},
      {"scale a text column", "x,y\n1,a\n", {"y"}, {}, 0, "--scale: column 2 (y) is not a column of numbers"},
      {"scale a missing column", "x\n1\n", {"z"}, {}, 0, "--scale: the header has no column \"z\""},
      {"one-hot of too many values",
       many,
       {},
       {"v"},
       0,
       "--one-hot: column 1 (v) has 300 values, so the table would have 301 fields where a table holds at "
       "most 128; one-hot suits a column of a few values"},
      {"one-hot of countless values",
       countless,
       {},
       {"v"},
       0,
       "--one-hot: column 1 (v) has more than 65536 values, so the table would have more than 65537 fields "
       "where a table holds at most 128; one-hot suits a column of a few values"},
  };
  // Each case overwrites in.csv and starts from fresh options. The checks are EXPECTs, so one
  // failing case does not hide the others, and c.what tells which it was.
  for (const Case& c : cases) {
    dir.write("in.csv", c.csv);
    CsvImportOptions o;
    o.scale = c.scale;
    o.one_hot = c.one_hot;
    const Imported im = import(dir, dir.path() + "in.csv", o);
    EXPECT_FALSE(im.ok) << c.what;
    EXPECT_EQ(im.error.line, c.line) << c.what;
    const std::string message = c.line == 0 ? dir.path() + "in.csv: " + c.message : c.message;
    EXPECT_EQ(im.error.message, message) << c.what;
  }
}

}  // namespace
