/*
 * Checks what the program does with the files named as its arguments, a net first and then a
 * table. The NetCommandLine tests run it inside the test process on a scripted backend, then read
 * the global app, the rows of the screen, the tones and the notes kept for the exit. A status of
 * -1 means the run stopped because no scripted key was left, so the screen and app can still be
 * examined. The NetCommandLineTmux tests start the program in an 80 by 25 terminal instead and
 * watch it from outside.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "platform/platform.h"
#include "support/net_bytes.h"
#include "support/require_tool.h"
#include "support/scripted.h"
#include "support/temp_dir.h"
#include "support/time_limit.h"
#include "support/tmux_session.h"
#include "tui/utilities.h"

using namespace testing_support;

namespace {
// Counts the 1500 tones alone, since the backend records other tones in the same list. A file that
// fails to load sounds this one.
int clicks(const Scripted& s) {
  return static_cast<int>(std::count(s.backend.tones.begin(), s.backend.tones.end(), 1500));
}
}  // namespace

// The argument is split at its last slash into app.net_dir, which keeps the slash, and
// app.net_name. The names keep their case and only the status line shows them in capitals.
TEST(NetCommandLine, BepNetIsLoadedAndNamedOnTheStatusLine) {
  Scripted s;
  TempDir dir;
  dir.write("sample.net", net_fixture("bep_sample.net"));
  EXPECT_EQ(s.run_program({dir.path() + "sample.net"}), -1);
  EXPECT_EQ(app.paradigm, 0);
  EXPECT_EQ(std::string(app.net_dir), dir.path());
  EXPECT_EQ(app.net_name, "sample.net");
  EXPECT_NE(row_text(24).find("BEP Net-SAMPLE.NET  "), std::string::npos) << row_text(24);
  EXPECT_EQ(app.bep_name, "sample.net");
  EXPECT_EQ(clicks(s), 0);
}

TEST(NetCommandLine, KohonenNetWithoutDirectoryKeepsAnEmptyDirectory) {
  Scripted s;
  TempDir dir;
  dir.write("koh.net", net_fixture("koh_5x5.net"));
  // The net is named without a directory, so the run has to start where the file lies.
  InDir in(dir.path());
  EXPECT_EQ(s.run_program({"koh.net"}), -1);
  EXPECT_EQ(app.paradigm, 1);
  EXPECT_EQ(app.net_dir, "");
  EXPECT_NE(row_text(24).find("Kohonen Net-KOH.NET "), std::string::npos) << row_text(24);
  // The first turn of the main loop gave the names to the Kohonen proposal.
  EXPECT_EQ(app.koh_name, "koh.net");
  EXPECT_EQ(app.bep_name, "*.*");
}

// A net and a table at paths far longer than the screen load and are held
// whole: the next save proposes the very directory the net came from.
TEST(NetCommandLine, NetAndTableAtLongPathsAreHeldWhole) {
  Scripted s;
  TempDir dir;
  std::string deep;
  // Each pass adds one level of 34 characters and makes it before going deeper, so a parent exists
  // before its child. Six levels give 204 characters, which passes the 200 checked below whatever
  // the temp directory is called.
  for (int i = 0; i < 6; ++i) {
    deep += "a_directory_name_of_some_length_" + std::to_string(i) + "/";
    dir.make_dir(deep);
  }
  const std::string net_name = "a_net_whose_name_is_longer_than_its_slot.net";
  dir.write(deep + net_name, net_fixture("bep_sample.net"));
  // The table is copied beside the net, so both directories in app must come out as the same long
  // path.
  dir.write(deep + "xor.dbf", file_bytes(std::string(BREVILON_SOURCE_DIR) + "/samples/xor.dbf"));
  const std::string path = dir.path() + deep;
  ASSERT_GT(path.size(), 200u);
  EXPECT_EQ(s.run_program({path + net_name, path + "xor.dbf"}), -1);
  EXPECT_EQ(app.paradigm, 0);
  EXPECT_EQ(app.net_dir, path);
  EXPECT_EQ(app.net_name, net_name);
  EXPECT_EQ(app.bep_dir, path);
  EXPECT_EQ(app.bep_name, net_name);
  EXPECT_EQ(app.db_open, 1);
  EXPECT_EQ(app.dbf_dir, path);
  EXPECT_EQ(app.dbf_name, "xor.dbf");
  // The status line's slot shows a cut name with a mark.
  EXPECT_NE(row_text(24).find("BEP Net-A_NET_WHOSE~  Dbf-XOR.DBF "), std::string::npos) << row_text(24);
  EXPECT_EQ(clicks(s), 0);
  EXPECT_TRUE(platform::exit_notes().empty());
}

// Both arguments are bad, yet a single click is expected: once the net fails, the table is not
// tried and adds no click of its own.
TEST(NetCommandLine, BadNetFileClicksOnceAndIgnoresTheTable) {
  Scripted s;
  TempDir dir;
  dir.write("bad.net", "Koh v1.0 and then some");
  EXPECT_EQ(s.run_program({dir.path() + "bad.net", dir.path() + "none.dbf"}), -1);
  EXPECT_EQ(clicks(s), 1);
  EXPECT_EQ(app.paradigm, -1);
  EXPECT_NE(row_text(24).find("No Net-*.*"), std::string::npos);
}

TEST(NetCommandLineTmux, StatusLineNamesTheNetGivenOnTheCommandLine) {
  REQUIRE_TOOL(tmux_available(), "tmux is not installed");
  TempDir dir;
  dir.write("sample.net", net_fixture("bep_sample.net"));
  dir.write("map.net", net_fixture("koh_20x49.net"));
  struct Case {
    const char* file;
    const char* shown;
  };
  // Each case starts a session of its own, because the program takes its arguments only at the
  // start. One net of each paradigm shows that the label follows the kind of net in the file.
  for (const Case& c : {Case{"sample.net", "BEP Net-SAMPLE.NET"}, Case{"map.net", "Kohonen Net-MAP.NET"}}) {
    SCOPED_TRACE(c.file);
    TmuxSession t(80, 25, brevilon_command() + " " + shell_quote(dir.path() + c.file));
    ASSERT_TRUE(t.started());
    EXPECT_TRUE(t.wait_for(c.shown)) << t.capture();
    // Alt-X is the quick exit, which ends the program with status 0.
    t.send_keys({"M-x"});
    EXPECT_EQ(t.wait_exit(), 0);
  }
}

// A FIFO named on the command line, as the net or as the table, is passed
// over like a file that does not open: the program starts at once.
TEST(NetCommandLine, FifoOnTheCommandLineNeverBlocks) {
  TempDir dir;
  // Opening a FIFO for reading normally waits until some writer opens it. Nobody writes to these
  // two, so a plain open would hang the start.
  ASSERT_EQ(mkfifo((dir.path() + "pipe.net").c_str(), 0666), 0);
  ASSERT_EQ(mkfifo((dir.path() + "pipe.dbf").c_str(), 0666), 0);
  // The time limit turns a hang into a failed test. The function returns 0 only if the run ended
  // as expected with neither net nor table loaded, so a wrong state fails as well.
  EXPECT_EQ(within_seconds(10,
                           [&] {
                             Scripted s;
                             int status = s.run_program({dir.path() + "pipe.net", dir.path() + "pipe.dbf"});
                             return status == -1 && app.paradigm == -1 && app.db_open == 0 ? 0 : 1;
                           }),
            0);
}

// A file named on the command line that does not load clicks, and says on
// standard error, once the program has ended, which file and why.
TEST(NetCommandLine, AFileThatDoesNotLoadIsNamedOnStandardErrorWithWhy) {
  TempDir dir;
  dir.write("sample.net", net_fixture("bep_sample.net"));
  dir.write("bad.net", "Koh v1.0 and then some");
  dir.write("notes.dbf", "no table at all, only words");
  dir.make_dir("nets.net");
  // The five characters of x.net bring the path to exactly 4096, one more than the 4095 the system
  // opens. The size is asserted because the expected note depends on it.
  const std::string too_long = dir.path() + dir.make_deep_dir(4096 - 5) + "x.net";
  ASSERT_EQ(too_long.size(), 4096u);
  const std::string net = dir.path() + "sample.net";
  // Starts from a valid net and changes a single byte, so the file is still recognised as a net
  // and is refused for its grid alone: 23 rows against the 22 allowed.
  std::string grid = net_fixture("koh_3x4.net");
  grid[282] = 23;  // rows beyond the grid's storage
  dir.write("grid.net", grid);
  // Holds the arguments of one run and the notes it must leave, in order and without the program's
  // prefix. The first note also labels the case, so notes must not be empty.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> notes;
  };
  // Cases that start with the valid net reach the table, the others stop at the net. A table name
  // without an extension is completed before it is looked up, so "none" is reported as "none.DBF".
  const Case cases[] = {
      {{dir.path() + "none.net"}, {dir.path() + "none.net: not found"}},
      {{dir.path() + "bad.net", dir.path() + "none.dbf"},
       {dir.path() + "bad.net: not a net file",
        dir.path() + "none.dbf: not opened, since the net " + dir.path() + "bad.net did not load"}},
      // A table given as the net.
      {{dir.path() + "notes.dbf"}, {dir.path() + "notes.dbf: not a net file"}},
      {{dir.path() + "grid.net"},
       {dir.path() +
        "grid.net: not a net this program can use (a Kohonen grid beyond 22 x 50, or a row, layer or step "
        "index outside the net)"}},
      {{dir.path() + "nets.net"}, {dir.path() + "nets.net: a directory, not a file"}},
      {{too_long}, {too_long + ": cannot be read: File name too long"}},
      {{net, dir.path() + "none.dbf"}, {dir.path() + "none.dbf: not found"}},
      {{net, dir.path() + "none"}, {dir.path() + "none.DBF: not found"}},
      {{net, dir.path() + "notes.dbf"}, {dir.path() + "notes.dbf: not a dBASE III table"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notes[0]);
    Scripted s;
    EXPECT_EQ(s.run_program(c.args), -1);
    // One click per run, even in the case that leaves two notes.
    EXPECT_EQ(clicks(s), 1);
    std::vector<std::string> said;
    for (const std::string& note : c.notes) said.push_back("brevilon: " + note);
    // Compares the whole list, so an extra note, a different order or one left over from the
    // previous case fails.
    EXPECT_EQ(platform::exit_notes(), said);
  }
}

TEST(NetCommandLineTmux, TheNoteIsWrittenToStandardErrorAfterTheScreen) {
  REQUIRE_TOOL(tmux_available(), "tmux is not installed");
  TempDir dir;
  dir.write("sample.net", net_fixture("bep_sample.net"));
  const std::string err = dir.path() + "err.txt";
  // Standard error goes to a file, which keeps it apart from the screen that tmux captures.
  TmuxSession t(80, 25,
                brevilon_command() + " " + shell_quote(dir.path() + "sample.net") + " " +
                    shell_quote(dir.path() + "none.dbf") + " 2>" + shell_quote(err));
  ASSERT_TRUE(t.started());
  // Waiting for the status line proves that the arguments have been handled. Without it, the empty
  // file checked next could just mean that the program had not got that far.
  EXPECT_TRUE(t.wait_for("BEP Net-SAMPLE.NET")) << t.capture();
  EXPECT_EQ(file_bytes(err), "");  // nothing while the screen is taken over
  t.send_keys({"M-x"});
  // The note is written as the program ends, so the file is read only after the exit.
  EXPECT_EQ(t.wait_exit(), 0);
  EXPECT_EQ(file_bytes(err), "brevilon: " + dir.path() + "none.dbf: not found\n");
}
