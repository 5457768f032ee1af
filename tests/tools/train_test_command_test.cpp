// brevilon-train test: what a trained net answers, checked against an
// independent reading of the --csv rows it writes.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "support/run_tool.h"
#include "support/temp_dir.h"

using testing_support::built_tool;
using testing_support::file_contents;
using testing_support::run_tool;
using testing_support::TempDir;
using testing_support::ToolRun;

namespace {

// Runs the test command of brevilon-train and works out its printed summary a second time from the
// CSV rows it writes. A net is first trained by batch into the test's own TempDir, then test is
// run on it, and read_csv turns the rows into numbers that are looked up by column name. Accuracy,
// error, confusion table and hit map are recomputed from those numbers and searched for as text in
// the output. The remaining tests cover refused input and a table that has no targets.
const std::string kSamples = std::string(BREVILON_SOURCE_DIR) + "/samples/";

ToolRun train(const std::vector<std::string>& args) { return run_tool(built_tool("brevilon-train"), args); }

// Cell i of a row belongs to name i of head.
struct Csv {
  std::vector<std::string> head;
  std::vector<std::vector<double>> rows;
  // An unknown name is reported as a test failure and gives column 0, so the caller still has an
  // index to go on with.
  int column(const std::string& name) const {
    for (size_t i = 0; i < head.size(); ++i)
      if (head[i] == name) return static_cast<int>(i);
    ADD_FAILURE() << "no column " << name;
    return 0;
  }
};

// Knows no quoting, and a comma at the end of a line adds no cell: "1,2," gives two. read_csv
// notices such a short row by its width.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream s(line);
  std::string cell;
  while (std::getline(s, cell, ',')) cells.push_back(cell);
  return cells;
}

// The first line gives the names. Every later cell must start with a number, or stod throws; a row
// of the wrong width is reported and still kept.
Csv read_csv(const std::string& path) {
  Csv csv;
  std::stringstream s(file_contents(path));
  std::string line;
  std::getline(s, line);
  csv.head = split(line);
  while (std::getline(s, line)) {
    std::vector<double> row;
    for (const std::string& c : split(line)) row.push_back(std::stod(c));
    EXPECT_EQ(row.size(), csv.head.size()) << line;
    csv.rows.push_back(row);
  }
  return csv;
}

// The net trained by a batch of its own sample table.
std::string trained(const TempDir& dir, const std::string& name) {
  const std::string net = dir.path() + name + ".net";
  const ToolRun r = train({"batch", kSamples + name + ".net", kSamples + name + ".dbf", net});
  // EXPECT rather than ASSERT, since ASSERT needs a function returning void. The path is returned
  // even after a failed batch, and it is good only as long as the caller's TempDir lives.
  EXPECT_EQ(r.status, 0) << r.err;
  return net;
}

TEST(TrainTest, IrisAccuracyAndConfusionAgreeWithTheCsvRows) {
  TempDir dir;
  const std::string net = trained(dir, "iris");
  // Taken before test runs, to show afterwards that the net's bytes are untouched.
  const std::string before = file_contents(net);
  const ToolRun r = train({"test", net, kSamples + "iris.dbf", "--csv", dir.path() + "t.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(file_contents(net), before) << "test writes nothing to the net";
  const Csv csv = read_csv(dir.path() + "t.csv");
  ASSERT_EQ(csv.rows.size(), 150u);
  const std::vector<std::string> outs = {"out0", "out1", "out2"}, targets = {"target0", "target1", "target2"};
  // Rows are the actual class, columns the predicted one.
  long matrix[3][3] = {};
  long right = 0;
  double sq_sum = 0;
  for (const auto& row : csv.rows) {
    // -1 stands for a record without any target at 1 and is caught after the loop.
    int actual = -1, predicted = 0;
    double sq = 0;
    for (int c = 0; c < 3; ++c) {
      const double out = row[csv.column(outs[c])], target = row[csv.column(targets[c])];
      if (target == 1.0) actual = c;
      // Only a larger output takes over, so a tie stays with the lower class: 0.2, 0.7, 0.7
      // predicts class 1.
      if (out > row[csv.column(outs[predicted])]) predicted = c;
      sq += (target - out) * (target - out);
    }
    ASSERT_GE(actual, 0);
    // The sum is built from decimals read back from text, hence the small tolerance.
    EXPECT_NEAR(sq, row[csv.column("sq_error")], 1e-6);
    sq_sum += sq;
    ++matrix[actual][predicted];
    right += actual == predicted;
  }
  char line[160];
  // With 144 right, this looks for "accuracy 0.9600 (144 of 150 records"; whatever follows on the
  // line is left open.
  std::snprintf(line, sizeof line, "accuracy %.4f (%ld of 150 records", right / 150.0, right);
  EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  // The mean is over outputs, not records: 150 records x 3 outputs = 450.
  std::snprintf(line, sizeof line, "mean squared error %.6f", sq_sum / 450.0);
  EXPECT_NE(r.out.find(line), std::string::npos) << line;
  // The labels are padded to 18 characters, the width of the longest, so that the counts line up.
  const char* names[] = {"target0 SETOSA    ", "target1 VERSICOLOR", "target2 VIRGINICA "};
  for (int a = 0; a < 3; ++a) {
    // The newlines at both ends pin the whole line, so an extra column would not pass.
    std::snprintf(line, sizeof line, "\n%s %10ld %10ld %10ld\n", names[a], matrix[a][0], matrix[a][1],
                  matrix[a][2]);
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }
  // Agreement alone would also hold for a net that learned nothing, so more than 120 of 150 must
  // be right.
  EXPECT_GT(right, 120) << "the sample net learns iris";
  // The text rows are the CSV rows rounded.
  std::snprintf(line, sizeof line, "\n       1 %10.5f", csv.rows[0][1]);
  EXPECT_NE(r.out.find(line), std::string::npos);
}

TEST(TrainTest, XorOutputsLieOnTheRightSideOfOneHalfAndAreCounted) {
  TempDir dir;
  const std::string net = trained(dir, "xor");
  const ToolRun r = train({"test", net, kSamples + "xor.dbf", "--csv", dir.path() + "t.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Csv csv = read_csv(dir.path() + "t.csv");
  // Pins the names and their order, as other programs may read the columns by position.
  EXPECT_EQ(csv.head, (std::vector<std::string>{"record", "in0", "in1", "out0", "target0", "sq_error"}));
  ASSERT_EQ(csv.rows.size(), 4u);
  for (const auto& row : csv.rows) {
    const bool one = row[csv.column("target0")] == 1.0;
    EXPECT_EQ(row[csv.column("out0")] > 0.5, one) << "record " << row[0];
  }
  // One 0/1 target: each output is judged on its side of 0.5.
  long right = 0;
  // An output counts as right when it and its target fall on the same side: 0.93 for target 1, or
  // 0.08 for target 0.
  for (const auto& row : csv.rows)
    right += (row[csv.column("out0")] > 0.5) == (row[csv.column("target0")] == 1.0);
  char line[96];
  std::snprintf(line, sizeof line, "accuracy %.4f (%ld of 4 outputs", right / 4.0, right);
  EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
  // Two records of each target and none on the wrong side.
  EXPECT_NE(r.out.find("\ntarget 0          2          0\ntarget 1          0          2\n"),
            std::string::npos)
      << r.out;
}

TEST(TrainTest, KohonenWinnersAddUpToTheHitMap) {
  TempDir dir;
  const std::string net = trained(dir, "letters");
  const ToolRun r = train({"test", net, kSamples + "letters.dbf", "--csv", dir.path() + "t.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Csv csv = read_csv(dir.path() + "t.csv");
  ASSERT_EQ(csv.rows.size(), 10u);
  std::map<std::pair<int, int>, int> hits;
  // Columns 1 and 2 hold the row and column of the winning PE, read as doubles and turned back
  // into whole numbers for the key.
  for (const auto& row : csv.rows) ++hits[{static_cast<int>(row[1]), static_cast<int>(row[2])}];
  const size_t at = r.out.find("Hits (winners per PE, rows 0..5 down, columns 0..7 across)\n");
  ASSERT_NE(at, std::string::npos) << r.out;
  std::stringstream map(r.out.substr(at));
  std::string title;
  // Skips the title, whose own digits are not counts.
  std::getline(map, title);
  // 6 x 8 = 48 counts in reading order; the extraction skips blanks and line ends alike.
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 8; ++col) {
      int n = -1;
      map >> n;
      // Looking up a PE that won no record creates a 0, which is what the map must show there.
      EXPECT_EQ(n, (hits[{row, col}])) << row << "," << col;
    }
}

TEST(TrainTest, RefusesWhatItCannotTest) {
  TempDir dir;
  // Both columns hold letters, so the imported table has no number to feed an input.
  dir.write("t.csv", "a,b\nx,y\n");
  ASSERT_EQ(
      run_tool(built_tool("brevilon-dbf"), {"import", dir.path() + "t.csv", dir.path() + "t.dbf"}).status, 0);
  const ToolRun r = train({"test", kSamples + "xor.net", dir.path() + "t.dbf"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("feeds no input row"), std::string::npos) << r.err;
  // The CSV path is the net under test, and writing there would replace the net itself.
  const ToolRun same = train(
      {"test", kSamples + "xor.net", kSamples + "xor.dbf", "--csv", kSamples + "xor.net"});
  EXPECT_EQ(same.status, 2);
  const ToolRun missing = train({"test", kSamples + "xor.net"});
  EXPECT_EQ(missing.status, 2);
}

}  // namespace

namespace {

// The output is compared as a whole, so a stray accuracy or error line would fail as well.
TEST(TrainTest, ATableWithoutTargetsShowsTheInputsAndSaysWhy) {
  TempDir dir;
  // Two columns feed just the two inputs of the xor net and leave nothing for its target.
  dir.write("in.csv", "x1,x2\n0,1\n1,1\n");
  ASSERT_EQ(
      run_tool(built_tool("brevilon-dbf"), {"import", dir.path() + "in.csv", dir.path() + "in.dbf"}).status,
      0);
  const ToolRun r = train({"test", kSamples + "xor.net", dir.path() + "in.dbf"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Rows: in0 = field 1 X1; in1 = field 2 X2; out = Layer2\n"
            "(no PE of Layer2 is in use: a target row the table does not feed masks its output PE)\n"
            "\n"
            "  record        in0        in1\n"
            "       1    0.00000    1.00000\n"
            "       2    1.00000    1.00000\n"
            "\n"
            "2 records presented\n");
}

}  // namespace
