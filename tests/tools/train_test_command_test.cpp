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

const std::string kSamples = std::string(BREVILON_SOURCE_DIR) + "/samples/";

ToolRun train(const std::vector<std::string>& args) { return run_tool(built_tool("brevilon-train"), args); }

struct Csv {
  std::vector<std::string> head;
  std::vector<std::vector<double>> rows;
  int column(const std::string& name) const {
    for (size_t i = 0; i < head.size(); ++i)
      if (head[i] == name) return static_cast<int>(i);
    ADD_FAILURE() << "no column " << name;
    return 0;
  }
};

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream s(line);
  std::string cell;
  while (std::getline(s, cell, ',')) cells.push_back(cell);
  return cells;
}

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
  EXPECT_EQ(r.status, 0) << r.err;
  return net;
}

TEST(TrainTest, IrisAccuracyAndConfusionAgreeWithTheCsvRows) {
  TempDir dir;
  const std::string net = trained(dir, "iris");
  const std::string before = file_contents(net);
  const ToolRun r = train({"test", net, kSamples + "iris.dbf", "--csv", dir.path() + "t.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(file_contents(net), before) << "test writes nothing to the net";
  const Csv csv = read_csv(dir.path() + "t.csv");
  ASSERT_EQ(csv.rows.size(), 150u);
  const std::vector<std::string> outs = {"out0", "out1", "out2"}, targets = {"target0", "target1", "target2"};
  long matrix[3][3] = {};
  long right = 0;
  double sq_sum = 0;
  for (const auto& row : csv.rows) {
    int actual = -1, predicted = 0;
    double sq = 0;
    for (int c = 0; c < 3; ++c) {
      const double out = row[csv.column(outs[c])], target = row[csv.column(targets[c])];
      if (target == 1.0) actual = c;
      if (out > row[csv.column(outs[predicted])]) predicted = c;
      sq += (target - out) * (target - out);
    }
    ASSERT_GE(actual, 0);
    EXPECT_NEAR(sq, row[csv.column("sq_error")], 1e-6);
    sq_sum += sq;
    ++matrix[actual][predicted];
    right += actual == predicted;
  }
  char line[160];
  std::snprintf(line, sizeof line, "accuracy %.4f (%ld of 150 records", right / 150.0, right);
  EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  std::snprintf(line, sizeof line, "mean squared error %.6f", sq_sum / 450.0);
  EXPECT_NE(r.out.find(line), std::string::npos) << line;
  const char* names[] = {"target0 SETOSA    ", "target1 VERSICOLOR", "target2 VIRGINICA "};
  for (int a = 0; a < 3; ++a) {
    std::snprintf(line, sizeof line, "\n%s %10ld %10ld %10ld\n", names[a], matrix[a][0], matrix[a][1],
                  matrix[a][2]);
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }
  EXPECT_GT(right, 120) << "the sample net learns iris";
  // The text rows are the CSV rows rounded.
  std::snprintf(line, sizeof line, "\n       1 %10.5f", csv.rows[0][1]);
  EXPECT_NE(r.out.find(line), std::string::npos);
}

TEST(TrainTest, XorOutputsLieOnTheRightSideOfOneHalf) {
  TempDir dir;
  const std::string net = trained(dir, "xor");
  const ToolRun r = train({"test", net, kSamples + "xor.dbf", "--csv", dir.path() + "t.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Csv csv = read_csv(dir.path() + "t.csv");
  EXPECT_EQ(csv.head, (std::vector<std::string>{"record", "in0", "in1", "out0", "target0", "sq_error"}));
  ASSERT_EQ(csv.rows.size(), 4u);
  long matrix[2][2] = {};
  for (const auto& row : csv.rows) {
    const bool one = row[csv.column("target0")] == 1.0;
    EXPECT_EQ(row[csv.column("out0")] > 0.5, one) << "record " << row[0];
    ++matrix[one ? 1 : 0][row[csv.column("out0")] >= 0.5 ? 1 : 0];
  }
  // One 0/1 target: the accuracy at 0.5 and its 2 x 2 matrix, as the rows give them.
  EXPECT_NE(r.out.find("accuracy 1.0000 (4 of 4 records: the output is 1 from 0.5 on, else 0)"),
            std::string::npos)
      << r.out;
  char line[160];
  for (int a = 0; a < 2; ++a) {
    std::snprintf(line, sizeof line, "target0 XOR %d %10ld %10ld\n", a, matrix[a][0], matrix[a][1]);
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  }
}

// A single 0/1 target that the net gets wrong is counted as the rows say.
TEST(TrainTest, BinaryAccuracyCountsEachSideOfOneHalf) {
  TempDir dir;
  const std::string untrained = kSamples + "xor.net";
  const ToolRun r = train({"test", untrained, kSamples + "xor.dbf", "--csv", dir.path() + "t.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Csv csv = read_csv(dir.path() + "t.csv");
  long matrix[2][2] = {}, right = 0;
  for (const auto& row : csv.rows) {
    const int a = row[csv.column("target0")] == 1.0 ? 1 : 0, p = row[csv.column("out0")] >= 0.5 ? 1 : 0;
    ++matrix[a][p];
    right += a == p;
  }
  char line[160];
  std::snprintf(line, sizeof line, "accuracy %.4f (%ld of 4 records", right / 4.0, right);
  EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  std::snprintf(line, sizeof line, "\ntarget0 XOR 0 %10ld %10ld\ntarget0 XOR 1 %10ld %10ld\n", matrix[0][0],
                matrix[0][1], matrix[1][0], matrix[1][1]);
  EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
}

TEST(TrainTest, KohonenWinnersAddUpToTheHitMap) {
  TempDir dir;
  const std::string net = trained(dir, "letters");
  const ToolRun r = train({"test", net, kSamples + "letters.dbf", "--csv", dir.path() + "t.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Csv csv = read_csv(dir.path() + "t.csv");
  ASSERT_EQ(csv.rows.size(), 10u);
  std::map<std::pair<int, int>, int> hits;
  for (const auto& row : csv.rows) ++hits[{static_cast<int>(row[1]), static_cast<int>(row[2])}];
  const size_t at = r.out.find("Hits (winners per PE, rows 0..5 down, columns 0..7 across)\n");
  ASSERT_NE(at, std::string::npos) << r.out;
  std::stringstream map(r.out.substr(at));
  std::string title;
  std::getline(map, title);
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 8; ++col) {
      int n = -1;
      map >> n;
      EXPECT_EQ(n, (hits[{row, col}])) << row << "," << col;
    }
}

TEST(TrainTest, RefusesWhatItCannotTest) {
  TempDir dir;
  dir.write("t.csv", "a,b\nx,y\n");
  ASSERT_EQ(
      run_tool(built_tool("brevilon-dbf"), {"import", dir.path() + "t.csv", dir.path() + "t.dbf"}).status, 0);
  const ToolRun r = train({"test", kSamples + "xor.net", dir.path() + "t.dbf"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("feeds no input row"), std::string::npos) << r.err;
  const ToolRun same = train(
      {"test", kSamples + "xor.net", kSamples + "xor.dbf", "--csv", kSamples + "xor.net"});
  EXPECT_EQ(same.status, 2);
  const ToolRun missing = train({"test", kSamples + "xor.net"});
  EXPECT_EQ(missing.status, 2);
}

}  // namespace

namespace {

// A table without the target fields, or with them blank, is predicted on:
// the outputs are those the net gives the same inputs in a table that has
// targets.
TEST(TrainTest, ATableWithoutTargetsGetsTheOutputs) {
  TempDir dir;
  dir.write("in.csv", "x1,x2\n0,1\n1,1\n");
  dir.write("blank.csv", "x1,x2,xor\n0,1,\n1,1,NA\n");
  dir.write("full.csv", "x1,x2,xor\n0,1,1\n1,1,0\n");
  for (const char* name : {"in", "blank", "full"})
    ASSERT_EQ(run_tool(built_tool("brevilon-dbf"),
                       {"import", dir.path() + name + ".csv", dir.path() + name + ".dbf"})
                  .status,
              0);
  const ToolRun full = train(
      {"test", kSamples + "xor.net", dir.path() + "full.dbf", "--csv", dir.path() + "f.csv"});
  ASSERT_EQ(full.status, 0) << full.err;
  const Csv answers = read_csv(dir.path() + "f.csv");
  ASSERT_EQ(answers.rows.size(), 2u);
  for (const char* name : {"in", "blank"}) {
    const ToolRun r = train(
        {"test", kSamples + "xor.net", dir.path() + name + ".dbf", "--csv", dir.path() + name + ".out.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    char rows[160];
    std::snprintf(rows, sizeof rows,
                  "       1    0.00000    1.00000 %10.5f\n       2    1.00000    1.00000 %10.5f\n",
                  answers.rows[0][answers.column("out0")], answers.rows[1][answers.column("out0")]);
    EXPECT_EQ(r.out,
              std::string("Rows: in0 = field 1 X1; in1 = field 2 X2; out = Layer2\n"
                          "(prediction: the table feeds none of the targets, so only the outputs are shown)\n"
                          "\n"
                          "  record        in0        in1       out0\n") +
                  rows + "\n2 records presented\n")
        << name;
    const Csv csv = read_csv(dir.path() + name + ".out.csv");
    EXPECT_EQ(csv.head, (std::vector<std::string>{"record", "in0", "in1", "out0"})) << name;
    ASSERT_EQ(csv.rows.size(), 2u);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(csv.rows[k][3], answers.rows[k][answers.column("out0")]) << name;
  }
}

}  // namespace
