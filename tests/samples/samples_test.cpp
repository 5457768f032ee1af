/*
 * Guards the committed sample tables in two ways. One test reruns the generating script into a
 * temporary directory and compares the results byte for byte with the committed files; the other
 * lists each committed table and looks for known headers and rows. Both need the built
 * brevilon-dbf tool, and the first also needs bash.
 */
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

const std::string kSamples = std::string(BREVILON_SOURCE_DIR) + "/samples/";

// extension() sees only the last suffix, so xor.dbf.json counts as .json and asking for .dbf lists
// xor once.
std::vector<std::string> names_with(const std::string& dir, const std::string& ext) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ext) names.push_back(e.path().stem());
  // directory_iterator promises no order, so without the sort the comparisons with a fixed list
  // could fail at random.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Samples, CommittedTablesAreWhatTheScriptMakes) {
  TempDir out;
  const ToolRun r = run_tool("bash", {kSamples + "regenerate.sh", built_tool("brevilon-dbf"), out.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> made = names_with(out.path(), ".dbf");
  EXPECT_EQ(made, (std::vector<std::string>{"iris", "letters", "xor"}));
  // Comparing the name lists catches a committed table that the script no longer makes; the loop
  // below visits only the names it did make.
  EXPECT_EQ(names_with(kSamples, ".dbf"), made);
  EXPECT_EQ(names_with(kSamples, ".csv"), made);
  for (const std::string& name : made) {
    for (const std::string& file : {name + ".dbf", name + ".dbf.json"}) {
      const std::string committed = file_contents(kSamples + file);
      // Two empty strings would compare equal, so an empty committed file has to fail on its own.
      EXPECT_FALSE(committed.empty()) << file;
      // The comparison sits inside EXPECT_TRUE so that a mismatch prints the message and not both
      // binary files.
      EXPECT_TRUE(committed == file_contents(out.path() + file))
          << file << " differs from what samples/regenerate.sh makes; run it and commit the result";
    }
  }
}

TEST(Samples, TablesHoldTheDataSets) {
  struct Case {
    const char* table;
    const char* summary;
    std::vector<const char*> lines;  // lines the listing must show
  };
  const Case cases[] = {
      {"xor", "4 records, 3 fields", {"     4  1     1     0\n"}},
      {"iris",
       "150 records, 8 fields",
       {"    1  SEPAL_LENG  N         3    1\n", "    8  VIRGINICA   N         1    0\n",
        // Fisher's records 35 and 38, where other copies differ, and his last,
        // wherever the shuffle put them.
        "  4.9           3.1           1.5           0.2           setosa      1",
        "  4.9           3.6           1.4           0.1           setosa      1",
        "  5.9           3.0           5.1           1.8           virginica   0         0             1\n",
        // Shuffled: the first records are not all of one species.
        "Record  1:SEPAL_LENG",
        "\n     1  6.4           2.9           4.3           1.3           versicolor"}},
      {"letters",
       "10 records, 22 fields",
       {"   21  LETTER      C         1    0\n", "   22  CLASS       N         2    0\n"}},
  };
  for (const Case& c : cases) {
    const ToolRun r = run_tool(built_tool("brevilon-dbf"), {"show", kSamples + c.table + ".dbf"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.summary), std::string::npos) << c.table;
    // find matches anywhere in the listing, column padding included, so the order of the lines is
    // not checked. A leading newline in a case ties it to the start of a line.
    for (const char* line : c.lines)
      EXPECT_NE(r.out.find(line), std::string::npos) << c.table << ": " << line;
  }
}

}  // namespace
