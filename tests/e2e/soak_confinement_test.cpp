// The soak test's random keys can type any path into the save dialog; its
// first session proves the confinement they run in: the net saved into /,
// the system's temporary directory and the checkout is refused, and the one
// saved into the session's own directory is written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/require_tool.h"
#include "support/tmux_session.h"

using namespace testing_support;

TEST(SoakConfinement, SavesTypedIntoOtherDirectoriesLeaveNothingThere) {
  REQUIRE_TOOL(std::system("/usr/bin/python3 -c '' 2>/dev/null") == 0, "python3 is not installed");
  const std::string line = "/usr/bin/python3 " + shell_quote(BREVILON_SOURCE_DIR "/tests/soak/soak.py") +
                           " --program " + shell_quote(BREVILON_BINARY_DIR "/brevilon") + " --seconds 0 2>&1";
  int status = -1;
  const std::string out = shell_output(line, &status);
  ASSERT_NE(status, -1) << "the soak test did not start";
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("the probe's saves into /, the temporary directory and the checkout were refused"),
            std::string::npos)
      << out;
}
