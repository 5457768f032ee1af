// The companions take paths of any length the system takes, and say in one
// line why a path the system refuses cannot be used.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/run_tool.h"
#include "support/temp_dir.h"

using testing_support::built_tool;
using testing_support::file_contents;
using testing_support::run_tool;
using testing_support::TempDir;
using testing_support::ToolRun;

namespace {
// The macro must expand to a string literal, since it is joined to the path by literal
// concatenation. The closing slash lets the tests append bare file names.
const std::string kFixtures = BREVILON_SOURCE_DIR "/tests/fixtures/train/";

// Counts newline characters, so a message without a closing newline counts as 0 and fails a check
// for one line.
int lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }
}  // namespace

TEST(CompanionLongPaths, BrevilonTrainTrainsFromAndToDeepPaths) {
  TempDir d;
  // The argument is the length of the whole path, d.path() included, while the result is relative
  // to d.path(). With a 200-letter name added, each path here is more than 1,100 bytes long.
  const std::string deep = d.path() + d.make_deep_dir(d.path().size() + 900);
  const std::string net = deep + std::string(200, 'n') + ".net";
  const std::string table = deep + std::string(200, 't');  // ".dbf" found by the loader
  // write() takes names relative to the directory, so the d.path() prefix is cut off again.
  d.write(net.substr(d.path().size()), file_contents(kFixtures + "bep_start.net"));
  d.write(table.substr(d.path().size()) + ".dbf", file_contents(kFixtures + "table.dbf"));
  const std::string out = deep + std::string(200, 'o') + ".net";
  const ToolRun r = run_tool(built_tool("brevilon-train"),
                             {"batch", net, table, out, "--cycles", "2", "--passes", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Compared inside EXPECT_TRUE so that a mismatch does not print two binary nets.
  EXPECT_TRUE(file_contents(out) == file_contents(kFixtures + "bep_batch2x2.net"));
  const ToolRun show = run_tool(built_tool("brevilon-train"), {"show", out});
  EXPECT_EQ(show.status, 0) << show.err;
}

TEST(CompanionLongPaths, BrevilonDbfImportsAndShowsAtDeepPaths) {
  TempDir d;
  const std::string deep = d.path() + d.make_deep_dir(d.path().size() + 900);
  const std::string csv = deep + std::string(200, 'c') + ".csv";
  const std::string table = deep + std::string(200, 't') + ".dbf";
  d.write(csv.substr(d.path().size()), "x1,x2,xor\n0,0,0\n0,1,1\n1,0,1\n1,1,0\n");
  // A fixed date makes the header line predictable: 20261220 is shown as 2026-12-20 below.
  const ToolRun imp = run_tool(built_tool("brevilon-dbf"), {"import", csv, table, "--date", "20261220"});
  ASSERT_EQ(imp.status, 0) << imp.err;
  const ToolRun show = run_tool(built_tool("brevilon-dbf"), {"show", table});
  ASSERT_EQ(show.status, 0) << show.err;
  // rfind with position 0 matches at the very start only, so this is a prefix test. The CSV's
  // heading gives the 3 fields and its four other lines the 4 records.
  EXPECT_EQ(show.out.rfind(table + ": dBASE III table, updated 2026-12-20, 4 records, 3 fields\n", 0), 0u)
      << show.out.substr(0, 200);
}

// Names of 255 bytes, the longest the system allows, are read and written.
TEST(CompanionLongPaths, NamesAsLongAsTheSystemAllows) {
  TempDir d;
  // The limit is on one name, not on the path: 251 letters and the 4 of the extension make 255.
  const std::string csv = d.path() + std::string(251, 'c') + ".csv";
  const std::string table = d.path() + std::string(251, 't') + ".dbf";
  d.write(csv.substr(d.path().size()), "x1,x2,xor\n0,0,0\n0,1,1\n1,0,1\n1,1,0\n");
  const ToolRun imp = run_tool(built_tool("brevilon-dbf"), {"import", csv, table});
  ASSERT_EQ(imp.status, 0) << imp.err;
  d.write(std::string(251, 'n') + ".net", file_contents(kFixtures + "bep_start.net"));
  const std::string out = d.path() + std::string(251, 'o') + ".net";
  const ToolRun r = run_tool(built_tool("brevilon-train"),
                             {"respond", d.path() + std::string(251, 'n') + ".net", out});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(file_contents(out).size(), 11994u);
}

// 4,096 bytes is the system's limit with the terminator: such a path is
// refused by the system, and each companion says so in one line, naming it
// whole.
TEST(CompanionLongPaths, APathAtTheSystemLimitGetsAOneLineError) {
  TempDir d;
  // The directory part takes 4,091 bytes and "x.net" the other 5. The terminator then makes 4,097,
  // one more than the system takes.
  const std::string deep = d.path() + d.make_deep_dir(4096 - 5);
  const std::string at_limit = deep + "x.net";
  ASSERT_EQ(at_limit.size(), 4096u);
  d.write("small.net", file_contents(kFixtures + "bep_start.net"));
  d.write("small.dbf", file_contents(kFixtures + "table.dbf"));
  d.write("small.csv", "x\n1\n");
  struct Case {
    const char* tool;
    std::vector<std::string> args;
  };
  // The long path stands in turn for each input and output, and the other arguments are usable, so
  // it is the one reason left for a refusal.
  const Case cases[] = {
      {"brevilon-train", {"respond", at_limit, d.path() + "out.net"}},
      {"brevilon-train", {"batch", d.path() + "small.net", at_limit, d.path() + "out.net"}},
      {"brevilon-train", {"respond", d.path() + "small.net", at_limit}},
      {"brevilon-dbf", {"show", at_limit}},
      {"brevilon-dbf", {"import", at_limit, d.path() + "out.dbf"}},
      {"brevilon-dbf", {"import", d.path() + "small.csv", at_limit}},
  };
  for (const Case& c : cases) {
    // The pointer difference is the case's index, needed because cases 0 and 2 share both tool and
    // command.
    SCOPED_TRACE(std::string(c.tool) + " " + c.args[0] + " " + std::to_string(&c - cases));
    const ToolRun r = run_tool(built_tool(c.tool), c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(lines(r.err), 1) << r.err.substr(0, 300);
    EXPECT_NE(r.err.find(at_limit), std::string::npos);
    // The path alone fills over 4,000 characters, so a failure prints just the end of the message.
    EXPECT_NE(r.err.find("File name too long"), std::string::npos) << r.err.substr(4000);
  }
  // Cases 0 and 1 name out.net and case 4 names out.dbf: a refused input must leave no content in
  // a usable output.
  EXPECT_EQ(file_contents(d.path() + "out.net"), "");
  EXPECT_EQ(file_contents(d.path() + "out.dbf"), "");
}
