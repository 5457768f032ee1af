// The three programs' manners on the command line: --help and --version on
// standard output with status 0, an unknown option one line with status 2,
// and none of them takes the screen.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/require_tool.h"
#include "support/run_tool.h"
#include "support/tmux_session.h"

using namespace testing_support;

namespace {
const char* const kPrograms[] = {"brevilon", "brevilon-train", "brevilon-dbf"};

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

TEST(CommandLineE2E, HelpVersionAndUnknownOptionsOfEveryProgram) {
  for (const std::string name : kPrograms) {
    for (const char* help_option : {"--help", "-h"}) {
      ToolRun help = run_tool(built_tool(name), {help_option});
      EXPECT_EQ(help.status, 0) << name;
      EXPECT_TRUE(starts_with(help.out, "usage: " + name + " ")) << name << "\n" << help.out;
      EXPECT_NE(help.out.find("--version"), std::string::npos) << name;
      EXPECT_EQ(help.err, "") << name;
      // Every line fits the 80 columns the simulator needs, with one to spare.
      std::istringstream lines(help.out);
      for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << name << ": " << line;
    }

    for (const char* version_option : {"--version", "-V"}) {
      ToolRun version = run_tool(built_tool(name), {version_option});
      EXPECT_EQ(version.status, 0) << name;
      EXPECT_EQ(version.out, name + " 1.1\n");
      EXPECT_EQ(version.err, "") << name;
    }

    for (const char* bad : {"--no-such-option", "-z"}) {
      ToolRun wrong = run_tool(built_tool(name), {bad});
      EXPECT_EQ(wrong.status, 2) << name << " " << bad;
      EXPECT_EQ(wrong.out, "") << name << " " << bad;
      EXPECT_EQ(wrong.err, name + ": unknown option " + bad + "; try '" + name + " --help'\n");
    }
  }
}

TEST(CommandLineE2E, TheSimulatorAnswersInATerminalWithoutTakingTheScreen) {
  REQUIRE_TOOL(tmux_available(), "tmux is not installed");
  // Even with a net file named beside the option: nothing but the answer
  // is printed, on the normal screen.
  TmuxSession t(80, 25,
                brevilon_command() + " --help x.net; echo status=$?; " + brevilon_command() +
                    " --version; echo status=$?; " + brevilon_command() + " x.net --bogus; echo status=$?");
  ASSERT_GE(t.wait_exit(), 0) << t.capture();
  std::string screen = t.capture();
  EXPECT_TRUE(starts_with(screen, "usage: brevilon [")) << screen;
  EXPECT_NE(screen.find("\nstatus=0\nbrevilon 1.1\nstatus=0\nbrevilon: unknown option --bogus; try 'brevilon "
                        "--help'\n"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("\nstatus=2\n"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("please wait"), std::string::npos) << screen;
  EXPECT_EQ(t.capture(true).find("\x1b["), std::string::npos);
}
