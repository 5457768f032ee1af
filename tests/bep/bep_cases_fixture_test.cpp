// The committed BEP engine cases are what their generator writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/require_tool.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using namespace testing_support;

TEST(BepCasesFixture, IsWhatTheGeneratorMakes) {
  // Running an empty program shows whether the interpreter starts at all.
  REQUIRE_TOOL(std::system("python3 -c '' 2>/dev/null") == 0, "python3 is not installed");
  const std::string dir = std::string(BREVILON_SOURCE_DIR) + "/tests/fixtures/bep/";
  TempDir out;
  const std::string command = "python3 '" + dir + "gen_bep_cases.py' > '" + out.path() + "bep_cases.inc'";
  // The exit status is checked first, so a generator that fails is reported as such and not as a
  // difference in the texts.
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(file_contents(out.path() + "bep_cases.inc"), file_contents(dir + "bep_cases.inc"));
}
