// The real program in a stock xterm: Alt-letters as a default xterm sends
// them, and the window-size request of --resize.
#include <gtest/gtest.h>

#include "support/require_tool.h"
#include "support/tmux_session.h"
#include "support/xterm_session.h"

using namespace testing_support;

#define REQUIRE_XTERM() REQUIRE_TOOL(xterm_available(), "Xvfb, xterm or xdotool is not installed")

TEST(XtermE2E, AltXEndsTheProgramInADefaultXterm) {
  REQUIRE_XTERM();
  // xterm as it comes: meta mode would turn Alt-X into one eight-bit
  // character, which the program must have switched off.
  XtermSession x(80, 25, brevilon_command());
  ASSERT_TRUE(x.started());
  EXPECT_EQ(x.press_until_exit("alt+x"), 0);
}

TEST(XtermE2E, ResizeAsksASmallXtermFor80By25) {
  REQUIRE_XTERM();
  // xterm allows the size request only where window operations are allowed.
  const char* allow = "XTerm*allowWindowOps: true";
  {
    XtermSession x(80, 24, brevilon_command() + " --resize", {allow});
    ASSERT_TRUE(x.started());
    EXPECT_EQ(x.press_until_exit("alt+x"), 0);
  }
  {
    XtermSession x(80, 24, brevilon_command(), {allow});
    ASSERT_TRUE(x.started());
    EXPECT_EQ(x.press_until_exit("alt+x"), 1);
  }
}
