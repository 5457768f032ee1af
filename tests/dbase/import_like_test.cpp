// Importing new data like a table imported before: the same fields in the
// same order, scaled from the same ranges, with the same one-hot levels,
// whatever the new file's values and row order; and the description of an
// import that makes that possible.
#include <gtest/gtest.h>

#include <algorithm>

#include "dbase/csv_import.h"
#include "dbase/import_sidecar.h"
#include "support/imported_table.h"
#include "support/temp_dir.h"

using testing_support::TempDir;

namespace {

const std::string kCsv = std::string(BREVILON_SOURCE_DIR) + "/tests/fixtures/dbase/csv/";

using testing_support::Field;
using testing_support::import_table;
using testing_support::Imported;
using testing_support::read_table;

CsvImportOptions iris_options() {
  CsvImportOptions o;
  o.scale = {"2-5"};
  o.scale = {"2", "3", "4", "5"};
  o.one_hot = {"Species"};
  return o;
}

CsvImportOptions like(const TableSidecar& s, const std::string& name) {
  CsvImportOptions o;
  o.like = &s;
  o.like_name = name;
  return o;
}

TEST(ImportLike, OneHotLevelsAreSortedWhateverTheRowOrder) {
  TempDir dir;
  CsvImportOptions o;
  o.one_hot = {"Species"};
  const Imported sorted = import_table(kCsv + "iris.csv", dir.path() + "a.dbf", o);
  const Imported reversed = import_table(kCsv + "iris_reversed.csv", dir.path() + "b.dbf", o);
  ASSERT_TRUE(sorted.ok && reversed.ok) << sorted.error.message << reversed.error.message;
  EXPECT_EQ(sorted.table.fields, reversed.table.fields);
  const std::vector<Field> hot(sorted.table.fields.begin() + 6, sorted.table.fields.end());
  EXPECT_EQ(hot,
            (std::vector<Field>{{"SETOSA", 'N', 1, 0}, {"VERSICOLOR", 'N', 1, 0}, {"VIRGINICA", 'N', 1, 0}}));
  // Numbers as levels in the order of their values, not of their texts.
  dir.write("n.csv", "k\n10\n9\n-1\n9\n");
  o.one_hot = {"k"};
  const Imported numbers = import_table(dir.path() + "n.csv", dir.path() + "n.dbf", o);
  ASSERT_TRUE(numbers.ok) << numbers.error.message;
  EXPECT_EQ(numbers.table.fields[1].name, "K__1");
  EXPECT_EQ(numbers.table.fields[2].name, "K_9");
  EXPECT_EQ(numbers.table.fields[3].name, "K_10");
}

TEST(ImportLike, LevelsGiveTheOrderAndRefuseOtherValuesAtTheirLine) {
  TempDir dir;
  CsvImportOptions o;
  o.levels = {{"Species", {"virginica", "setosa", "versicolor"}}};
  const Imported im = import_table(kCsv + "iris.csv", dir.path() + "a.dbf", o);
  ASSERT_TRUE(im.ok) << im.error.message;
  EXPECT_EQ(im.table.fields[6].name, "VIRGINICA");
  EXPECT_EQ(im.table.fields[7].name, "SETOSA");
  EXPECT_EQ(im.table.records[0],
            (std::vector<std::string>{"1", "5.1", "3.5", "1.4", "0.2", "setosa", "0", "1", "0"}));
  o.levels = {{"Species", {"setosa", "virginica"}}};
  const Imported bad = import_table(kCsv + "iris.csv", dir.path() + "a.dbf", o);
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.error.line, 52);
  EXPECT_EQ(bad.error.message,
            "column 6 (Species) holds \"versicolor\", which is not one of --levels (setosa,virginica)");
  // The table of the first import is left as it was.
  EXPECT_EQ(read_table(dir.path() + "a.dbf").fields[6].name, "VIRGINICA");
}

// A second CSV imported like the first table gets its field list, its
// scaling and its levels, whatever its own values and row order.
TEST(ImportLike, ASecondCsvGetsTheFieldsRangesAndLevelsOfTheFirst) {
  TempDir dir;
  const Imported first = import_table(kCsv + "iris.csv", dir.path() + "iris.dbf", iris_options());
  ASSERT_TRUE(first.ok) << first.error.message;
  TableSidecar described;
  std::string why;
  ASSERT_TRUE(read_table_description(dir.path() + "iris.dbf", described, why)) << why;

  // The same rows, the last first: the same table, record for record reversed.
  const Imported reversed = import_table(kCsv + "iris_reversed.csv", dir.path() + "r.dbf",
                                         like(described, "iris.dbf"));
  ASSERT_TRUE(reversed.ok) << reversed.error.message;
  EXPECT_EQ(reversed.table.fields, first.table.fields);
  ASSERT_EQ(reversed.table.records.size(), 150u);
  for (size_t r = 0; r < 150; ++r) EXPECT_EQ(reversed.table.records[r], first.table.records[149 - r]) << r;

  // One species, its columns in another order: the first table's fields,
  // its scaling (record 51's values as in the first table) and all three
  // levels, though only one is here.
  const Imported one = import_table(kCsv + "iris_versicolor.csv", dir.path() + "v.dbf",
                                    like(described, "iris.dbf"));
  ASSERT_TRUE(one.ok) << one.error.message;
  EXPECT_EQ(one.table.fields, first.table.fields);
  ASSERT_EQ(one.table.records.size(), 50u);
  for (size_t r = 0; r < 50; ++r) EXPECT_EQ(one.table.records[r], first.table.records[50 + r]) << r;
  // Its description keeps the first table's ranges and levels.
  TableSidecar again;
  ASSERT_TRUE(read_table_description(dir.path() + "v.dbf", again, why)) << why;
  ASSERT_EQ(again.columns.size(), described.columns.size());
  for (size_t c = 0; c < again.columns.size(); ++c) {
    EXPECT_EQ(again.columns[c].header, described.columns[c].header);
    EXPECT_EQ(again.columns[c].min, described.columns[c].min);
    EXPECT_EQ(again.columns[c].max, described.columns[c].max);
    EXPECT_EQ(again.columns[c].levels, described.columns[c].levels);
  }
  EXPECT_EQ(again.columns[5].column, 2);  // Species, the second column here
  EXPECT_EQ(again.like, "iris.dbf");
}

TEST(ImportLike, ValuesBeyondTheRangeAndMissingColumnsAreSaid) {
  TempDir dir;
  ASSERT_TRUE(import_table(kCsv + "iris.csv", dir.path() + "iris.dbf", iris_options()).ok);
  TableSidecar described;
  std::string why;
  ASSERT_TRUE(read_table_description(dir.path() + "iris.dbf", described, why)) << why;
  dir.write("new.csv",
            "\"\",\"Petal.Width\",\"Sepal.Length\",\"Extra\"\n\"1\",2.5,8.98,x\n\"2\",-0.14,4.3,y\n");
  const Imported im = import_table(dir.path() + "new.csv", dir.path() + "new.dbf",
                                   like(described, "iris.dbf"));
  ASSERT_TRUE(im.ok) << im.error.message;
  ASSERT_EQ(im.table.fields.size(), 9u);
  // Sepal.Length 8.98 lies beyond 4.3..7.9: (8.98 - 4.3) / 3.6 = 1.3.
  EXPECT_EQ(im.table.records[0][1], "1.30000000");
  EXPECT_EQ(im.table.records[1][1], "0.00000000");
  // Petal.Width -0.14 lies below 0.1..2.5: -0.1, in a field widened for it.
  EXPECT_EQ(im.table.records[1][4], "-0.10000000");
  EXPECT_EQ(im.table.fields[4], (Field{"PETAL_WIDT", 'N', 11, 8}));
  // The columns the CSV lacks are blank fields at their places.
  EXPECT_EQ(im.table.records[0][2], "");
  EXPECT_EQ(im.table.records[0][5], "");
  EXPECT_EQ(im.table.records[0][8], "");
  const std::vector<std::string> expected = {
      "column 4 (Extra) is not a column of iris.dbf; it is left out",
      "field PETAL_WIDT is 11 characters wide here, 10 in iris.dbf, for the widest value of column 2 (Petal.Width)",
      "column 2 (Petal.Width): 1 value beyond the range of iris.dbf scales beyond 0 to 1",
      "column 3 (Sepal.Length): 1 value beyond the range of iris.dbf scales beyond 0 to 1",
      "column \"Sepal.Width\" of iris.dbf is not in this CSV: field 3 SEPAL_WIDT is blank",
      "column \"Petal.Length\" of iris.dbf is not in this CSV: field 4 PETAL_LENG is blank",
      "column \"Species\" of iris.dbf is not in this CSV: fields 6 SPECIES, 7 SETOSA, 8 VERSICOLOR, 9 VIRGINICA "
      "are blank"};
  for (const std::string& note : expected)
    EXPECT_NE(std::find(im.report.notes.begin(), im.report.notes.end(), note), im.report.notes.end())
        << note << "\n"
        << testing::PrintToString(im.report.notes);
  // A level the first table never had is refused at its line.
  dir.write("odd.csv", "Species,Sepal.Length\nsetosa,5\nsetosa x,5\n");
  const Imported odd = import_table(dir.path() + "odd.csv", dir.path() + "odd.dbf",
                                    like(described, "iris.dbf"));
  EXPECT_FALSE(odd.ok);
  EXPECT_EQ(odd.error.line, 3);
  EXPECT_EQ(odd.error.message,
            "column 1 (Species) holds \"setosa x\", which is not one of the levels of iris.dbf "
            "(setosa,versicolor,virginica)");
  // So is text where the first table has numbers.
  dir.write("text.csv", "Sepal.Length\n5\nlong\n");
  const Imported text = import_table(dir.path() + "text.csv", dir.path() + "t.dbf",
                                     like(described, "iris.dbf"));
  EXPECT_FALSE(text.ok);
  EXPECT_EQ(text.error.line, 3);
  EXPECT_EQ(text.error.message,
            "column 1 (Sepal.Length) holds \"long\", but in iris.dbf it is a column of numbers");
}

TEST(ImportLike, DropBlankLeavesOutRowsWithABlankNumberAndCountsThem) {
  TempDir dir;
  CsvImportOptions o;
  const Imported kept = import_table(kCsv + "airquality.csv", dir.path() + "a.dbf", o);
  ASSERT_TRUE(kept.ok) << kept.error.message;
  ASSERT_EQ(kept.report.blanks.size(), 1u);
  EXPECT_EQ(
      kept.report.blanks[0],
      "blank cells (read as 0 by the nets in number fields): Ozone 1, Solar.R 2; --drop-blank leaves their "
      "rows out");
  o.drop_blank = true;
  o.scale = {"Ozone"};
  const Imported dropped = import_table(kCsv + "airquality.csv", dir.path() + "b.dbf", o);
  ASSERT_TRUE(dropped.ok) << dropped.error.message;
  EXPECT_EQ(dropped.report.dropped_rows, 2);
  EXPECT_EQ(dropped.report.records, 4);
  EXPECT_EQ(dropped.report.blank_cells, 0);
  EXPECT_TRUE(dropped.report.blanks.empty());
  ASSERT_EQ(dropped.table.records.size(), 4u);
  // The rows kept are those without a blank, scaled over themselves.
  size_t r = 0;
  for (const auto& rec : kept.table.records) {
    if (std::find(rec.begin(), rec.end(), "") != rec.end()) continue;
    EXPECT_EQ(dropped.table.records[r][0], rec[0]);
    ++r;
  }
  std::vector<std::string> ozone;
  for (const auto& rec : dropped.table.records) ozone.push_back(rec[1]);
  EXPECT_NE(std::find(ozone.begin(), ozone.end(), "0.00000000"), ozone.end());
  EXPECT_NE(std::find(ozone.begin(), ozone.end(), "1.00000000"), ozone.end());
  EXPECT_EQ(dropped.report.sidecar.dropped_rows, 2);
}

TEST(ImportLike, TheDescriptionReadsBackAndRefusesWhatItIsNot) {
  TempDir dir;
  const Imported im = import_table(kCsv + "iris.csv", dir.path() + "iris.dbf", iris_options());
  ASSERT_TRUE(im.ok);
  TableSidecar s;
  std::string why;
  ASSERT_TRUE(parse_sidecar(sidecar_json(im.report.sidecar), s, why)) << why;
  EXPECT_EQ(sidecar_json(s), sidecar_json(im.report.sidecar));
  EXPECT_EQ(s.source, "iris.csv");
  EXPECT_EQ(s.records, 150);
  EXPECT_EQ(s.columns[1].header, "Sepal.Length");
  EXPECT_TRUE(s.columns[1].scaled);
  EXPECT_EQ(s.columns[1].min, 4.3);
  EXPECT_EQ(s.columns[1].max, 7.9);
  EXPECT_EQ(s.fields[7].role, "one-hot");
  EXPECT_EQ(s.fields[7].level, "versicolor");
  EXPECT_DOUBLE_EQ(sidecar_descale(s, s.columns[1], 0.5), 6.1);
  struct Bad {
    std::string text, why;
  };
  const Bad bad[] = {
      {"[]", "it is not a table description (no \"format\": \"brevilon table\")"},
      {"{\"format\": \"brevilon table\", \"version\": 2}", "version 2 is not the 1 this program reads"},
      {"{", "not JSON: "},
  };
  for (const Bad& b : bad) {
    EXPECT_FALSE(parse_sidecar(b.text, s, why)) << b.text;
    EXPECT_EQ(why.substr(0, b.why.size()), b.why);
  }
  // A description beside another table is refused as not its own.
  dir.write("xor.csv", "a,b\n1,2\n");
  CsvError error;
  ASSERT_TRUE(import_csv(dir.path() + "xor.csv", dir.path() + "xor.dbf", {}, {2026, 12, 20}, error));
  dir.write("xor.dbf.json", sidecar_json(im.report.sidecar));
  EXPECT_FALSE(read_table_description(dir.path() + "xor.dbf", s, why));
  EXPECT_EQ(why, dir.path() + "xor.dbf.json does not describe " + dir.path() +
                     "xor.dbf: it describes 9 fields; the table has 2");
}

}  // namespace
