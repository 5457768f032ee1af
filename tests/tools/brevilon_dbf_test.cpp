/*
 * Runs the built brevilon-dbf program as a separate process and compares its exit status, standard
 * output and standard error with exact texts. Input goes into a temporary folder made for the test
 * or comes from fixtures in the source tree; import turns it into a table, and show then reads
 * that table back, so both commands are checked against each other. Failing commands must exit
 * with status 2, and listings of the folder prove that they left no table or stray file behind. An
 * import that later steps depend on is checked with ASSERT, which ends the test at once.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/run_tool.h"
#include "support/temp_dir.h"

using testing_support::built_tool;
using testing_support::file_contents;
using testing_support::run_tool;
using testing_support::TempDir;
using testing_support::ToolRun;

namespace {

const std::string kXor = "x1,x2,xor\n0,0,0\n0,1,1\n1,0,1\n1,1,0\n";

ToolRun dbf_tool(const std::vector<std::string>& args) { return run_tool(built_tool("brevilon-dbf"), args); }

// Sorted, because directory_iterator gives entries in no fixed order. Callers compare the whole
// list, so an unexpected temporary or description file fails the test as well; subfolders are
// listed but not entered.
std::vector<std::string> dir_entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(BrevilonDbf, ImportThenShowListsFieldNumbersAndRecords) {
  TempDir dir;
  dir.write("xor.csv", kXor);
  // The date is pinned with --date because show prints it; otherwise the expected text would
  // change from day to day.
  const ToolRun imp = dbf_tool(
      {"import", dir.path() + "xor.csv", dir.path() + "xor.dbf", "--date", "20261220"});
  ASSERT_EQ(imp.status, 0) << imp.err;
  EXPECT_EQ(imp.out, dir.path() +
                         "xor.csv: 4 records, 3 fields (3 numeric, 0 logical, 0 text), 0 blank cells -> " +
                         dir.path() + "xor.dbf\n");
  EXPECT_EQ(imp.err, "");
  const ToolRun show = dbf_tool({"show", dir.path() + "xor.dbf"});
  ASSERT_EQ(show.status, 0) << show.err;
  // Whole-output comparison fixes the column layout too. The names come back in upper case (x1 as
  // X1), and single digits give fields of width 1 with no decimals.
  EXPECT_EQ(show.out, dir.path() +
                          "xor.dbf: dBASE III table, updated 2026-12-20, 4 records, 3 fields\n"
                          "\n"
                          "Field  Name        Type  Width  Dec\n"
                          "    1  X1          N         1    0\n"
                          "    2  X2          N         1    0\n"
                          "    3  XOR         N         1    0\n"
                          "\n"
                          "Record  1:X1  2:X2  3:XOR\n"
                          "     1  0     0     0\n"
                          "     2  0     1     1\n"
                          "     3  1     0     1\n"
                          "     4  1     1     0\n");
}

// A semicolon delimiter brings decimal commas with it.
TEST(BrevilonDbf, DelimiterOptionAndTodaysDate) {
  TempDir dir;
  dir.write("t.csv", "a;b\n1,5;x\n");
  const ToolRun imp = dbf_tool({"import", "--delimiter", ";", dir.path() + "t.csv", dir.path() + "t.dbf"});
  ASSERT_EQ(imp.status, 0) << imp.err;
  const std::string b = file_contents(dir.path() + "t.dbf");
  // Must stop the test here, as the lines below index bytes 1 to 3.
  ASSERT_GE(b.size(), 4u);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The header stores the year as years since 1900, which is also how tm_year counts, so 2026 is
  // 126 in both. The month needs the 1 added because tm_mon starts at 0.
  EXPECT_EQ(static_cast<uint8_t>(b[1]), local.tm_year);
  EXPECT_EQ(static_cast<uint8_t>(b[2]), local.tm_mon + 1);
  EXPECT_EQ(static_cast<uint8_t>(b[3]), local.tm_mday);
  const ToolRun show = dbf_tool({"show", dir.path() + "t.dbf"});
  // The cell 1,5 was read as 1.5, hence width 3 with 1 decimal. Had the comma been kept, the
  // column would not be numeric.
  EXPECT_NE(show.out.find("    1  A           N         3    1\n"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("     1  1.5  x\n"), std::string::npos) << show.out;
}

// One rejected CSV and its complaint. A message about a line starts with the line number directly
// after the colon, while one about the whole file starts with a space, as in the empty case.
struct BadImport {
  const char* what;
  std::string csv;
  std::string message;  // after "brevilon-dbf: CSV:"
};

TEST(BrevilonDbf, BadInputGetsOneLineExitTwoAndNoTable) {
  // Longer than the 254 characters a text field can hold.
  std::string wide(300, 'w');
  std::string many;
  // The first pass adds "c" and the other 128 add ",c", which makes 129 names, one more than a
  // table can hold.
  for (int i = 0; i < 129; ++i) many += i ? ",c" : "c";
  const BadImport cases[] = {
      {"too many cells", kXor + "1,1,0,1\n", "6: too many cells: 4 where the header has 3"},
      {"too few cells", "a,b\n1\n", "2: too few cells: 1 where the header has 2"},
      {"unterminated quote", "a,b\n\"1,2\n3,4\n", "2: unterminated quoted field"},
      {"more than 128 columns", many + "\n", "1: the header has 129 columns; a table holds at most 128"},
      {"value too wide", "a\nx\n" + wide + "\n",
       "3: value in column 1 (A) is too wide: a text field holds at most 254 characters"},
      {"not text",
       std::string("a,b\n1,2\n\x7F"
                   "ELF\x02\x01\x01\0\0",
                   15),
       "3: not a text file (byte 0x02)"},
      {"empty", "", " no header row: the file is empty"},
  };
  // A new folder for each case, so nothing left by one can affect the listing of the next.
  for (const BadImport& c : cases) {
    TempDir dir;
    dir.write("in.csv", c.csv);
    const ToolRun r = dbf_tool({"import", dir.path() + "in.csv", dir.path() + "out.dbf"});
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_EQ(r.err, "brevilon-dbf: " + dir.path() + "in.csv:" + c.message + "\n") << c.what;
    EXPECT_EQ(dir_entries(dir.path()), std::vector<std::string>{"in.csv"}) << c.what;
  }
}

TEST(BrevilonDbf, FailedImportLeavesAnExistingTableUntouched) {
  TempDir dir;
  // Three cells under a header of two make the import fail after the file has been opened and its
  // header read.
  dir.write("in.csv", "a,b\n1,2,3\n");
  dir.write("out.dbf", "the old table");
  const ToolRun r = dbf_tool({"import", dir.path() + "in.csv", dir.path() + "out.dbf"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(file_contents(dir.path() + "out.dbf"), "the old table");
  EXPECT_EQ(dir_entries(dir.path()), (std::vector<std::string>{"in.csv", "out.dbf"}));
}

TEST(BrevilonDbf, UnwritableTargetIsReportedAndLeavesNothing) {
  TempDir dir;
  dir.write("in.csv", kXor);
  // A folder in the table's place cannot be replaced by a file, whatever rights the user running
  // the test has, so the import itself is sound and only the final replacement fails.
  dir.make_dir("out.dbf");
  const ToolRun r = dbf_tool({"import", dir.path() + "in.csv", dir.path() + "out.dbf"});
  EXPECT_EQ(r.status, 2);
  // rfind with position 0 tests for a prefix; the system's own reason follows it and is not
  // compared, only shown on failure.
  EXPECT_EQ(r.err.rfind("brevilon-dbf: cannot replace " + dir.path() + "out.dbf: ", 0), 0u) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
  // The folder is still there, and no half-made file remains next to it.
  EXPECT_EQ(dir_entries(dir.path()), (std::vector<std::string>{"in.csv", "out.dbf"}));
}

TEST(BrevilonDbf, BadCommandLinesExitTwo) {
  TempDir dir;
  dir.write("in.csv", kXor);
  const std::string in = dir.path() + "in.csv";
  const std::string out = dir.path() + "out.dbf";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // The date 20261332 has the right length but month 13 and day 32, so it is the calendar check
  // that refuses it. The cases also tell apart an option without its value, an unknown option,
  // missing operands and surplus ones, each with its own wording.
  const Case cases[] = {
      {{"import", in, out, "--delimiter", "ab"},
       "brevilon-dbf: --delimiter takes one character (or \"tab\"), not \"ab\"\n"},
      {{"import", in, out, "--delimiter", "\""},
       "brevilon-dbf: --delimiter takes one character (or \"tab\"), not \"\"\"\n"},
      {{"import", in, out, "--date", "20261332"},
       "brevilon-dbf: --date takes a date YYYYMMDD between 1900 and 2155, not \"20261332\"\n"},
      {{"import", in, out, "--date"},
       "brevilon-dbf: import: --date needs a value (--date YYYYMMDD); try 'brevilon-dbf import --help'\n"},
      {{"import", in, out, "--force"},
       "brevilon-dbf: import: unknown option --force; try 'brevilon-dbf import --help'\n"},
      {{"import", dir.path() + "missing.csv", out},
       "brevilon-dbf: " + dir.path() + "missing.csv: cannot open: No such file or directory\n"},
      {{"show", dir.path() + "missing.dbf"},
       "brevilon-dbf: " + dir.path() + "missing.dbf: cannot open: No such file or directory\n"},
      {{"show", in}, "brevilon-dbf: " + in + ": not a dBASE III table\n"},
      // What is missing or too many is named, with where the usage is.
      {{"import", in},
       "brevilon-dbf: import: TABLE is missing (import CSV TABLE); try 'brevilon-dbf import --help'\n"},
      {{"import"},
       "brevilon-dbf: import: CSV and TABLE are missing (import CSV TABLE); try 'brevilon-dbf import --help'\n"},
      {{"show"}, "brevilon-dbf: show: TABLE is missing (show TABLE); try 'brevilon-dbf show --help'\n"},
      {{"show", in, out},
       "brevilon-dbf: show: \"" + out +
           "\" is one operand too many (show TABLE); try 'brevilon-dbf show --help'\n"},
      {{"export", in}, "brevilon-dbf: unknown command \"export\"; try 'brevilon-dbf --help'\n"},
      {{"import", "-", "-"},
       "brevilon-dbf: import: TABLE cannot be standard output (-); name a file (./- for a file named -); try 'brevilon-dbf import --help'\n"},
  };
  for (const Case& c : cases) {
    const ToolRun r = dbf_tool(c.args);
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.err, c.err);
  }
  // Without a command, the whole usage.
  const ToolRun r = dbf_tool({});
  // Status 2 here as well: calling the program with no command counts as a usage error, not as a
  // request for help.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("usage: brevilon-dbf import CSV TABLE", 0), 0u) << r.err;
  // One listing after the loop covers every case above, since they share the folder and none may
  // create out.dbf.
  EXPECT_EQ(dir_entries(dir.path()), std::vector<std::string>{"in.csv"});
}

TEST(BrevilonDbf, ShowWorksOnAReadOnlyTable) {
  TempDir dir;
  dir.write("xor.csv", kXor);
  ASSERT_EQ(dbf_tool({"import", dir.path() + "xor.csv", dir.path() + "xor.dbf"}).status, 0);
  // Taken away only after the import, which needs to create the file; show must then manage with
  // read access alone.
  chmod((dir.path() + "xor.dbf").c_str(), 0444);
  const ToolRun show = dbf_tool({"show", dir.path() + "xor.dbf"});
  EXPECT_EQ(show.status, 0) << show.err;
  // The last record is looked for, to prove that show got through the data and not just the
  // header.
  EXPECT_NE(show.out.find("     4  1     1     0\n"), std::string::npos);
}

}  // namespace

namespace {

// What the command line says besides writing the table: the notes on
// standard error, the scaled ranges and the summary on standard output.
TEST(BrevilonDbf, ImportSaysWhatItDid) {
  TempDir dir;
  const std::string csv = std::string(BREVILON_SOURCE_DIR) + "/tests/fixtures/dbase/csv/european.csv";
  const std::string table = dir.path() + "e.dbf";
  // "-1,1" starts with a dash yet has to be taken as the value of --scale-to.
  const ToolRun imp = dbf_tool({"import", csv, table, "--scale", "Sepal.Length", "--scale-to", "-1,1",
                                "--one-hot", "Species", "--na", "NA,-"});
  ASSERT_EQ(imp.status, 0) << imp.err;
  EXPECT_EQ(imp.err, "brevilon-dbf: " + csv +
                         ": semicolons delimit the cells: commas in numbers are read as decimal points\n"
                         "brevilon-dbf: " +
                         csv + ": column 4 (Species) is text from line 2: \"setosa\"\n");
  // Scaling maps 4.9 to -1 and 7 to 1, so a length x becomes 2 * (x - 4.9) / 2.1 - 1. The four
  // columns grow to seven fields because --one-hot adds a number field for each of the three
  // species and keeps the text field.
  EXPECT_EQ(imp.out, "scaled column 2 (Sepal.Length): minimum 4.9, maximum 7 -> -1 to 1\n" + csv +
                         ": 4 records, 7 fields (6 numeric, 0 logical, 1 text), 0 blank cells -> " + table +
                         "\n");
  const ToolRun stats = dbf_tool({"show", table, "--stats"});
  ASSERT_EQ(stats.status, 0) << stats.err;
  // Field 4 is the text field, so the numbering jumps from 3 to 5. The mean -0.119048 is the
  // scaled form of 5.825, and the one-hot means 0.5, 0.25 and 0.25 add up to 1, as each record has
  // one species. Names are cut to ten characters, with the dot turned into an underscore.
  EXPECT_EQ(stats.out, table +
                           ": 4 records, 6 number fields\n"
                           "\n"
                           "Field  Name             Minimum       Maximum          Mean   Blank\n"
                           "    1  FIELD1                 1             4           2.5       0\n"
                           "    2  SEPAL_LENG            -1             1     -0.119048       0\n"
                           "    3  SEPAL_WIDT             3           3.5          3.25       0\n"
                           "    5  SETOSA                 0             1           0.5       0\n"
                           "    6  VERSICOLOR             0             1          0.25       0\n"
                           "    7  VIRGINICA              0             1          0.25       0\n");
  const std::string air = std::string(BREVILON_SOURCE_DIR) + "/tests/fixtures/dbase/csv/airquality.csv";
  // Imports over the table made above, so this also shows that a successful import replaces an
  // existing one.
  ASSERT_EQ(dbf_tool({"import", air, table}).status, 0);
  const ToolRun blanks = dbf_tool({"show", table, "--stats"});
  // The two blanks are counted in their own column and not taken as zero, or the minimum would be
  // 0 instead of 118.
  EXPECT_NE(blanks.out.find("    3  SOLAR_R              118           313         192.5       2\n"),
            std::string::npos)
      << blanks.out;
  // One element has to spell out its type, because the compiler cannot deduce the list's type from
  // bare braces alone. The range "1,0" is refused for running downwards.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"import", csv, table, "--scale-to", "1,0"},
        {"import", csv, table, "--scale-to", "x"},
        {"show", table, "--statistics"}}) {
    const ToolRun r = dbf_tool(bad);
    // The last argument is the faulty one in each command, so it serves as the label on failure.
    EXPECT_EQ(r.status, 2) << bad.back();
  }
}

}  // namespace
