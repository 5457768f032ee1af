// brevilon-dbf shuffle and split, and import's new options, as a user runs
// them: what they print, their refusals in one line with status 2, and
// files left alone when they refuse.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_tool.h"
#include "support/temp_dir.h"

using testing_support::built_tool;
using testing_support::file_contents;
using testing_support::run_tool;
using testing_support::TempDir;
using testing_support::ToolRun;

namespace {

// BREVILON_SOURCE_DIR is a macro the build has to define; the fixture is read straight from the
// source tree, and only the tables made from it go to a temporary folder.
const std::string kIris = std::string(BREVILON_SOURCE_DIR) + "/tests/fixtures/dbase/csv/iris.csv";

ToolRun dbf(const std::vector<std::string>& args) { return run_tool(built_tool("brevilon-dbf"), args); }

TEST(BrevilonDbfOrder, ShuffleAndSplitSayWhatTheyWrote) {
  TempDir dir;
  // Names are glued to dir.path() with no separator, so the path has to end in a slash.
  const std::string all = dir.path() + "all.dbf";
  ASSERT_EQ(dbf({"import", kIris, all}).status, 0);
  const ToolRun s = dbf({"shuffle", all, dir.path() + "s.dbf", "--seed", "9"});
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(s.out, all + ": shuffled with seed 9 -> " + dir.path() + "s.dbf\n");
  // The shuffled table needs its own .json description beside it, since --like refuses a table
  // without one.
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "s.dbf.json"));
  const ToolRun p = dbf({"split", all, dir.path() + "tr.dbf", dir.path() + "te.dbf", "--test", "0.2",
                         "--seed", "1", "--stratify", "Species"});
  ASSERT_EQ(p.status, 0) << p.err;
  // The fixture's 150 records at a test share of 0.2 give 30 for testing and leave 120 for
  // training.
  EXPECT_EQ(p.out, all + ": 120 records -> " + dir.path() + "tr.dbf, 30 records -> " + dir.path() +
                       "te.dbf (3 values of Species in the same proportion)\n");
  const ToolRun shown = dbf({"show", dir.path() + "te.dbf"});
  // The counts printed by split are checked against the table it wrote, not just against its own
  // summary.
  EXPECT_NE(shown.out.find("30 records, 6 fields"), std::string::npos) << shown.out;
}

TEST(BrevilonDbfOrder, RefusalsAreOneLineWithStatusTwo) {
  TempDir dir;
  const std::string all = dir.path() + "all.dbf";
  ASSERT_EQ(dbf({"import", kIris, all, "--one-hot", "Species"}).status, 0);
  // This is plain text, not a table: a marker that stands where most cases would write their
  // result, so that a single byte written there shows.
  dir.write("keep.dbf", "keep me");
  const std::string keep = dir.path() + "keep.dbf";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Each case is meant to fail for one reason. The seed "-1" must be read as the option's value,
  // not as another option, and a share of 1 is refused because the range leaves out both ends.
  const Case cases[] = {
      {{"shuffle", all, keep}, "shuffle needs --seed S: the same seed gives the same order"},
      {{"shuffle", all, keep, "--seed", "-1"}, "--seed takes a whole number 0..4294967295, not \"-1\""},
      {{"shuffle", all, all, "--seed", "1"},
       all + ": is the same file as " + all + ", which is never overwritten"},
      {{"split", all, keep, dir.path() + "t.dbf", "--seed", "1"},
       "split needs --test FRACTION, the share of the records the test table gets"},
      {{"split", all, keep, dir.path() + "t.dbf", "--test", "1", "--seed", "1"},
       "--test takes the share of records to test, between 0 and 1 (such as 0.3), not \"1\""},
      {{"split", all, keep, keep, "--test", "0.5", "--seed", "1"}, keep + ": names the same file as " + keep},
      {{"import", kIris, keep, "--like", all, "--scale", "2"},
       "--like takes the fields, ranges and levels from " + all +
           "; --scale, --scale-to, --one-hot, --levels and --logical-as-number do not go with it"},
      {{"import", kIris, keep, "--like", dir.path() + "none.dbf"},
       dir.path() + "none.dbf has no description " + dir.path() +
           "none.dbf.json (brevilon-dbf import writes one beside every table)"},
      {{"import", kIris, keep, "--levels", "Species"},
       "--levels takes COLUMN=A,B,... (such as Species=setosa,versicolor,virginica), not \"Species\""},
      {{"import", kIris, keep, "--shuffle", "x"},
       "--shuffle takes a seed, a whole number 0..4294967295, not \"x\""},
  };
  // The marker file is shared by the cases, so once one has damaged it, the later ones report it
  // too.
  for (const Case& c : cases) {
    const ToolRun r = dbf(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    // Comparing the whole of standard error also proves that the refusal is a single line.
    EXPECT_EQ(r.err, "brevilon-dbf: " + c.message + "\n");
    EXPECT_EQ(file_contents(keep), "keep me") << c.message;
  }
}

}  // namespace
