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

// A stock xterm says TERM=xterm (8 colours) and shows 256: the help, white
// on brown (0x6F), comes in the palette's brown and white, not in bold on
// the terminal's own yellow.
TEST(XtermE2E, AStockXtermDrawsThe256ColourPalette) {
  REQUIRE_XTERM();
  XtermSession x(
      XTerminal::xterm, 80, 25,
      "unset COLORTERM; echo \"term=$TERM version=${XTERM_VERSION:+set}\"; exec " + brevilon_command(), true);
  ASSERT_TRUE(x.started());
  ASSERT_TRUE(x.wait_for("term=xterm version=set")) << x.output();
  ASSERT_TRUE(x.wait_for("Quick Exit")) << x.output();
  x.press("alt+1");
  ASSERT_TRUE(x.wait_for("[ Help ]")) << x.output();
  const std::string drawn = x.output();
  EXPECT_NE(drawn.find("48;5;130m"), std::string::npos) << drawn;
  EXPECT_EQ(drawn.find("\x1b[43m"), std::string::npos) << "the 8-colour yellow";
  EXPECT_EQ(x.press_until_exit("alt+x"), 0);
}
