/*
 * Runs shell commands in a tmux pane and checks the text on screen, the keys sent, the exit status
 * and the pane size.
 */
#include "support/tmux_session.h"
#include "support/require_tool.h"

#include <gtest/gtest.h>

using namespace testing_support;

TEST(TmuxSession, RunsACommandTakesKeysAndGivesItsStatus) {
  REQUIRE_TOOL(tmux_available(), "tmux is not installed");
  TmuxSession t(40, 10, "printf 'ready\\n'; read line; echo \"got $line\"; exit 3");
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for("ready"));
  EXPECT_TRUE(t.running());
  t.send_text("it's");
  t.send_keys({"Enter"});
  EXPECT_TRUE(t.wait_for("got it's"));
  EXPECT_EQ(t.wait_exit(), 3);
  EXPECT_EQ(t.row(0), "ready") << t.capture();  // the last screen stays as it was
}

TEST(TmuxSession, PaneHasTheSizeAskedFor) {
  REQUIRE_TOOL(tmux_available(), "tmux is not installed");
  TmuxSession t(79, 25, "stty size; sleep 30");
  ASSERT_TRUE(t.started());
  // stty size prints rows before columns, so a pane 79 wide and 25 high reads 25 79.
  EXPECT_TRUE(t.wait_for("25 79"));
}
