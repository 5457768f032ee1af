// The way out on a real terminal (a pseudo-terminal of the test's own): the
// keys typed while the program leaves are the shell's, never a signal that
// ends it or cuts its banner short.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/pty_session.h"
#include "support/tmux_session.h"

using namespace testing_support;

namespace {
const char kBanner[] = "Brevilon v1.1, an AI Neural Network Simulation Program";
const char kLastLine[] = "No telephone support";
}  // namespace

// Ctrl-C and Ctrl-\ are signals again once the terminal is back in its
// normal mode; typed 20 times right after Quit or Alt-X (while the terminal
// takes what the program writes), none of them may end the program or cut
// its exit banner short. The keys stop once the banner has come: from then
// on they are the shell's. A key that reaches the driver after the program
// has given the keyboard back, before the test has read the banner, makes
// the driver discard the banner as it discards any unread output: such a
// run shows nothing of the banner, and another is made in its place.
TEST(QuitKeysE2E, CtrlCOrCtrlBackslashRightAfterAQuitLeaveStatusZeroAndTheWholeBanner) {
  struct Case {
    const char* name;
    const char* quit;
    const char* key;
  };
  const Case cases[] = {{"Q, then Ctrl-C", "q", "\x03"},
                        {"Q, then Ctrl-\\", "q", "\x1c"},
                        {"Alt-X, then Ctrl-C", "\x1bx", "\x03"},
                        {"Alt-X, then Ctrl-\\", "\x1bx", "\x1c"}};
  for (const Case& c : cases) {
    int whole = 0;
    for (int run = 0; run < 20 && whole < 5; ++run) {
      SCOPED_TRACE(std::string(c.name) + ", run " + std::to_string(run));
      PtySession p(brevilon_command());
      ASSERT_TRUE(p.wait_for(kBanner)) << p.output();
      // Q takes the start-up banner away and quits from the File menu.
      p.send(c.quit);
      for (int i = 0; i < 20 && p.output().find(kLastLine) == std::string::npos; ++i) {
        p.send(c.key);
        usleep(100);
        p.take_output();
      }
      ASSERT_EQ(p.wait_exit(), 0) << p.output();
      const std::string& out = p.output();
      const size_t name = out.find("Brevilon...", out.find(kBanner));
      const size_t version = out.find("Version 1.1", name);
      const size_t last = out.find(kLastLine, version);
      if (last == std::string::npos && p.output_flushes() > 0) continue;
      EXPECT_NE(name, std::string::npos) << out;
      EXPECT_NE(version, std::string::npos) << out;
      EXPECT_NE(last, std::string::npos) << out;
      ++whole;
    }
    EXPECT_EQ(whole, 5) << c.name << ": too many runs whose output the driver discarded";
  }
}
