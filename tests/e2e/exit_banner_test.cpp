// The exit banner as the terminal receives it: the bytes the program writes
// on the normal screen, read raw from a pseudo-terminal (script(1)).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/require_tool.h"
#include "support/tmux_session.h"

using namespace testing_support;

namespace {

bool script_available() { return std::system("script -V >/dev/null 2>&1") == 0; }

// Everything the program wrote to an 80 x 25 pseudo-terminal until it quit;
// "q" is pressed every half second until then (the first one removes the
// start-up banner and quits from the File menu).
// With terminate, a SIGTERM after two seconds ends it instead.
std::string raw_run(const std::string& env, bool terminate = false) {
  std::string inner = "stty cols 80 rows 25; ";
  if (terminate) inner += "(sleep 2; kill $$) </dev/null & ";
  inner += "exec env " + env + " " + brevilon_command();
  std::string keys = terminate ? "sleep 4" : "for i in $(seq 40); do sleep 0.5; printf q; done";
  return shell_output(keys + " | script -qfec " + shell_quote(inner) + " /dev/null 2>/dev/null");
}

// The last SGR sequence ("\x1b[...m") written before at.
std::string last_sgr_before(const std::string& text, size_t at) {
  size_t start = text.rfind("\x1b[", at);
  while (start != std::string::npos) {
    size_t end = text.find_first_not_of("0123456789;", start + 2);
    if (end != std::string::npos && end < at && text[end] == 'm') return text.substr(start, end + 1 - start);
    if (start == 0) break;
    start = text.rfind("\x1b[", start - 1);
  }
  return {};
}

}  // namespace

TEST(ExitBannerE2E, EveryColourOfTheBannerSetsABlackBackground) {
  REQUIRE_TOOL(script_available(), "script (util-linux) is not installed");
  struct Case {
    std::string env;
    std::string name_sgr;     // before "Brevilon..."
    std::string version_sgr;  // before "Version 1.1"
  };
  const Case cases[] = {
      {"TERM=xterm-256color", "\x1b[0;38;5;231;48;5;16m", "\x1b[0;38;5;63;48;5;16m"},
      {"TERM=xterm", "\x1b[0;1;37;40m", "\x1b[0;1;34;40m"},
      {"TERM=xterm-256color NO_COLOR=1", "\x1b[0;1m", "\x1b[0;1m"},
  };
  for (const Case& c : cases) {
    std::string out = raw_run(c.env + " LANG=C.UTF-8");
    size_t name = out.find("Brevilon...");
    size_t version = out.find("Version 1.1");
    ASSERT_NE(name, std::string::npos) << c.env << "\n" << out;
    ASSERT_NE(version, std::string::npos) << c.env;
    EXPECT_EQ(last_sgr_before(out, name), c.name_sgr) << c.env;
    EXPECT_EQ(last_sgr_before(out, version), c.version_sgr) << c.env;
    // The screen given back first, and the terminal's own colours at the end.
    EXPECT_NE(out.rfind("\x1b[?1049l", name), std::string::npos) << c.env;
    EXPECT_EQ(last_sgr_before(out, out.size()), "\x1b[0m") << c.env;
  }
}

TEST(ExitBannerE2E, MetaModesOfAnXtermAreSavedSetAndGivenBackOnEveryWayOut) {
  REQUIRE_TOOL(script_available(), "script (util-linux) is not installed");
  const std::string save = "\x1b[?1034;1036s";
  const std::string set = "\x1b[?1034l\x1b[?1036h";
  const std::string restore = "\x1b[?1034;1036r";
  for (bool terminate : {false, true}) {
    std::string out = raw_run("TERM=xterm LANG=C.UTF-8", terminate);
    size_t saved = out.find(save + set);
    ASSERT_NE(saved, std::string::npos) << terminate << "\n" << out;
    size_t restored = out.find(restore, saved);
    EXPECT_NE(restored, std::string::npos) << terminate;
    // Restored with the normal screen, before anything else is printed.
    if (!terminate) {
      EXPECT_LT(restored, out.find("Brevilon..."));
    }
    EXPECT_EQ(out.find(set, saved + save.size() + set.size()), std::string::npos) << terminate;
  }
  // tmux, screen, urxvt and the Linux console have no meta mode to change,
  // and already send Esc + letter: nothing meta-related goes to them.
  for (const char* term : {"screen", "linux", "rxvt-unicode-256color"}) {
    std::string out = raw_run(std::string("TERM=") + term + " LANG=C.UTF-8");
    EXPECT_NE(out.find("Brevilon..."), std::string::npos) << term << "\n" << out;
    EXPECT_EQ(out.find("1034"), std::string::npos) << term;
    EXPECT_EQ(out.find("1036"), std::string::npos) << term;
  }
}
