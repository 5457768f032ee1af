// The real program in GNU screen as it comes (the system's screenrc, no
// user one), screen itself in a tmux pane that types the keys and shows the
// screen: Alt-letters and Alt-digits pass through screen as Esc + key, and
// screen's wait after a lone Esc (maptimeout) does not part them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "support/require_tool.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

using namespace testing_support;

namespace {

bool screen_available() { return std::system("command -v screen >/dev/null 2>&1") == 0; }

// The command that runs program (a /bin/sh line) in screen, leaving its
// exit status in dir's "status" and the TERM it ran with in "term".
std::string in_screen(const TempDir& dir, const std::string& program) {
  // Its own socket folder (screen wants it private) and no start-up page.
  dir.make_dir("sockets");
  chmod((dir.path() + "sockets").c_str(), 0700);
  dir.write("screenrc", "startup_message off\n");
  std::string inner = "echo \"$TERM\" > " + shell_quote(dir.path() + "term") + "; " + program +
                      "; echo $? > " + shell_quote(dir.path() + "status");
  return "SCREENDIR=" + shell_quote(dir.path() + "sockets") + " screen -c " +
         shell_quote(dir.path() + "screenrc") + " /bin/sh -c " + shell_quote(inner);
}

std::string first_word(const std::string& path) {
  std::ifstream in(path);
  std::string word;
  in >> word;
  return word;
}

}  // namespace

TEST(ScreenE2E, AltDigitAltRAndAltXReachTheProgramThroughScreen) {
  REQUIRE_TOOL(tmux_available(), "tmux is not installed");
  REQUIRE_TOOL(screen_available(), "GNU screen is not installed");
  TempDir dir;
  TmuxSession t(80, 25,
                in_screen(dir, "cd " + shell_quote(BREVILON_SOURCE_DIR) + " && " + brevilon_command() +
                                   " samples/xor.net samples/xor.dbf"));
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for("BEP Net-XOR.NET")) << t.capture();
  // Alt-1 is F1: the help window; Esc closes it.
  t.send_keys({"M-1"});
  ASSERT_TRUE(t.wait_for("[ Help ]")) << t.capture();
  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_gone("[ Help ]")) << t.capture();
  // Into the BEP workspace, where Alt-R randomizes the net.
  t.send_keys({"Right"});
  ASSERT_TRUE(t.wait_for("BEP Model")) << t.capture();
  t.send_text("b");
  ASSERT_TRUE(t.wait_for("Back Error Propagation")) << t.capture();
  t.send_keys({"M-r"});
  ASSERT_TRUE(t.wait_for("Input, Layers, and Output Randomized.")) << t.capture();
  t.send_keys({"M-x"});
  // screen ends with its last window.
  EXPECT_EQ(t.wait_exit(), 0) << t.capture();
  EXPECT_EQ(first_word(dir.path() + "status"), "0") << t.capture();
  // The program saw screen, not the tmux around it.
  EXPECT_EQ(first_word(dir.path() + "term").substr(0, 6), "screen");
}
