// The Kohonen workspace in the real program on a terminal: the letters map
// and its table, Kohonen > Do Kohonen, F9, and back to the menu.
#include <gtest/gtest.h>

#include <string>

#include "support/require_tool.h"
#include "support/tmux_session.h"

using namespace testing_support;

TEST(KohWorkspaceEndToEnd, DoKohonenThenF9OrganisesTheLettersAndEscGoesBack) {
  REQUIRE_TOOL(tmux_available(), "tmux is not installed");
  TmuxSession t(80, 25,
                "cd " + shell_quote(BREVILON_SOURCE_DIR) + " && exec " + brevilon_command() +
                    " samples/letters.net samples/letters.dbf");
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for("Kohonen Net-LETTERS.NET")) << t.capture();

  // Right twice takes the banner away and opens the Kohonen menu; K is Do
  // Kohonen.
  t.send_keys({"Right"});
  ASSERT_TRUE(t.wait_for("BEP Model")) << t.capture();
  t.send_keys({"Right"});
  ASSERT_TRUE(t.wait_for("Do Kohonen")) << t.capture();
  t.send_text("k");
  ASSERT_TRUE(t.wait_for("Kohonen Learning")) << t.capture();
  EXPECT_EQ(t.row(0), "  Kohonen Learning         Net-LETTERS.NET      Dbf-LETTERS.DBF   Rec-1");
  EXPECT_EQ(t.row(24), " F2-Rsp F3-Mask F4-Show F5-ClrDn F6-See F7-Trc F8-Cyc F9-Bat F10-Valu ^Arw-Rec");
  EXPECT_NE(t.row(1).find("Kohonen Vector Box      Dot:"), std::string::npos) << t.capture();
  // The 6 x 8 map in its double frame, the cursor waiting at row 2, column 2.
  // (Rows are UTF-8: the separator's block takes three bytes.)
  auto ends_with = [](const std::string& row, const std::string& tail) {
    return row.size() >= tail.size() && row.compare(row.size() - tail.size(), tail.size(), tail) == 0;
  };
  EXPECT_TRUE(ends_with(t.row(2), "    ╔════════╗")) << t.capture();
  EXPECT_NE(t.row(5).find("    ║··*·····║"), std::string::npos) << t.capture();
  EXPECT_TRUE(ends_with(t.row(9), "    ╚════════╝")) << t.capture();

  t.send_keys({"F9"});
  ASSERT_TRUE(t.wait_for("Dbase Batch Done...", 60000)) << t.capture();
  std::string screen = t.wait_steady();
  EXPECT_NE(t.row(0).find("Rec-10"), std::string::npos) << screen;
  EXPECT_NE(t.row(5).find("║··x"), std::string::npos) << screen;
  // The winner's full block is on the map, right of the frame's left edge.
  int winners = 0;
  for (int r = 3; r <= 8; ++r) {
    std::string row = t.row(r);
    std::size_t edge = row.find("║");
    if (edge != std::string::npos && row.find("█", edge) != std::string::npos) ++winners;
  }
  EXPECT_EQ(winners, 1) << screen;

  // Esc is the workspace's next key: it leaves, back to the menu.
  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_gone("Kohonen Learning")) << t.capture();
  ASSERT_TRUE(t.wait_for("Do Kohonen")) << t.capture();
  EXPECT_NE(t.row(24).find("Kohonen Net-LETTERS.NET"), std::string::npos) << t.capture();

  t.send_keys({"M-x"});
  EXPECT_EQ(t.wait_exit(), 0) << t.capture();
}
