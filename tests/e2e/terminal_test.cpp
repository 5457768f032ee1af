// The real program in a real terminal (a tmux pane): start-up, keys as the
// terminal sends them, the way out, the shell, signals and resizing.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "support/require_tool.h"
#include "support/tmux_session.h"

using namespace testing_support;

namespace {

const char kStatusLine[] = "  F1-Help  ALT_X-Quick Exit             No Net-*.*           Dbf-*.DBF";
const char kBanner[] = "Brevilon v1.1, an AI Neural Network Simulation Program";

#define REQUIRE_TMUX() REQUIRE_TOOL(tmux_available(), "tmux is not installed")

// The program started in a pane of cols x rows, with its banner up.
struct Started {
  explicit Started(int cols = 80, int rows = 25, std::initializer_list<std::string> env = {})
      : t(cols, rows, brevilon_command(), env) {}
  bool up() { return t.started() && t.wait_for(kBanner) && t.wait_for("ALT_X-Quick Exit"); }
  TmuxSession t;
};

// Shows on one line whether the terminal is in its normal (cooked, echoing)
// mode: "modes: icanon echo" when it is.
const char kShowModes[] =
    "printf 'modes: '; stty -a | tr ' ;' '\\n\\n' | grep -x -e '-\\{0,1\\}icanon' -e "
    "'-\\{0,1\\}echo' | tr '\\n' ' '; echo; echo end-of-modes";

bool shows_normal_modes(const std::string& screen) {
  return screen.find("modes: icanon echo") != std::string::npos;
}

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

std::string read_pid(const std::string& path) {
  std::ifstream in(path);
  std::string pid;
  in >> pid;
  return pid;
}

}  // namespace

TEST(TerminalE2E, StartsWithTheStatusLineTheFileMenuAndTheBanner) {
  REQUIRE_TMUX();
  Started s;
  ASSERT_TRUE(s.up()) << s.t.capture();
  EXPECT_EQ(s.t.row(24), kStatusLine);
  EXPECT_EQ(s.t.row(0), "     File     BEP     Kohonen     BAM");
  EXPECT_TRUE(starts_with(s.t.row(2), "     ┌─ File ─┐")) << s.t.row(2);
  EXPECT_TRUE(starts_with(s.t.row(3), "     │Load Net│")) << s.t.row(3);
  EXPECT_NE(s.t.row(9).find(kBanner), std::string::npos);
  // Colours, with 256 of them the fixed entries nearest the PC's values:
  // the bar in black (16) on light grey (248), its remembered item bright
  // white (231) on green (34), the hot letters red (124), the desktop blue (19).
  std::string row0 = s.t.tmux("capture-pane -p -e -t e2e -S 0 -E 0");
  EXPECT_NE(row0.find("\x1b[38;5;16m\x1b[48;5;248m"), std::string::npos) << row0;
  EXPECT_NE(row0.find("\x1b[38;5;231m\x1b[48;5;34mFile"), std::string::npos) << row0;
  EXPECT_NE(row0.find("\x1b[38;5;124mB"), std::string::npos) << row0;
  std::string row1 = s.t.tmux("capture-pane -p -e -t e2e -S 1 -E 1");
  EXPECT_NE(row1.find("\x1b[38;5;231m\x1b[48;5;19m"), std::string::npos) << row1;
  s.t.send_keys({"M-x"});
  EXPECT_EQ(s.t.wait_exit(), 0);
}

TEST(TerminalE2E, MenusFollowArrowKeysF1AndEsc) {
  REQUIRE_TMUX();
  Started s;
  ASSERT_TRUE(s.up());
  s.t.send_keys({"Right"});
  ASSERT_TRUE(s.t.wait_for("BEP Model")) << s.t.capture();
  EXPECT_TRUE(s.t.wait_gone(kBanner));
  EXPECT_TRUE(s.t.wait_gone("─ File ─"));
  s.t.send_keys({"Left"});
  ASSERT_TRUE(s.t.wait_for("─ File ─"));
  EXPECT_TRUE(s.t.wait_gone("BEP Model"));
  s.t.send_keys({"Down"});
  std::string lit;
  for (int i = 0; i < 100 && lit.find("48;5;34mSave Net") == std::string::npos; ++i) lit = s.t.capture(true);
  EXPECT_NE(lit.find("48;5;34mSave Net"), std::string::npos) << lit;
  s.t.send_keys({"F1"});
  ASSERT_TRUE(s.t.wait_for("[ Help ]"));
  // The key that closes the help acts in the menu: Esc closes the pull-down,
  // and the bar drops it again half a second later.
  s.t.send_keys({"Escape"});
  EXPECT_TRUE(s.t.wait_gone("[ Help ]"));
  EXPECT_TRUE(s.t.wait_for("─ File ─"));
  EXPECT_EQ(s.t.row(24), kStatusLine);
  EXPECT_TRUE(s.t.running());
  s.t.send_keys({"M-x"});
  EXPECT_EQ(s.t.wait_exit(), 0);
}

TEST(TerminalE2E, AltXEndsAtOnceWithStatusZeroAndTheExitBanner) {
  REQUIRE_TMUX();
  Started s;
  ASSERT_TRUE(s.up());
  s.t.send_keys({"M-x"});
  EXPECT_EQ(s.t.wait_exit(), 0);
  std::string screen = s.t.capture();
  EXPECT_NE(screen.find("Brevilon..."), std::string::npos) << screen;
  EXPECT_NE(screen.find("Version 1.1"), std::string::npos);
}

TEST(TerminalE2E, QuitShowsTheExitBannerOnTheNormalScreen) {
  REQUIRE_TMUX();
  TmuxSession t(80, 25, brevilon_command() + "; echo status=$?; " + kShowModes);
  ASSERT_TRUE(t.wait_for(kBanner));
  t.send_keys({"q"});
  ASSERT_TRUE(t.wait_for("end-of-modes")) << t.capture();
  EXPECT_NE(t.capture().find("status=0"), std::string::npos);
  std::string screen = t.capture();
  // The start-up line stays on the normal screen, the banner follows it.
  size_t wait = screen.find("please wait...");
  size_t name = screen.find("Brevilon...");
  size_t version = screen.find("Version 1.1");
  ASSERT_NE(wait, std::string::npos) << screen;
  ASSERT_NE(name, std::string::npos) << screen;
  ASSERT_NE(version, std::string::npos) << screen;
  EXPECT_LT(wait, name);
  EXPECT_LT(name, version);
  EXPECT_EQ(screen.find("ALT_X-Quick Exit"), std::string::npos);  // alternate screen left
  EXPECT_TRUE(shows_normal_modes(screen)) << screen;
  // The banner's colours: bright white on black, then light blue on black.
  std::string coloured = t.capture(true);
  EXPECT_NE(coloured.find("\x1b[38;5;231m\x1b[48;5;16mBrevilon..."), std::string::npos) << coloured;
  EXPECT_NE(coloured.find("\x1b[38;5;63mVersion 1.1"), std::string::npos) << coloured;
}

TEST(TerminalE2E, TooSmallOrNoTerminalIsTheWrongVideoMode) {
  REQUIRE_TMUX();
  struct Case {
    int cols, rows;
    std::string redirect;
    std::string before = "";
  };
  const Case cases[] = {{79, 25, ""},
                        {80, 24, ""},
                        {80, 25, " </dev/null"},
                        {80, 25, " >/dev/null"},
                        {80, 25, "", "TERM=dumb "},  // cannot move its cursor
                        {80, 25, "", "TERM=no-such-terminal "}};
  for (const Case& c : cases) {
    std::string out_file = "/tmp/brevilon-e2e-video-" + std::to_string(getpid()) + ".out";
    std::string cmd = c.before + brevilon_command() + c.redirect;
    if (c.redirect == " >/dev/null") cmd = brevilon_command() + " >" + shell_quote(out_file);
    TmuxSession t(c.cols, c.rows, cmd + "; echo status=$?; " + kShowModes);
    ASSERT_TRUE(t.wait_for("end-of-modes")) << t.capture();
    EXPECT_NE(t.capture().find("status=1"), std::string::npos)
        << c.cols << "x" << c.rows << c.redirect << "\n"
        << t.capture();
    std::string screen = t.capture();
    if (c.redirect == " >/dev/null") {
      std::ifstream in(out_file);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(text, "\nplease wait...video must be in 80 column text mode\n");
      std::remove(out_file.c_str());
    } else {
      EXPECT_NE(screen.find("please wait...video must be in 80 column text mode"), std::string::npos)
          << screen;
    }
    EXPECT_TRUE(shows_normal_modes(screen)) << screen;
  }
}

TEST(TerminalE2E, AnEightyByTwentyFourTerminalIsToldItsSizeOnItsOwnLines) {
  REQUIRE_TMUX();
  // A new xterm or tmux window is 80 x 24.
  TmuxSession t(80, 24,
                brevilon_command() + "; echo status=$?; " + brevilon_command() +
                    " 2>/dev/null; echo status=$?");
  ASSERT_TRUE(t.wait_exit() >= 0) << t.capture();
  std::string screen = t.capture();
  // The message on standard output ends its line; standard error says why.
  const std::string first =
      "please wait...video must be in 80 column text mode\n"
      "brevilon: the terminal is 80 x 24; Brevilon needs at least 80 x 25\n"
      "brevilon: to get 80 x 25: xterm -geometry 80x25, resize -s 25 80, or --resize\n"
      "status=1\n";
  EXPECT_NE(screen.find("\n" + first), std::string::npos) << screen;
  const std::string second = "please wait...video must be in 80 column text mode\nstatus=1\n";
  EXPECT_NE(screen.find(first + "\n" + second), std::string::npos) << screen;
}

TEST(TerminalE2E, OperSysRunsTheShellAndTheScreenComesBackExactly) {
  REQUIRE_TMUX();
  Started s(80, 25, {"SHELL=/bin/sh", "ENV=", "PS1=shell$ "});
  ASSERT_TRUE(s.up());
  s.t.send_keys({"Down", "Down", "Down"});
  std::string before;
  for (int i = 0; i < 100 && before.find("48;5;34mOper Sys") == std::string::npos; ++i)
    before = s.t.capture(true);
  ASSERT_NE(before.find("48;5;34mOper Sys"), std::string::npos) << before;
  before = s.t.wait_steady(true);
  s.t.send_keys({"Enter"});
  ASSERT_TRUE(s.t.wait_for("Type 'exit' to return to Doridi Deva."));
  ASSERT_TRUE(s.t.wait_for("shell$ ")) << s.t.capture();
  // The shell starts on a blank screen, the message on its first row.
  EXPECT_EQ(s.t.row(0), "Type 'exit' to return to Doridi Deva.");
  EXPECT_EQ(s.t.row(1), "shell$");
  for (int r = 2; r < 25; ++r) EXPECT_EQ(s.t.row(r), "") << r;
  s.t.send_text("stty -a; exit");
  s.t.send_keys({"Enter"});
  ASSERT_TRUE(s.t.wait_for("ALT_X-Quick Exit")) << s.t.capture();
  EXPECT_EQ(s.t.wait_steady(true), before);
  // The program has its keys again.
  s.t.send_keys({"F1"});
  EXPECT_TRUE(s.t.wait_for("[ Help ]"));
  s.t.send_keys({"M-x"});
  EXPECT_EQ(s.t.wait_exit(), 0);
}

TEST(TerminalE2E, TermAndHangupGiveTheTerminalBack) {
  REQUIRE_TMUX();
  for (int sig : {SIGTERM, SIGHUP}) {
    std::string pid_file = "/tmp/brevilon-e2e-pid-" + std::to_string(getpid());
    std::string inner = "echo $$ > " + shell_quote(pid_file) + "; exec " + brevilon_command();
    TmuxSession t(80, 25, "sh -c " + shell_quote(inner) + "; echo status=$?; " + kShowModes);
    ASSERT_TRUE(t.wait_for(kBanner));
    std::string pid = read_pid(pid_file);
    ASSERT_FALSE(pid.empty());
    std::system(("kill -" + std::to_string(sig) + " " + pid).c_str());
    ASSERT_TRUE(t.wait_for("end-of-modes")) << t.capture();
    EXPECT_NE(t.capture().find("status=" + std::to_string(128 + sig)), std::string::npos) << t.capture();
    std::string screen = t.capture();
    EXPECT_TRUE(shows_normal_modes(screen)) << screen;
    EXPECT_EQ(screen.find("ALT_X-Quick Exit"), std::string::npos) << screen;
    std::remove(pid_file.c_str());
  }
}

TEST(TerminalE2E, ResizedTooSmallAsksForRoomAndRedrawsWhenLargeAgain) {
  REQUIRE_TMUX();
  Started s;
  ASSERT_TRUE(s.up());
  s.t.send_keys({"Right"});
  ASSERT_TRUE(s.t.wait_for("BEP Model"));
  s.t.send_keys({"Left"});
  ASSERT_TRUE(s.t.wait_gone("BEP Model"));
  std::string full = s.t.wait_steady(true);
  s.t.resize(60, 20);
  ASSERT_TRUE(s.t.wait_for("Please enlarge the terminal to 80 x 25")) << s.t.capture();
  EXPECT_EQ(s.t.capture().find("ALT_X-Quick Exit"), std::string::npos);
  // Keys still reach the program meanwhile.
  s.t.send_keys({"Right"});
  s.t.resize(100, 30);
  ASSERT_TRUE(s.t.wait_for("BEP Model")) << s.t.capture();
  EXPECT_EQ(s.t.row(24), kStatusLine);
  EXPECT_EQ(s.t.row(25), "");
  EXPECT_EQ(s.t.row(0), "     File     BEP     Kohonen     BAM");
  s.t.send_keys({"Left"});
  s.t.resize(80, 25);
  EXPECT_TRUE(s.t.wait_gone("BEP Model"));
  EXPECT_EQ(s.t.wait_steady(true), full);
  s.t.send_keys({"M-x"});
  EXPECT_EQ(s.t.wait_exit(), 0);
}

TEST(TerminalE2E, NoColorGivesTheMonochromeDisplay) {
  REQUIRE_TMUX();
  Started s(80, 25, {"NO_COLOR=1"});
  ASSERT_TRUE(s.up());
  std::string screen = s.t.wait_steady(true);
  // No colours at all (only the defaults); the selection bar is reverse video.
  EXPECT_FALSE(std::regex_search(screen, std::regex("\x1b\\[(3|4|9|10)[0-7]m"))) << screen;
  EXPECT_NE(screen.find("\x1b[7mFile"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\x1b[1mB"), std::string::npos) << screen;  // a hot letter, bold
  s.t.send_keys({"M-x"});
  EXPECT_EQ(s.t.wait_exit(), 0);
}

TEST(TerminalE2E, WithoutUtf8FramesAreTheTerminalsLineDrawing) {
  REQUIRE_TMUX();
  Started s(80, 25, {"LANG=C"});
  ASSERT_TRUE(s.up()) << s.t.capture();
  // tmux's capture shows the VT100 line-drawing set by its letters: l, q
  // and k are the corners and the line; x is the upright.
  EXPECT_TRUE(starts_with(s.t.row(2), "     lq File qk")) << s.t.row(2);
  EXPECT_NE(s.t.capture().find("x  Brevilon v1.1"), std::string::npos) << s.t.capture();
  s.t.send_keys({"M-x"});
  EXPECT_EQ(s.t.wait_exit(), 0);
}

TEST(TerminalE2E, EightColourTerminalsShowBrightColoursAsBold) {
  REQUIRE_TMUX();
  Started s(80, 25, {"TERM=screen"});
  ASSERT_TRUE(s.up());
  std::string row0 = s.t.tmux("capture-pane -p -e -t e2e -S 0 -E 0");
  EXPECT_NE(row0.find("\x1b[1m\x1b[37m\x1b[42mFile"), std::string::npos) << row0;
  s.t.send_keys({"M-x"});
  EXPECT_EQ(s.t.wait_exit(), 0);
}

TEST(TerminalE2E, CtrlCIsAKeyAndLeavesTheProgramRunning) {
  REQUIRE_TMUX();
  Started s;
  ASSERT_TRUE(s.up());
  s.t.send_keys({"C-c", "Right"});
  ASSERT_TRUE(s.t.wait_for("BEP Model"));
  EXPECT_TRUE(s.t.running());
  s.t.send_keys({"M-x"});
  EXPECT_EQ(s.t.wait_exit(), 0);
}

namespace {
// User and system time the process has used, in clock ticks.
long cpu_ticks(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string line;
  std::getline(in, line);
  size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(line.substr(close + 2));
  std::string f;
  long utime = 0, stime = 0;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::stol(f);
    if (i == 15) stime = std::stol(f);
  }
  return utime + stime;
}
}  // namespace

TEST(TerminalE2E, WaitingForAKeyBurnsNoCpu) {
  REQUIRE_TMUX();
  std::string pid_file = "/tmp/brevilon-e2e-idle-" + std::to_string(getpid());
  std::string inner = "echo $$ > " + shell_quote(pid_file) + "; exec " + brevilon_command();
  TmuxSession t(80, 25, "sh -c " + shell_quote(inner));
  ASSERT_TRUE(t.wait_for(kBanner));
  std::string pid = read_pid(pid_file);
  std::remove(pid_file.c_str());
  ASSERT_FALSE(pid.empty());
  long before = cpu_ticks(pid);
  sleep(1);
  long after = cpu_ticks(pid);
  ASSERT_GE(before, 0);
  // A loop that spun would have used the whole second (about 100 ticks).
  EXPECT_LT(after - before, 20);
  t.send_keys({"M-x"});
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(TerminalE2E, AStopAndContinueGiveTheScreenBackInRawMode) {
  REQUIRE_TMUX();
  std::string pid_file = "/tmp/brevilon-e2e-stop-" + std::to_string(getpid());
  std::string inner = "echo $$ > " + shell_quote(pid_file) + "; exec " + brevilon_command();
  TmuxSession t(80, 25, "sh -c " + shell_quote(inner));
  ASSERT_TRUE(t.wait_for(kBanner));
  std::string pid = read_pid(pid_file);
  std::remove(pid_file.c_str());
  ASSERT_FALSE(pid.empty());
  std::system(("kill -TSTP " + pid + "; sleep 0.2; kill -CONT " + pid).c_str());
  ASSERT_TRUE(t.wait_for("ALT_X-Quick Exit"));
  // Keys are read as keys again, not echoed by the terminal.
  t.send_keys({"Right"});
  ASSERT_TRUE(t.wait_for("BEP Model")) << t.capture();
  EXPECT_EQ(t.capture().find("^[[C"), std::string::npos);
  t.send_keys({"M-x"});
  EXPECT_EQ(t.wait_exit(), 0);
}

// Ctrl-C and Ctrl-\ typed while Oper Sys hands the terminal to the shell and
// while it takes it back (each in cooked mode for a moment) reach the shell
// or nothing; the program comes back every time. The shell here ends at
// once, so that the keys of each burst fall across both hand-overs.
TEST(TerminalE2E, CtrlCAroundTheOperSysHandOverNeverEndsTheProgram) {
  REQUIRE_TMUX();
  Started s(80, 25, {"SHELL=/bin/true"});
  ASSERT_TRUE(s.up());
  s.t.send_keys({"Down", "Down", "Down"});
  ASSERT_TRUE(s.t.wait_for("Oper Sys"));
  s.t.wait_steady();
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    s.t.send_keys({"Enter", "C-c", "C-\\", "C-c", "C-\\", "C-c", "C-\\", "C-c", "C-\\"});
    ASSERT_TRUE(s.t.wait_for("ALT_X-Quick Exit")) << s.t.capture();
    ASSERT_TRUE(s.t.running());
  }
  s.t.wait_steady();
  s.t.send_keys({"M-x"});
  EXPECT_EQ(s.t.wait_exit(), 0);
}

// A terminal without a way to hide its cursor (no civis) shows it where the
// program parks it, the bottom right, not at the last cell drawn; one that
// has it hides it.
TEST(TerminalE2E, ACursorThatCannotHideWaitsAtTheBottomRight) {
  REQUIRE_TMUX();
  struct Case {
    const char* term;
    const char* cursor;
  };
  for (const Case& c :
       {Case{"TERM=vt100", "1 79,24"}, Case{"TERM=xterm-mono", "1 79,24"}, Case{"TERM=tmux-256color", "0"}}) {
    SCOPED_TRACE(c.term);
    Started s(80, 25, {c.term});
    ASSERT_TRUE(s.up()) << s.t.capture();
    // The banner goes, and the File menu's highlight moves: drawn last, it
    // would hold the cursor.
    s.t.send_keys({"Escape"});
    ASSERT_TRUE(s.t.wait_gone("Brevilon v1.1"));
    s.t.send_keys({"Down"});
    s.t.wait_steady();
    std::string cursor = s.t.tmux("display-message -p -t e2e '#{cursor_flag} #{cursor_x},#{cursor_y}'");
    if (cursor.back() == '\n') cursor.pop_back();
    if (std::string(c.cursor) == "0") cursor = cursor.substr(0, 1);
    EXPECT_EQ(cursor, c.cursor);
    s.t.send_keys({"M-x"});
    EXPECT_EQ(s.t.wait_exit(), 0);
  }
}
