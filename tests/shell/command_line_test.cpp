#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "core/app_state.h"
#include "support/net_bytes.h"
#include "support/scripted.h"
#include "support/temp_dir.h"
#include "support/time_limit.h"
#include "support/tmux_session.h"
#include "support/require_tool.h"
#include "tui/utilities.h"

using namespace testing_support;

namespace {
int clicks(const Scripted& s) {
  return static_cast<int>(std::count(s.backend.tones.begin(), s.backend.tones.end(), 1500));
}
}  // namespace

TEST(NetCommandLine, BepNetIsLoadedAndNamedOnTheStatusLine) {
  Scripted s;
  TempDir dir;
  dir.write("sample.net", net_fixture("bep_sample.net"));
  EXPECT_EQ(s.run_program({dir.path() + "sample.net"}), -1);
  EXPECT_EQ(app.paradigm, 0);
  EXPECT_EQ(std::string(app.net_dir), dir.path());
  EXPECT_STREQ(app.net_name, "sample.net");
  EXPECT_NE(row_text(24).find("BEP Net-SAMPLE.NET  "), std::string::npos) << row_text(24);
  EXPECT_STREQ(app.bep_name, "sample.net");
  EXPECT_EQ(clicks(s), 0);
}

TEST(NetCommandLine, KohonenNetWithoutDirectoryKeepsAnEmptyDirectory) {
  Scripted s;
  TempDir dir;
  dir.write("koh.net", net_fixture("koh_5x5.net"));
  InDir in(dir.path());
  EXPECT_EQ(s.run_program({"koh.net"}), -1);
  EXPECT_EQ(app.paradigm, 1);
  EXPECT_STREQ(app.net_dir, "");
  EXPECT_NE(row_text(24).find("Kohonen Net-KOH.NET "), std::string::npos) << row_text(24);
  // The first turn of the main loop gave the names to the Kohonen proposal.
  EXPECT_STREQ(app.koh_name, "koh.net");
  EXPECT_STREQ(app.bep_name, "*.*");
}

// A path whose directory does not fit the 80-byte name texts still loads,
// but is not stored cut: a cut directory would have the next save write
// somewhere else. The names keep their proposals.
TEST(NetCommandLine, ANetPathTooLongToHoldLoadsWithoutNamingAnotherFile) {
  Scripted s;
  TempDir dir;
  std::string deep;
  for (int i = 0; i < 4; ++i) {
    deep += "a_directory_name_of_some_length_" + std::to_string(i) + "/";
    dir.make_dir(deep);
  }
  dir.write(deep + "sample.net", net_fixture("bep_sample.net"));
  const std::string path = dir.path() + deep + "sample.net";
  ASSERT_GT(path.size(), 80u);
  EXPECT_EQ(s.run_program({path}), -1);
  EXPECT_EQ(app.paradigm, 0);
  EXPECT_STREQ(app.net_name, "*.*");
  EXPECT_STREQ(app.bep_name, "*.*");
  char cwd[kNameSize];
  get_cur_dir(cwd);
  EXPECT_STREQ(app.net_dir, cwd);
  EXPECT_EQ(clicks(s), 0);
}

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
  for (const Case& c : {Case{"sample.net", "BEP Net-SAMPLE.NET"},
                        Case{"map.net", "Kohonen Net-MAP.NET"}}) {
    SCOPED_TRACE(c.file);
    TmuxSession t(80, 25, brevilon_command() + " " + shell_quote(dir.path() + c.file));
    ASSERT_TRUE(t.started());
    EXPECT_TRUE(t.wait_for(c.shown)) << t.capture();
    t.send_keys({"M-x"});
    EXPECT_EQ(t.wait_exit(), 0);
  }
}

// A FIFO named on the command line, as the net or as the table, is passed
// over like a file that does not open: the program starts at once.
TEST(NetCommandLine, FifoOnTheCommandLineNeverBlocks) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir.path() + "pipe.net").c_str(), 0666), 0);
  ASSERT_EQ(mkfifo((dir.path() + "pipe.dbf").c_str(), 0666), 0);
  EXPECT_EQ(within_seconds(10, [&] {
              Scripted s;
              int status = s.run_program({dir.path() + "pipe.net", dir.path() + "pipe.dbf"});
              return status == -1 && app.paradigm == -1 && app.db_open == 0 ? 0 : 1;
            }),
            0);
}
