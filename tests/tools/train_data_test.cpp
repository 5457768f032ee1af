// brevilon-train on a user's own data: new refuses nets that cannot work,
// a Kohonen map learns by default, blank fields are warned of, outputs come
// in the data's units, and a Kohonen test gives the quantisation and
// topographic errors that an independent computation on the map gives.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "support/run_tool.h"
#include "support/temp_dir.h"
#include "tools/brevilon-train/train_files.h"

using testing_support::built_tool;
using testing_support::file_contents;
using testing_support::run_tool;
using testing_support::TempDir;
using testing_support::ToolRun;

namespace {

// Drives the built brevilon-dbf and brevilon-train as a user would: typically a test imports a CSV
// into a table, makes a net with new, runs batch or test on it, and checks exit status, messages
// and files. The steps hand data on only through files in the test's own TempDir, so their order
// matters and no test depends on another. The last test also loads the trained net in-process and
// works out the expected figures itself.
const std::string kCsv = std::string(BREVILON_SOURCE_DIR) + "/tests/fixtures/dbase/csv/";

ToolRun train(const std::vector<std::string>& args) { return run_tool(built_tool("brevilon-train"), args); }
ToolRun dbf(const std::vector<std::string>& args) { return run_tool(built_tool("brevilon-dbf"), args); }

// R's iris imported with its species spread: fields 1 (the row names),
// 2-5 the measurements, 6 SPECIES (text), 7-9 SETOSA, VERSICOLOR, VIRGINICA.
std::string iris_table(const TempDir& dir) {
  const std::string table = dir.path() + "iris.dbf";
  // The field numbers used by the tests rest on these options: without --one-hot there would be no
  // fields 7-9 to serve as targets.
  const ToolRun r = dbf({"import", kCsv + "iris.csv", table, "--one-hot", "Species", "--scale", "2-5"});
  // EXPECT rather than ASSERT, because a googletest ASSERT returns without a value and so does not
  // compile in a function that returns a string; the caller gets the path even after a failed
  // import.
  EXPECT_EQ(r.status, 0) << r.err;
  return table;
}

TEST(TrainData, NewRefusesFieldsThatCannotFeedAndNamesThem) {
  TempDir dir;
  const std::string t = iris_table(dir);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The first two cases clash on the same field: 2-5 and 5-7 share field 5, and with a table
  // PETAL_WIDT is looked up as field 5, so the message can add the name. 7-10 fails at its last
  // number, since the table ends at field 9.
  const Case cases[] = {
      {{"bep", "--inputs", "2-5", "--targets", "5-7"},
       "field 5 is both an input and a target: the net would be taught its own input"},
      {{"bep", "--inputs", "2-5", "--targets", "PETAL_WIDT,SETOSA", "--table", t},
       "field 5 (PETAL_WIDT) is both an input and a target: the net would be taught its own input"},
      {{"bep", "--inputs", "2-6", "--targets", "7-9", "--table", t},
       "--inputs: field 6 (SPECIES) of " + t +
           " is of type C; only number (N) and logical (L) fields feed a net"},
      {{"bep", "--inputs", "2-5", "--targets", "7-10", "--table", t},
       "--targets: " + t + " has no field 10 (it has 9 fields)"},
      {{"bep", "--inputs", "SEPAL_LENG,PETALS", "--targets", "7-9", "--table", t},
       "--inputs: " + t + " has no field \"PETALS\""},
      {{"bep", "--inputs", "SEPAL_LENG", "--targets", "7"},
       "--inputs: \"SEPAL_LENG\" names a field by its name; give --table TABLE to look it up"},
      {{"bep", "--targets", "7-9"},
       "--targets without --inputs leaves the In IDs at fields 1-22, which take in the targets; give --inputs, or "
       "--table TABLE for every other number field"},
      {{"bep", "--inputs", "2-5"},
       "--inputs without --targets leaves the Out IDs at fields 1-22, which take in the inputs; give --targets"},
      {{"kohonen", "--inputs", "SPECIES", "--table", t},
       "--inputs: field 6 (SPECIES) of " + t +
           " is of type C; only number (N) and logical (L) fields feed a net"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"new", c.args[0], dir.path() + "n.net"};
    // The kind of net in args[0] comes before the file name, so the options are appended from the
    // second element on: {bep, --inputs, 2-5} runs as new bep n.net --inputs 2-5.
    args.insert(args.end(), c.args.begin() + 1, c.args.end());
    const ToolRun r = train(args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.err, "brevilon-train: " + c.message + "\n");
    // The cases share one file name, so a net left behind by one case would make the later ones
    // fail here too.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "n.net")) << c.message;
  }
}

TEST(TrainData, NamesMakeTheNetNumbersMake) {
  TempDir dir;
  const std::string t = iris_table(dir);
  // The second way also shows that names match in either case and that a range may run from name
  // to name: sepal_leng-petal_widt stands for fields 2-5.
  const std::vector<std::vector<std::string>> ways = {
      {"--inputs", "2-5", "--targets", "7-9"},
      {"--inputs", "sepal_leng-petal_widt", "--targets", "SETOSA,VERSICOLOR,VIRGINICA", "--table", t},
  };
  std::vector<std::string> nets;
  for (const auto& way : ways) {
    // The fixed seed leaves the way the fields are given as the only difference between the two
    // runs.
    std::vector<std::string> args = {"new", "bep", dir.path() + "n.net", "--seed", "3", "--layers", "2"};
    args.insert(args.end(), way.begin(), way.end());
    const ToolRun r = train(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // Both runs write n.net, so its bytes are kept in memory before the next run overwrites them.
    nets.push_back(file_contents(dir.path() + "n.net"));
  }
  EXPECT_TRUE(nets[0] == nets[1]);
  // Without --inputs, --table gives every other number field: 1-5 here.
  ASSERT_EQ(
      train({"new", "bep", dir.path() + "o.net", "--table", t, "--targets", "7-9", "--layers", "2"}).status,
      0);
  const ToolRun shown = train({"show", dir.path() + "o.net"});
  // Row r names field r + 1. Rows 0 and 4 hold the first and last number fields left over; row 5
  // would be field 6, the text field, and has to show yes where the others show no.
  for (const char* row : {"  0  \"1\"    no", "  4  \"5\"    no", "  5  \"6\"    yes"})
    EXPECT_NE(shown.out.find(row), std::string::npos) << row << "\n" << shown.out;
}

TEST(TrainData, ANewKohonenMapLearnsWithoutBeingToldHow) {
  TempDir dir;
  const std::string t = iris_table(dir);
  // No learning option is given here, so the rates and the Auto PE Norm setting that show prints
  // below are the defaults of new.
  const ToolRun made = train({"new", "kohonen", dir.path() + "k.net", "--seed", "1", "--rows", "4", "--cols",
                              "4", "--inputs", "2-5", "--randomize"});
  ASSERT_EQ(made.status, 0) << made.err;
  const ToolRun shown = train({"show", dir.path() + "k.net"});
  for (const char* line :
       {" Self                  0.50000", " Square 1              0.20000", " Square 2              0.05000"})
    EXPECT_NE(shown.out.find(line), std::string::npos) << line << "\n" << shown.out;
  EXPECT_NE(shown.out.find(" Auto PE Norm         Yes\n"), std::string::npos) << shown.out;
  const ToolRun batch = train({"batch", dir.path() + "k.net", t, dir.path() + "out.net", "--passes", "3"});
  EXPECT_EQ(batch.status, 0) << batch.err;
  // This asks only that the batch changed something in the net, not that the map became better.
  EXPECT_FALSE(file_contents(dir.path() + "out.net") == file_contents(dir.path() + "k.net"));
  ASSERT_EQ(train({"new", "kohonen", dir.path() + "off.net", "--auto-pe-norm", "0"}).status, 0);
  EXPECT_NE(train({"show", dir.path() + "off.net"}).out.find(" Auto PE Norm         No\n"),
            std::string::npos);
}

TEST(TrainData, BlankFieldsAreWarnedOfOncePerField) {
  TempDir dir;
  // airquality: Ozone is blank in record 5, Solar.R in records 5 and 6.
  const std::string t = dir.path() + "air.dbf";
  // Without --drop-blank the records with blanks stay in the table, which is why the warnings
  // count out of 6.
  ASSERT_EQ(dbf({"import", kCsv + "airquality.csv", t, "--scale", "2-5"}).status, 0);
  ASSERT_EQ(train({"new", "bep", dir.path() + "a.net", "--inputs", "3-5", "--targets", "2", "--layers", "2"})
                .status,
            0);
  // The count is of records, not of readings: two passes meet the blank Solar.R four times, yet
  // the warning must say 2 of 6 and appear once.
  const std::string ozone = "brevilon-train: warning: " + t +
                            ": field 2 (OZONE) is blank in 1 of 6 records, read as 0 by target row 0\n";
  const std::string solar = "brevilon-train: warning: " + t +
                            ": field 3 (SOLAR_R) is blank in 2 of 6 records, read as 0 by input row 0\n";
  const ToolRun batch = train({"batch", dir.path() + "a.net", t, dir.path() + "b.net", "--passes", "2"});
  ASSERT_EQ(batch.status, 0) << batch.err;
  // Comparing the whole of stderr also catches a repeated warning, a warning for another field, or
  // a changed order.
  EXPECT_EQ(batch.err, ozone + solar);
  const ToolRun test = train({"test", dir.path() + "b.net", t});
  ASSERT_EQ(test.status, 0) << test.err;
  EXPECT_EQ(test.err, ozone + solar);
}

// A target scaled by import is given back in its units: the description's
// range applied to the output the net gives.
TEST(TrainData, ScaledOutputsAreAlsoGivenInTheDataUnits) {
  TempDir dir;
  const std::string t = dir.path() + "air.dbf";
  ASSERT_EQ(dbf({"import", kCsv + "airquality.csv", t, "--scale", "2-5", "--drop-blank"}).status, 0);
  // The net is not trained: the conversion to the data's units must hold for whatever output the
  // net gives.
  ASSERT_EQ(train({"new", "bep", dir.path() + "a.net", "--seed", "2", "--inputs", "4-5", "--targets", "2",
                   "--layers", "2"})
                .status,
            0);
  const ToolRun r = train({"test", dir.path() + "a.net", t, "--csv", dir.path() + "t.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream csv(file_contents(dir.path() + "t.csv"));
  std::string line;
  // The heading is taken off first, so the loop below meets records only and stod never sees a
  // column name.
  std::getline(csv, line);
  EXPECT_EQ(line, "record,in0,in1,out0,target0,sq_error,OZONE");
  // Ozone over the four records kept: 41, 36, 12, 18, so 12 to 41.
  int rows = 0;
  while (std::getline(csv, line)) {
    std::vector<double> v;
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, ',')) v.push_back(std::stod(cell));
    ASSERT_EQ(v.size(), 7u);
    // Column 3 is out0 and column 6 the same output in units of OZONE: an out0 of 0.5 must give 12
    // + 0.5 * 29 = 26.5. The tolerance leaves room for rounding in the printed figures.
    EXPECT_NEAR(v[6], 12 + v[3] * (41 - 12), 1e-4) << line;
    ++rows;
  }
  EXPECT_EQ(rows, 4);
  EXPECT_NE(r.out.find("the outputs in the data's units"), std::string::npos) << r.out;
}

// The quantisation error (the mean distance to the winner) and the
// topographic error (the share of records whose second-best PE is not next
// to the winner on the wrapped grid), computed here from the map's weights
// and the records with the winner search's own rule.
TEST(TrainData, KohonenTestGivesTheQuantisationAndTopographicErrors) {
  TempDir dir;
  std::string csv = "a,b,c\n";
  // A fixed start and unsigned arithmetic, which wraps modulo 2^32, give the same 40 records on
  // every run and platform.
  uint32_t x = 12345;
  std::vector<std::array<double, 3>> records;
  for (int r = 0; r < 40; ++r) {
    std::array<double, 3> rec;
    for (double& v : rec) {
      x = x * 1103515245u + 12345u;
      // Values run from 0.000 to 0.999 in steps of 0.001, so the three decimals written to the CSV
      // lose nothing: 40123 % 1000 = 123 becomes 0.123. The records kept here and those in the
      // table therefore agree.
      v = static_cast<int>((x >> 16) % 1000) / 1000.0;
    }
    records.push_back(rec);
    char line[64];
    std::snprintf(line, sizeof line, "%.3f,%.3f,%.3f\n", rec[0], rec[1], rec[2]);
    csv += line;
  }
  dir.write("r.csv", csv);
  const std::string t = dir.path() + "r.dbf";
  ASSERT_EQ(dbf({"import", dir.path() + "r.csv", t}).status, 0);
  ASSERT_EQ(train({"new", "kohonen", dir.path() + "k.net", "--seed", "5", "--rows", "3", "--cols", "5",
                   "--inputs", "1-3", "--randomize", "--normalize"})
                .status,
            0);
  ASSERT_EQ(train({"batch", dir.path() + "k.net", t, dir.path() + "m.net", "--passes", "4"}).status, 0);
  const ToolRun r = train({"test", dir.path() + "m.net", t});
  ASSERT_EQ(r.status, 0) << r.err;

  TrainState state;
  // This is the same file the test command read, so both computations start from identical
  // weights.
  load_net_file(state, dir.path() + "m.net");
  const KohNet& k = state.koh.net();
  double distance = 0.0;
  long apart = 0;
  for (const auto& rec : records) {
    // The responses, each a float32 sum of products as the engine makes them.
    std::vector<float> response(static_cast<size_t>(k.rows * k.cols));
    for (int i = 0; i < k.rows * k.cols; ++i) {
      // The sum is rounded to float after each product. Summing in double could order two nearly
      // equal responses differently and pick another winner than the tool does.
      float sum = 0.0f;
      for (int line = 0; line < 3; ++line)
        sum = static_cast<float>(sum + static_cast<double>(k.grid[i / k.cols][i % k.cols].weights[line]) *
                                           static_cast<float>(rec[static_cast<size_t>(line)]));
      response[static_cast<size_t>(i)] = sum;
    }
    // The strict comparison gives a tie to the lowest index, and a response must be above 0 to
    // win; if none is, PE 0 remains the winner.
    int win = 0;
    for (int i = 0; i < k.rows * k.cols; ++i)
      if (response[static_cast<size_t>(i)] > response[static_cast<size_t>(win)] &&
          response[static_cast<size_t>(i)] > 0)
        win = i;
    // The search starts from a PE other than the winner, so second can never equal win. Unlike the
    // winner, it may have a response of 0 or less.
    int second = win == 0 ? 1 : 0;
    for (int i = 0; i < k.rows * k.cols; ++i)
      if (i != win && response[static_cast<size_t>(i)] > response[static_cast<size_t>(second)]) second = i;
    int dr = std::abs(win / k.cols - second / k.cols), dc = std::abs(win % k.cols - second % k.cols);
    // Going round the edge may be shorter: columns 0 and 4 of 5 are 4 apart directly but 5 - 4 = 1
    // when wrapped. With 3 rows dr never exceeds 1, so only the columns can set two PEs apart
    // here.
    dr = std::min(dr, k.rows - dr);
    dc = std::min(dc, k.cols - dc);
    // The larger of the two distances counts, so diagonal neighbours are next to each other; the
    // comparison adds 1 or 0.
    apart += std::max(dr, dc) > 1;
    double sq = 0.0;
    for (int line = 0; line < 3; ++line) {
      // The record's value is narrowed to float before the subtraction, as it was for the
      // responses.
      const double d = static_cast<float>(rec[static_cast<size_t>(line)]) -
                       k.grid[win / k.cols][win % k.cols].weights[line];
      sq += d * d;
    }
    distance += std::sqrt(sq);
  }
  char said[200];
  std::snprintf(
      said, sizeof said,
      "quantisation error %.6f (the mean distance to the winner); topographic error %.4f (%ld of 40 records: "
      "the second-best PE is not next to the winner)",
      distance / 40, apart / 40.0, apart);
  // The figures are compared as printed text, so they must agree to six and four decimals; 6
  // records apart would read 0.1500.
  EXPECT_NE(r.out.find(said), std::string::npos) << said << "\n" << r.out;
}

}  // namespace
