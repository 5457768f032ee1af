// brevilon-train export and import as a user runs them.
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

// Runs export and import as separate processes and judges them by exit status, exact messages and
// file bytes. Good nets go from .net to JSON and back and must return unchanged. Damaged inputs
// are made from a valid export or written by hand, and each must be refused without touching the
// output file.
const std::string kSource = BREVILON_SOURCE_DIR;

ToolRun train(const std::vector<std::string>& args) { return run_tool(built_tool("brevilon-train"), args); }

TEST(TrainJson, ExportThenImportGivesTheSameFile) {
  TempDir dir;
  for (const std::string& net :
       {kSource + "/samples/iris.net", kSource + "/samples/letters.net",
        kSource + "/tests/fixtures/netfiles/bep_old.net", kSource + "/tests/fixtures/netfiles/koh_20x49.net",
        kSource + "/tests/fixtures/train/koh_cycle3.net",
        kSource + "/tests/fixtures/netfiles/bep_random1.net",
        kSource + "/tests/fixtures/netfiles/bep_random2.net",
        kSource + "/tests/fixtures/netfiles/koh_random1.net",
        kSource + "/tests/fixtures/netfiles/koh_random2.net"}) {
    const ToolRun ex = train({"export", net});
    ASSERT_EQ(ex.status, 0) << ex.err;
    EXPECT_EQ(ex.err, "");
    // The export goes to stdout, so the test saves it as the file that import reads.
    dir.write("net.json", ex.out);
    const ToolRun im = train({"import", dir.path() + "net.json", dir.path() + "back.net"});
    ASSERT_EQ(im.status, 0) << im.err;
    EXPECT_TRUE(file_contents(dir.path() + "back.net") == file_contents(net)) << net;
  }
  const ToolRun csv = train({"export", kSource + "/samples/xor.net", "--format", "csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  // rfind with position 0 tests for a prefix without searching the rest of the text.
  EXPECT_EQ(csv.out.rfind("field,value\n/format,brevilon net\n/version,1\n/tag,BEP v1.1\n", 0), 0u);
  // One line for the heading, three for format, version and tag, and the rest one for each value
  // in the net: 2848 lines in all, so a dropped or doubled field shows up.
  EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'),
            1 + 3 + 2 * 44 + 22 * 4 * 25 + 22 * 12 * 2 + 12 + 4 + 12);
}

TEST(TrainJson, BadJsonIsRefusedAndOutIsNotWritten) {
  TempDir dir;
  const ToolRun ex = train({"export", kSource + "/samples/xor.net"});
  ASSERT_EQ(ex.status, 0);
  struct Case {
    const char* what;
    std::string json;
    std::string err;  // after "brevilon-train: JSON: "
  };
  std::string bad_index = ex.out;
  // The 15 characters replaced are exactly the key, colon, space and digit; were the text absent,
  // replace would throw instead of leaving a valid net to import.
  bad_index.replace(bad_index.find("\"last_layer\": 1"), 15, "\"last_layer\": 7");
  std::string bad_eta = ex.out;
  const std::size_t eta = bad_eta.find("\"eta\": ");
  // Replaces everything from the key to the next comma, so the edit does not depend on the number
  // exported.
  bad_eta.replace(eta, bad_eta.find(',', eta) - eta, "\"eta\": \"x\"");
  std::string deep_pointer;
  // Adds 31 steps which, after /a, make the 32 levels named in the message, far short of the
  // 60,000 arrays given.
  for (int level = 1; level < 32; ++level) deep_pointer += "/0";
  const Case cases[] = {
      {"empty", "",
       "not JSON: parse error at line 1, column 1: syntax error while parsing value - unexpected end of "
       "input; expected '[', '{', or a literal\n"},
      {"an index outside the net", bad_index,
       "not a net this program can use (/sel_row, /last_layer or /step_layer lies outside the net)\n"},
      {"a text for a float", bad_eta, "/eta: is neither a number nor \"bits:\" and 8 hex digits\n"},
      {"60,000 nested arrays", "{\"a\":" + std::string(60000, '[') + std::string(60000, ']') + ",\"b\":1}",
       "/a" + deep_pointer + ": nests deeper than 32 levels, where a net's JSON nests 5 deep\n"},
      {"a key twice", "{\"format\": \"brevilon net\", \"format\": \"brevilon net\"}",
       "/format: is given twice; a field appears once in its object\n"},
  };
  for (const Case& c : cases) {
    dir.write("in.json", c.json);
    // A refused import must leave an existing file as it was; the second run below, after the file
    // is removed, checks that none is created either.
    dir.write("out.net", "keep me");
    const ToolRun r = train({"import", dir.path() + "in.json", dir.path() + "out.net"});
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_EQ(r.err, "brevilon-train: " + dir.path() + "in.json: " + c.err) << c.what;
    EXPECT_EQ(file_contents(dir.path() + "out.net"), "keep me") << c.what;
    std::filesystem::remove(dir.path() + "out.net");
    EXPECT_EQ(train({"import", dir.path() + "in.json", dir.path() + "out.net"}).status, 2);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "out.net")) << c.what;
  }
  // The cut falls inside the weights, so the message can name the first field that is incomplete.
  dir.write("short.net", file_contents(kSource + "/samples/xor.net").substr(0, 5000));
  const ToolRun cut = train({"export", dir.path() + "short.net"});
  EXPECT_EQ(cut.status, 2);
  // Nothing may reach stdout, or a user redirecting it would keep half an export.
  EXPECT_EQ(cut.out, "");
  EXPECT_EQ(cut.err, "brevilon-train: " + dir.path() +
                         "short.net: /pes/11/3/weights/5: the file ends before this field\n");
  const ToolRun format = train({"export", kSource + "/samples/xor.net", "--format", "xml"});
  EXPECT_EQ(format.status, 2);
  EXPECT_EQ(format.err, "brevilon-train: --format is json or csv, not \"xml\"\n");
}

}  // namespace
