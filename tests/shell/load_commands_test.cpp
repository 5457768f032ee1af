#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bep/bep_session.h"
#include "core/app_state.h"
#include "dbase/dbf_reader.h"
#include "shell/load_commands.h"
#include "support/load_fixtures.h"
#include "support/scripted.h"
#include "support/temp_dir.h"
#include "support/time_limit.h"
#include "tui/fields.h"
#include "tui/screen.h"
#include "tui/windows.h"

using namespace testing_support;

namespace {
// Starts in a directory of fixtures, as the program would be started there.
struct LoadTest : ::testing::Test {
  TempDir d;
  InDir in{d.path()};
  Scripted s;
  LoadTest() { write_load_fixtures(d); }
  int run(uint16_t (*command)()) {
    return s.run([&] { command(); });
  }
};
}  // namespace

TEST_F(LoadTest, LoadNetOfAFileThatIsNoNetChangesNothing) {
  bep_net.eta = 0.5f;
  s.type("notes.txt");
  s.keys({key::Enter});
  EXPECT_EQ(run(load_net_command), -1);
  EXPECT_TRUE(find_text("Not a BEP file..."));
  s.keys({'x'});
  int wins = Win_Avail;
  EXPECT_EQ(run(load_net_command), -1);  // the box took the key; a new dialog waits
  EXPECT_EQ(Win_Avail, wins + 1);
  EXPECT_EQ(app.paradigm, -1);
  EXPECT_EQ(app.net_name, "*.*");
  EXPECT_EQ(std::string(app.net_dir), d.path());
  EXPECT_EQ(bep_net.eta, 0.5f);
}

TEST_F(LoadTest, LoadNetCancelledChangesNothing) {
  s.keys({key::Esc});
  int wins = Win_Avail, fields = Fld_Avail;
  EXPECT_EQ(run(load_net_command), -2);
  EXPECT_EQ(Win_Avail, wins);
  EXPECT_EQ(Fld_Avail, fields);
  EXPECT_EQ(app.net_name, "*.*");
}

TEST_F(LoadTest, LoadNetNamesTheNetOnTheStatusLine) {
  // The list of the working directory: notes.txt, xor.DBF, xor.net.
  s.keys({key::Enter, key::Down, key::Down, key::Enter});
  EXPECT_EQ(run(load_net_command), -2);
  EXPECT_EQ(app.paradigm, 0);
  EXPECT_EQ(app.net_name, "xor.net");
  EXPECT_EQ(std::string(app.net_dir), d.path());
  EXPECT_EQ(app.bep_name, "xor.net");
  EXPECT_EQ(bep_net.eta, 0.75f);
  EXPECT_EQ(text_at(39, 24, 20), "BEP Net-XOR.NET     ");
}

TEST_F(LoadTest, LoadDbfOfAFileThatIsNoTableForgetsTheName) {
  app.dbf_name = "old.DBF";
  s.type("notes.txt");
  s.keys({key::Enter});
  EXPECT_EQ(run(load_dbf_command), -1);
  EXPECT_TRUE(find_text("Not a Database file..."));
  EXPECT_EQ(app.dbf_name, "*.DBF");
  EXPECT_EQ(std::string(app.dbf_dir), d.path());
  EXPECT_EQ(text_at(61, 24, 17), "Dbf-*.DBF        ");
  EXPECT_EQ(app.db_open, 0);
}

TEST_F(LoadTest, LoadDbfOpensTheTableAndLoadsRecordOne) {
  // The In and Out ID columns name the fields, as a net file brings them.
  for (int r = 0; r < 3; ++r) {
    std::snprintf(bep_net.cell_text[r][1].data(), 9, "%d", r + 1);
    std::snprintf(bep_net.cell_text[r][11].data(), 9, "%d", 3 - r);
  }
  bep_run.io_refresh = 0;
  s.type("xor");  // the default extension completes it
  s.keys({key::Enter});
  EXPECT_EQ(run(load_dbf_command), -2);
  EXPECT_EQ(app.db_open, 1);
  EXPECT_EQ(app.db_record, 1);
  EXPECT_EQ(app.dbf_name, "xor.DBF");
  EXPECT_EQ(std::string(app.dbf_dir), d.path());
  EXPECT_EQ(text_at(61, 24, 17), "Dbf-XOR.DBF      ");
  EXPECT_EQ(bep_run.io_refresh, 1);
  EXPECT_EQ(bep_net.inputs[0].val, 0.25f);
  EXPECT_EQ(bep_net.inputs[1].val, 0.75f);
  EXPECT_EQ(bep_net.inputs[2].val, 1.0f);
  EXPECT_EQ(bep_net.targets[0].val, 1.0f);
  EXPECT_EQ(bep_net.targets[2].val, 0.25f);
}

TEST_F(LoadTest, FromTheFileMenuPickedWithTheArrowKeys) {
  // The first key removes the start-up banner and goes on to the File menu.
  s.keys({'l', key::Enter, key::Down, key::Down, key::Enter});
  s.keys({'d', key::Enter, key::Down, key::Enter});
  EXPECT_EQ(s.run_program(), -1);
  EXPECT_EQ(row_text(24), "  F1-Help  ALT_X-Quick Exit            BEP Net-XOR.NET       Dbf-XOR.DBF        ");
  EXPECT_EQ(app.db_open, 1);
}

// A FIFO (or a device) typed as the file name is no net and no table: the
// boxes for a file that does not open, at once, with no writer needed.
TEST_F(LoadTest, FifoOrDeviceTypedInLoadNetOrLoadDbfNeverBlocks) {
  ASSERT_EQ(mkfifo((d.path() + "pipe").c_str(), 0666), 0);
  ASSERT_EQ(symlink("/dev/zero", (d.path() + "zero").c_str()), 0);
  for (const char* name : {"pipe", "zero"}) {
    EXPECT_EQ(within_seconds(10,
                             [&] {
                               s.type(name);
                               s.keys({key::Enter});
                               run(load_net_command);
                               return find_text("Not a BEP file...") && app.paradigm == -1 ? 0 : 1;
                             }),
              0)
        << name;
    EXPECT_EQ(within_seconds(10,
                             [&] {
                               s.type(name);
                               s.keys({key::Enter});
                               run(load_dbf_command);
                               return find_text("Not a Database file...") && app.db_open == 0 ? 0 : 1;
                             }),
              0)
        << name;
  }
}

// Started in a directory far deeper than the fields are wide, Load Net and
// Load DBF list it, load from it and keep its whole path.
TEST(LoadFromADeepDirectory, ListsItAndLoadsFromIt) {
  TempDir d;
  const std::string deep = d.path() + d.make_deep_dir(d.path().size() + 260);
  const std::string net = std::string(70, 'x') + ".net";
  write_load_fixtures(d);
  for (const char* f : {"xor.net", "xor.DBF"})
    std::rename((d.path() + f).c_str(), (deep + (f[4] == 'n' ? net : std::string(f))).c_str());
  InDir in(deep);
  Scripted s;
  EXPECT_EQ(app.net_dir, deep);
  // The list of the working directory: xor.DBF, then the net, its long name
  // shown by its end within the screen's columns.
  s.keys({key::Enter});
  EXPECT_EQ(s.run([] { load_net_command(); }), -1);
  const std::string mark(1, static_cast<char>(kFieldMoreMark));
  EXPECT_EQ(text_at(22, 7, 8), "xor.DBF ");
  EXPECT_EQ(text_at(22, 8, 56), mark + net.substr(net.size() - 55));
  EXPECT_EQ(cell_char(79, 8), 0xB3);  // the list's right frame, on the screen's last column

  Scripted t;
  t.keys({key::Enter, key::Down, key::Enter});
  EXPECT_EQ(t.run([] { load_net_command(); }), -2);
  EXPECT_EQ(app.paradigm, 0);
  EXPECT_EQ(bep_net.eta, 0.75f);
  EXPECT_EQ(app.net_dir, deep);
  EXPECT_EQ(app.net_name, net);
  EXPECT_EQ(app.bep_dir, deep);
  t.keys({key::Enter, key::Enter});
  EXPECT_EQ(t.run([] { load_dbf_command(); }), -2);
  EXPECT_EQ(app.db_open, 1);
  EXPECT_EQ(app.db_table->path, deep + "xor.DBF");
  EXPECT_EQ(app.dbf_dir, deep);
  EXPECT_EQ(app.dbf_name, "xor.DBF");
}

// A net at a path of 4,095 bytes, the longest the system opens, loads; one
// byte more and the picker says the file does not exist, as it does for
// any path the system refuses.
TEST(LoadFromADeepDirectory, APathAtTheSystemLimitIsRefusedWithAMessage) {
  TempDir d;
  const std::string deep = d.path() + d.make_deep_dir(4095 - 7);
  d.write(deep.substr(d.path().size()) + "xor.net", tiny_bep_net(0.75f));
  ASSERT_EQ((deep + "xor.net").size(), 4095u);
  Scripted s;
  app.net_dir = deep;
  app.net_name = "xor.net";
  s.keys({key::Enter});
  EXPECT_EQ(s.run([] { load_net_command(); }), -2);
  EXPECT_EQ(app.paradigm, 0);
  EXPECT_EQ(app.net_dir, deep);
  Scripted t;
  app.net_dir = deep;
  app.net_name = "xor.nets";
  t.keys({key::Enter});
  EXPECT_EQ(t.run([] { load_net_command(); }), -1);
  EXPECT_TRUE(find_text("  File does not Exist.  "));
  EXPECT_EQ(app.paradigm, -1);
}
