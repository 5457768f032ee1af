// File > Load Net and File > Load DBF in the real program on a terminal.
#include <gtest/gtest.h>

#include <string>

#include "support/load_fixtures.h"
#include "support/require_tool.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

using namespace testing_support;

// Each key is sent only after the screen shows the text that proves the previous step finished, so
// a slow start cannot put a key in the wrong window.
TEST(LoadEndToEnd, PicksANetAndATableFromTheListsByArrowKeys) {
  REQUIRE_TOOL(tmux_available(), "tmux is not installed");
  TempDir d;
  write_load_fixtures(d);
  // Started inside the fixture folder, so Enter can accept the offered path unchanged.
  TmuxSession t(80, 25, "cd " + shell_quote(d.path()) + " && exec " + brevilon_command());
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for("Brevilon v1.1")) << t.capture();

  // L takes the banner away and chooses Load Net in the File menu.
  t.send_text("l");
  ASSERT_TRUE(t.wait_for(" Path ")) << t.capture();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for("[ Select ]")) << t.capture();
  EXPECT_NE(t.row(7).find("notes.txt"), std::string::npos) << t.capture();
  EXPECT_NE(t.row(9).find("xor.net"), std::string::npos) << t.capture();
  // Two Downs reach xor.net, two rows below notes.txt; adding or renaming fixtures can shift this
  // count.
  t.send_keys({"Down", "Down", "Enter"});
  ASSERT_TRUE(t.wait_for("BEP Net-XOR.NET")) << t.capture();
  // Loading a net alone leaves the table part of the bottom row at its wildcard.
  EXPECT_NE(t.row(24).find("Dbf-*.DBF"), std::string::npos) << t.capture();

  t.send_text("d");
  ASSERT_TRUE(t.wait_for(" Path ")) << t.capture();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for("[ Select ]")) << t.capture();
  EXPECT_NE(t.row(9).find("xor.DBF"), std::string::npos) << t.capture();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for("Dbf-XOR.DBF")) << t.capture();
  // Loading the table must not displace the net.
  EXPECT_NE(t.row(24).find("BEP Net-XOR.NET"), std::string::npos) << t.capture();

  t.send_keys({"M-x"});
  EXPECT_EQ(t.wait_exit(), 0) << t.capture();
}
