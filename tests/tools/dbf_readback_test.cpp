// Tables made by brevilon-dbf read back by the program's own reader and by
// independent dBASE readers, with the values the CSV file gave.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "dbase/csv_reader.h"
#include "dbase/dbf_reader.h"
#include "dbase/import_sidecar.h"
#include "dbase/table_shuffle.h"
#include "support/require_tool.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using testing_support::built_tool;
using testing_support::file_contents;
using testing_support::run_tool;
using testing_support::TempDir;
using testing_support::ToolRun;

namespace {

// Integers, decimals, a sign, a bare fraction, quoting, a repeated name and
// empty cells of both kinds.
const std::string kMixed =
    "n,d,neg,frac,t,t,empty\n"
    "1,1.25,-3,.5,\"a \"\"q\"\", b\",x,\n"
    "22,,4.0,0.25,,y,\n";

// Writes kMixed into dir, imports it and returns the path of the table, which is good as long as
// dir lives. A failed import is reported with EXPECT, since ASSERT cannot be used in a function
// that returns a value; the path is returned all the same, and the caller's own check of the table
// then stops its test.
std::string import_mixed(const TempDir& dir) {
  dir.write("mix.csv", kMixed);
  const std::string table = dir.path() + "mix.dbf";
  const ToolRun r = run_tool(built_tool("brevilon-dbf"), {"import", dir.path() + "mix.csv", table});
  EXPECT_EQ(r.status, 0) << r.err;
  return table;
}

// Opens a table for the length of a scope. A file that cannot be opened gives kDbfCannotOpen
// without calling the reader, so a test must check status before it touches table.
struct OpenTable {
  DbfTable table;
  int16_t status;
  explicit OpenTable(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    status = f ? dbf_open_stream(table, f) : kDbfCannotOpen;
  }
  ~OpenTable() {
    // Closes just what was opened: after a failed open there is no table to close.
    if (status == kDbfOk) dbf_close(table);
  }
};

// Returns the field's text as stored, padding included, and its type letter through type. A dBASE
// field's width is one byte, so 255 characters and the terminator fit buf. Fields count from 1
// here, unlike the entries of table.fields, which count from 0.
std::string field_text(const DbfTable& t, int i, char* type) {
  char buf[256];
  *type = dbf_get_field(t, i, buf);
  return buf;
}

TEST(DbfReadBack, ProjectReaderSeesTheStoredTexts) {
  TempDir dir;
  OpenTable t(import_mixed(dir));
  ASSERT_EQ(t.status, kDbfOk);
  ASSERT_EQ(t.table.nfields, 7);
  ASSERT_EQ(t.table.hdr.records, 2u);
  // Names are stored in capitals, and the second t becomes T_2 so that no name occurs twice.
  const char* names[] = {"N", "D", "NEG", "FRAC", "T", "T_2", "EMPTY"};
  for (int i = 0; i < 7; ++i) EXPECT_STREQ(t.table.fields[i].name.data(), names[i]);
  // Numbers keep the digits of the CSV file and are set to the right: with "1" and "22" the field
  // is 2 wide, so 1 is stored as " 1". NEG is 4 wide because -3 with one decimal needs "-3.0", yet
  // the text stays "-3". Texts are padded on the right, and an empty cell of either kind is all
  // blanks, as the 8 of T show.
  const std::string expect[2][7] = {
      {" 1", "1.25", "  -3", "  .5", "a \"q\", b", "x", " "},
      {"22", "    ", " 4.0", "0.25", "        ", "y", " "},
  };
  // A column with no value in any row becomes a text field, hence the C for EMPTY.
  const char types[] = "NNNNCCC";
  for (uint32_t r = 1; r <= 2; ++r) {
    // Records count from 1, so the table's two records are 1 and 2, and 3 is refused below.
    ASSERT_EQ(dbf_read_record(t.table, r), kDbfOk);
    for (int i = 1; i <= 7; ++i) {
      char type;
      EXPECT_EQ(field_text(t.table, i, &type), expect[r - 1][i - 1]) << r << "/" << i;
      EXPECT_EQ(type, types[i - 1]);
    }
  }
  EXPECT_EQ(dbf_read_record(t.table, 3), kDbfNoRecord);
}

// Takes blanks off both ends, since numbers are padded on the left and texts on the right. For "
// -3" a is 2 and the last character is at 3, which gives "-3"; a text of blanks alone gives "".
std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

TEST(DbfReadBack, ProjectReaderSeesEverySampleCell) {
  const std::string samples = std::string(BREVILON_SOURCE_DIR) + "/samples/";
  for (const char* name : {"xor", "iris", "letters"}) {
    std::vector<CsvRow> rows;
    CsvError error;
    ASSERT_TRUE(csv_parse(file_contents(samples + name + ".csv"), ',', rows, error)) << name;
    OpenTable t(samples + name + ".dbf");
    ASSERT_EQ(t.status, kDbfOk) << name;
    ASSERT_EQ(t.table.nfields, rows[0].cells.size()) << name;
    // The first CSV row holds the column names and is no record.
    ASSERT_EQ(t.table.hdr.records, rows.size() - 1) << name;
    // A shuffled sample holds its CSV's rows in the order its seed draws.
    TableSidecar described;
    bool found = false;
    std::string why;
    ASSERT_TRUE(read_sidecar(samples + name + ".dbf", described, found, why)) << why;
    ASSERT_TRUE(found) << name;
    // Starts as the order of the file, 0, 1, 2 and so on, which stands for a table that was not
    // shuffled.
    std::vector<uint32_t> order(rows.size() - 1);
    for (uint32_t r = 0; r < order.size(); ++r) order[r] = r;
    if (described.shuffle_seed)
      order = shuffled_order(static_cast<uint32_t>(order.size()), *described.shuffle_seed);
    // Pins which sample is shuffled, so that the branch above is known to be exercised by iris and
    // skipped for the two others.
    EXPECT_EQ(described.shuffle_seed.has_value(), std::string(name) == "iris") << name;
    for (uint32_t r = 1; r < rows.size(); ++r) {
      ASSERT_EQ(dbf_read_record(t.table, r), kDbfOk);
      // order holds data rows counted from 0, and the 1 added steps over the heading: if order[0]
      // were 41, record 1 would be compared with rows[42].
      const CsvRow& row = rows[order[r - 1] + 1];
      for (int i = 1; i <= t.table.nfields; ++i) {
        char type;
        EXPECT_EQ(trimmed(field_text(t.table, i, &type)), row.cells[i - 1])
            << name << " record " << r << " field " << i;
      }
    }
  }
}

const char kPythonDbf[] = "/usr/bin/python3";

// The interpreter is looked for first, so that nothing is started when it is absent. Importing the
// module ends with a status other than 0 when the module is not installed.
bool python_dbf_present() {
  return std::filesystem::exists(kPythonDbf) && run_tool(kPythonDbf, {"-c", "import dbf"}).status == 0;
}

TEST(DbfReadBack, PythonDbfReadsTheSameValues) {
  REQUIRE_TOOL(python_dbf_present(),
               "python3-dbf is not installed (Debian package python3-dbf); "
               "the independent read-back is not checked");
  TempDir dir;
  const std::string table = import_mixed(dir);
  // The script prints the structure and then one line per record. A missing value is shown as -,
  // and repr puts quotes around texts, so an empty text ('') and a missing number stay apart.
  // Padding on the right is removed before printing.
  dir.write("dump.py",
            "import sys, dbf\n"
            "t = dbf.Table(sys.argv[1])\n"
            "t.open(dbf.READ_ONLY)\n"
            "print(' '.join(t.structure()))\n"
            "for r in t:\n"
            "    print('|'.join('-' if v is None else repr(v.rstrip() if isinstance(v, str) else v)\n"
            "                   for v in r))\n");
  const ToolRun r = run_tool(kPythonDbf, {dir.path() + "dump.py", table});
  ASSERT_EQ(r.status, 0) << r.err;
  // This reader gives values where the project's reader gives stored text: "  -3" in a field with
  // one decimal comes back as -3.0, and ".5" as 0.5. The empty number in d is missing, while the
  // empty texts are ''.
  EXPECT_EQ(r.out,
            "n N(2,0) d N(4,2) neg N(4,1) frac N(4,2) t C(8) t_2 C(1) empty C(1)\n"
            "1|1.25|-3.0|0.5|'a \"q\", b'|'x'|''\n"
            "22|-|4.0|0.25|''|'y'|''\n");
}

TEST(DbfReadBack, DbfdumpReadsTheSameValues) {
  const char* dbfdump = "/usr/bin/dbfdump";
  REQUIRE_TOOL(std::filesystem::exists(dbfdump),
               "dbfdump is not installed (Debian package shapelib); "
               "the independent read-back is not checked");
  TempDir dir;
  const std::string table = import_mixed(dir);
  const ToolRun h = run_tool(dbfdump, {"-h", "-m", table});
  ASSERT_EQ(h.status, 0) << h.err;
  // The listing is searched for these pieces and not compared whole. dbfdump counts fields and
  // records from 0, so its record 0 is record 1 of the project's reader, and it prints numbers
  // with the field's decimals: .5 appears as 0.50.
  for (const char* line : {"Field 0: Type=N/Integer, Title=`N', Width=2, Decimals=0\n",
                           "Field 1: Type=N/Double, Title=`D', Width=4, Decimals=2\n",
                           "Field 3: Type=N/Double, Title=`FRAC', Width=4, Decimals=2\n",
                           "Field 4: Type=C/String, Title=`T', Width=8, Decimals=0\n",
                           "Field 5: Type=C/String, Title=`T_2', Width=1, Decimals=0\n",
                           "Record: 0\nN:  1\nD: 1.25\nNEG: -3.0\nFRAC: 0.50\nT: a \"q\", b\nT_2: x\n"
                           "EMPTY: (NULL)\n",
                           "Record: 1\nN: 22\nD: (NULL)\nNEG:  4.0\nFRAC: 0.25\n"})
    EXPECT_NE(h.out.find(line), std::string::npos) << line << "\nin:\n" << h.out;
}

}  // namespace

namespace {

// Exponents, blanks, a logical field and decimal commas, as python3-dbf reads them.
TEST(DbfReadBack, PythonDbfReadsImportedRFiles) {
  REQUIRE_TOOL(python_dbf_present(),
               "python3-dbf is not installed (Debian package python3-dbf); "
               "the independent read-back is not checked");
  TempDir dir;
  dir.write("dump.py",
            "import sys, dbf\n"
            "t = dbf.Table(sys.argv[1])\n"
            "t.open(dbf.READ_ONLY)\n"
            "print(' '.join(t.structure()))\n"
            "for r in t:\n"
            "    print('|'.join('-' if v is None else repr(v.rstrip() if isinstance(v, str) else v)\n"
            "                   for v in r))\n");
  const std::string fixtures = std::string(BREVILON_SOURCE_DIR) + "/tests/fixtures/dbase/csv/";
  struct Case {
    const char* csv;
    const char* dump;
  };
  // The structure lines show how widths are derived: 5.5e-07 written out is 0.00000055, 10
  // characters with 8 decimals, hence N(10,8), and 25000000000 needs 11 digits. A dBASE field name
  // holds 10 characters, which leaves sepal_leng. In the logical field a blank reads as missing,
  // neither True nor False.
  const Case cases[] = {
      {"r_types.csv",
       "field1 N(1,0) p_value N(10,8) big N(11,0) am L label C(1)\n"
       "1|0.0001|25000000000|True|'a'\n"
       "2|0.0123|-300000|False|'b'\n"
       "3|-|125|-|'a'\n"
       "4|5.5e-07|0|True|'c'\n"},
      {"european.csv",
       "field1 N(1,0) sepal_leng N(3,1) sepal_widt N(3,1) species C(10)\n"
       "1|5.1|3.5|'setosa'\n"
       "2|4.9|3.0|'setosa'\n"
       "3|7.0|3.2|'versicolor'\n"
       "4|6.3|3.3|'virginica'\n"},
  };
  // Both files are imported to the same t.dbf, so the second import replaces the first table and
  // the dump must follow its own import.
  for (const Case& c : cases) {
    const std::string table = dir.path() + "t.dbf";
    const ToolRun imp = run_tool(built_tool("brevilon-dbf"), {"import", fixtures + c.csv, table});
    ASSERT_EQ(imp.status, 0) << imp.err;
    const ToolRun r = run_tool(kPythonDbf, {dir.path() + "dump.py", table});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.dump) << c.csv;
  }
}

}  // namespace
