// The committed brevilon-train fixtures are what gen_train.py writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/require_tool.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using namespace testing_support;

// Runs gen_train.py in a scratch directory and compares the nine files it makes there, byte for
// byte, with the committed ones.
TEST(TrainFixtures, AreWhatTheGeneratorMakes) {
  REQUIRE_TOOL(std::system("python3 -c '' 2>/dev/null") == 0, "python3 is not installed");
  const std::string dir = std::string(BREVILON_SOURCE_DIR) + "/tests/fixtures/train/";
  TempDir out;
  // The generator is started from the scratch directory, where its output is looked for below.
  const std::string command = "cd '" + out.path() + "' && python3 '" + dir + "gen_train.py'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* name :
       {"table.dbf", "bep_start.net", "bep_respond.net", "bep_cycle3.net", "bep_batch2x2.net",
        "koh_start.net", "koh_respond.net", "koh_cycle3.net", "koh_batch2x2.net"}) {
    const std::string made = file_contents(out.path() + name);
    // Checked first, because two empty results would compare as equal.
    ASSERT_FALSE(made.empty()) << name;
    EXPECT_TRUE(made == file_contents(dir + name)) << name;
  }
}
