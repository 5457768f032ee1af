// The real program in urxvt and lxterminal as they come: Alt-letters and
// Alt-digits as those terminals send them by default (Esc + key), and the
// same keys in a default xterm once the program has turned meta mode off.
#include <gtest/gtest.h>

#include <string>

#include "support/require_tool.h"
#include "support/tmux_session.h"
#include "support/xterm_session.h"

using namespace testing_support;

namespace {

const XTerminal kTerminals[] = {XTerminal::urxvt, XTerminal::lxterminal};

const char* name(XTerminal terminal) {
  switch (terminal) {
    case XTerminal::urxvt: return "urxvt";
    case XTerminal::lxterminal: return "lxterminal";
    case XTerminal::xterm: break;
  }
  return "xterm";
}

std::string on_the_samples() {
  return "cd " + shell_quote(BREVILON_SOURCE_DIR) + " && exec " + brevilon_command() +
         " samples/xor.net samples/xor.dbf";
}

}  // namespace

TEST(XTerminalsE2E, AltXEndsTheProgram) {
  for (XTerminal terminal : kTerminals) {
    REQUIRE_TOOL(xterm_available(terminal),
                 std::string(name(terminal)) + ", Xvfb or xdotool is not installed");
    XtermSession x(terminal, 80, 25, brevilon_command());
    ASSERT_TRUE(x.started()) << name(terminal);
    EXPECT_EQ(x.press_until_exit("alt+x"), 0) << name(terminal);
  }
}

TEST(XTerminalsE2E, AltDigitAndAltRReachTheProgram) {
  for (XTerminal terminal : {XTerminal::xterm, XTerminal::urxvt, XTerminal::lxterminal}) {
    REQUIRE_TOOL(xterm_available(terminal),
                 std::string(name(terminal)) + ", Xvfb or xdotool is not installed");
    SCOPED_TRACE(name(terminal));
    XtermSession x(terminal, 80, 25, on_the_samples(), true);
    ASSERT_TRUE(x.started());
    ASSERT_TRUE(x.wait_for("XOR.NET")) << x.output();
    // Alt-1 is F1: the help window.
    x.press("alt+1");
    ASSERT_TRUE(x.wait_for("[ Help ]")) << x.output();
    x.press("Escape");
    // Into the BEP workspace, where Alt-R randomizes the net.
    x.press("Right");
    ASSERT_TRUE(x.wait_for("BEP Model")) << x.output();
    x.press("b");
    ASSERT_TRUE(x.wait_for("Back Error Propagation")) << x.output();
    x.press("alt+r");
    ASSERT_TRUE(x.wait_for("Randomized.")) << x.output();
    EXPECT_EQ(x.press_until_exit("alt+x"), 0);
  }
}

// The keys of the views reach the program in each terminal as it comes:
// none of them opens a menu of the terminal's own.
TEST(XTerminalsE2E, TheViewKeysReachTheProgram) {
  for (XTerminal terminal : {XTerminal::xterm, XTerminal::urxvt, XTerminal::lxterminal}) {
    REQUIRE_TOOL(xterm_available(terminal),
                 std::string(name(terminal)) + ", Xvfb or xdotool is not installed");
    SCOPED_TRACE(name(terminal));
    XtermSession x(terminal, 80, 25, on_the_samples(), true);
    ASSERT_TRUE(x.started());
    ASSERT_TRUE(x.wait_for("XOR.NET")) << x.output();
    x.press("Right");
    ASSERT_TRUE(x.wait_for("BEP Model")) << x.output();
    x.press("b");
    ASSERT_TRUE(x.wait_for("Back Error Propagation")) << x.output();
    struct View {
      const char* keys;
      const char* shows;
    };
    for (const View& v :
         {View{"alt+k", "[ Keys: BEP workspace ]"}, View{"alt+l", "[ Error History ]"},
          View{"alt+a", "[ Test ]"}, View{"alt+u", "Nothing to Undo."}, View{"alt+g", "Run Figures On."}}) {
      x.press(v.keys);
      ASSERT_TRUE(x.wait_for(v.shows)) << v.keys << "\n" << x.output();
      x.press("x");
    }
    // The grid's own: Kohonen > Do Kohonen, then the hits.
    x.press("Escape");
    ASSERT_TRUE(x.wait_for("BEP Model")) << x.output();
    x.press("Right");
    ASSERT_TRUE(x.wait_for("Kohonen Model")) << x.output();
    x.press("k");
    ASSERT_TRUE(x.wait_for("Kohonen Learning")) << x.output();
    x.press("alt+m");
    ASSERT_TRUE(x.wait_for("U-matrix:")) << x.output();
    x.press("x");
    x.press("alt+w");
    ASSERT_TRUE(x.wait_for("Hits of 4 records")) << x.output();
    EXPECT_EQ(x.press_until_exit("alt+x"), 0);
  }
}
