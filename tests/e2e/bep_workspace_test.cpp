// The BEP workspace in the real program on a terminal: the sample net and
// its table, BEP > Do BEP, F9, and back to the menu.
#include <gtest/gtest.h>

#include <string>

#include "support/require_tool.h"
#include "support/tmux_session.h"

using namespace testing_support;

TEST(BepWorkspaceEndToEnd, DoBepThenF9ShowsTheSampleLearningAndEscGoesBack) {
  REQUIRE_TOOL(tmux_available(), "tmux is not installed");
  TmuxSession t(80, 25,
                "cd " + shell_quote(BREVILON_SOURCE_DIR) + " && exec " + brevilon_command() +
                    " samples/xor.net samples/xor.dbf");
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for("Brevilon v1.1")) << t.capture();
  ASSERT_TRUE(t.wait_for("BEP Net-XOR.NET")) << t.capture();

  // Right takes the banner away and opens the BEP menu; B is Do BEP.
  t.send_keys({"Right"});
  ASSERT_TRUE(t.wait_for("Do BEP")) << t.capture();
  t.send_text("b");
  ASSERT_TRUE(t.wait_for("Back Error Propagation")) << t.capture();
  EXPECT_EQ(t.row(0), "  Back Error Propagation    Net-XOR.NET          Dbf-XOR.DBF       Rec-1");
  EXPECT_EQ(t.row(24), " F2-Rsp F3-Mask F4-Show F5-ClrDn F6-See F7-Trc F8-Cyc F9-Bat F10-Menu ^Arw-Rec");
  EXPECT_EQ(t.row(1), "  In           Layer1       Layer2       Layer3       Layer4       Out");

  t.send_keys({"F9"});
  ASSERT_TRUE(t.wait_for("Dbase Batch Done...", 60000)) << t.capture();
  std::string screen = t.wait_steady();
  EXPECT_NE(t.row(1).find("[ PE Out ]"), std::string::npos) << screen;
  EXPECT_NE(t.row(0).find("Rec-4"), std::string::npos) << screen;

  // Esc closes the response window and then leaves the workspace.
  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_gone("Back Error Propagation")) << t.capture();
  ASSERT_TRUE(t.wait_for("Do BEP")) << t.capture();
  EXPECT_NE(t.row(24).find("BEP Net-XOR.NET"), std::string::npos) << t.capture();

  t.send_keys({"M-x"});
  EXPECT_EQ(t.wait_exit(), 0) << t.capture();
}
