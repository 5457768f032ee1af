#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "bep/bep_session.h"
#include "core/app_state.h"
#include "kohonen/koh_session.h"
#include "netfiles/net_encode.h"
#include "platform/platform.h"
#include "shell/save_commands.h"
#include "shell/status_line.h"
#include "support/net_bytes.h"
#include "support/private_device.h"
#include "support/require_tool.h"
#include "support/scripted.h"
#include "support/small_file_system.h"
#include "support/temp_dir.h"
#include "support/time_limit.h"
#include "tui/fields.h"
#include "tui/screen.h"
#include "tui/windows.h"

using namespace testing_support;

namespace {
struct SaveRun {
  Scripted s;
  TempDir dir;
  SaveRun(const char* name = "*.*") {
    app.bep_dir = dir.path().c_str();
    app.bep_name = name;
    app.koh_dir = dir.path().c_str();
    app.koh_name = name;
  }
  // Down to the File field, the name typed, Enter.
  void name(const std::string& n) {
    s.keys({key::Down});
    s.type(n);
    s.keys({key::Enter});
  }
  int bep() {
    return s.run([] { save_bep_command(); });
  }
  int koh() {
    return s.run([] { save_koh_command(); });
  }
  std::string file(const std::string& n) const { return file_bytes(dir.path() + n); }
  int files() const {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) n += e.is_regular_file();
    return n;
  }
};

// The red message windows are centred: their one line starts at column
// (80 - length) / 2 + 1 of row 13.
void expect_red_box(const std::string& line) {
  int col = (80 - static_cast<int>(line.size())) / 2 + 1;
  EXPECT_EQ(text_at(col, 13, static_cast<int>(line.size())), line);
  EXPECT_TRUE(attr_run(col - 1, 12, static_cast<int>(line.size()) + 2, 0x4F));
}
}  // namespace

TEST(SaveDialog, ShowsPathAndFileFieldsAtColumn20) {
  SaveRun r;
  EXPECT_EQ(r.bep(), -1);
  EXPECT_EQ(text_at(40, 3, 7), "[ BEP ]");
  EXPECT_EQ(cell_char(20, 3), 0xDA);
  EXPECT_EQ(cell_char(67, 6), 0xD9);
  EXPECT_EQ(text_at(21, 4, 6), " Path ");
  EXPECT_EQ(text_at(21, 5, 6), " File ");
  EXPECT_EQ(text_at(28, 4, static_cast<int>(r.dir.path().size())), r.dir.path());
  EXPECT_TRUE(attr_run(27, 4, 39, 0x2F));
  EXPECT_EQ(text_at(28, 5, 3), "*.*");
  EXPECT_TRUE(attr_run(27, 5, 39, 0x70));
}

TEST(SaveDialog, SavesTheNetAndMakesItsParadigmCurrent) {
  SaveRun r;
  r.name("first.net");
  r.bep();
  EXPECT_TRUE(r.file("first.net") == bep_file_bytes(bep_net));
  EXPECT_EQ(r.file("first.net").size(), 11994u);
  EXPECT_EQ(app.paradigm, 0);
  EXPECT_EQ(std::string(app.net_dir), r.dir.path());
  EXPECT_EQ(app.net_name, "first.net");
  EXPECT_EQ(Win_Avail, 0);
  EXPECT_EQ(Fld_Avail, 0);
  EXPECT_EQ(r.files(), 1);  // nothing left beside it

  // Saving the Kohonen net next makes Kohonen current; the main loop's
  // next turn gives the BEP proposal back its wildcard.
  app.koh_dir = r.dir.path().c_str();
  r.name("second.net");
  r.koh();
  sync_save_names();
  EXPECT_TRUE(r.file("second.net") == koh_file_bytes(koh_net));
  EXPECT_EQ(app.paradigm, 1);
  EXPECT_EQ(app.net_name, "second.net");
  EXPECT_EQ(app.koh_name, "second.net");
  EXPECT_EQ(std::string(app.koh_dir), r.dir.path());
  EXPECT_EQ(app.bep_name, "*.*");
  EXPECT_EQ(app.bep_dir, "");
}

TEST(SaveDialog, LongNamesAreKeptWhole) {
  SaveRun r;
  r.name("a-long-net-name.net");
  r.bep();
  EXPECT_EQ(r.file("a-long-net-name.net").size(), 11994u);
  EXPECT_EQ(app.net_name, "a-long-net-name.net");
}

TEST(SaveDialog, InvalidFilenameWaitsForAKeyWithoutTakingIt) {
  const char* names[] = {"*.*", "a?b", "   "};
  for (const char* n : names) {
    SCOPED_TRACE(n);
    SaveRun r(n);
    r.s.keys({key::Down, key::Enter});
    EXPECT_EQ(r.bep(), -1);
    expect_red_box("  Invalid Filename.  ");
  }
  // An empty name, and a wildcard in the path.
  SaveRun e("");
  e.s.keys({key::Down, key::Enter});
  e.bep();
  expect_red_box("  Invalid Filename.  ");
  SaveRun p("ok.net");
  p.s.type("/tmp/*/");
  p.s.keys({key::Enter});
  p.bep();
  expect_red_box("  Invalid Filename.  ");

  // The key that closes the box is the next key of the edit: here Esc.
  SaveRun r;
  r.s.keys({key::Down, key::Enter, key::Esc});
  EXPECT_EQ(r.bep(), -2);
  EXPECT_EQ(Win_Avail, 0);
  EXPECT_EQ(r.files(), 0);
  EXPECT_EQ(app.paradigm, -1);
}

TEST(SaveDialog, ExistingFileIsOverwrittenOnlyAfterYOrUpperY) {
  for (uint16_t answer : {uint16_t('y'), uint16_t('Y')}) {
    SaveRun r;
    r.dir.write("a.net", "old");
    r.name("a.net");
    r.s.keys({answer});
    r.bep();
    EXPECT_EQ(r.file("a.net").size(), 11994u);
    EXPECT_EQ(app.paradigm, 0);
  }
  SaveRun asked;
  asked.dir.write("a.net", "old");
  asked.name("a.net");
  EXPECT_EQ(asked.bep(), -1);
  expect_red_box("  File Exists.  Overwrite? (y/n)  ");
  for (uint16_t answer : {uint16_t('n'), uint16_t(key::Esc), uint16_t(key::Enter)}) {
    SCOPED_TRACE(answer);
    SaveRun r;
    r.dir.write("a.net", "old");
    r.name("a.net");
    r.s.keys({answer, key::Esc});
    EXPECT_EQ(r.bep(), -2);
    EXPECT_EQ(r.file("a.net"), "old");
    EXPECT_EQ(app.paradigm, -1);
    EXPECT_EQ(Win_Avail, 0);
  }
}

TEST(SaveDialog, EnterInThePathFieldSavesAtOnce) {
  SaveRun r("now.net");
  r.s.keys({key::Enter});
  EXPECT_EQ(r.bep(), -2);
  EXPECT_EQ(r.file("now.net").size(), 11994u);
}

TEST(SaveDialog, LeftOrRightCancelsLikeEsc) {
  for (uint16_t k : {key::Left, key::Right, key::Esc}) {
    SaveRun r;
    r.s.keys({key::Down});
    r.s.type("x.net");
    r.s.keys({k});
    EXPECT_EQ(r.bep(), -2);
    EXPECT_EQ(r.files(), 0);
    EXPECT_EQ(app.bep_name, "*.*");
    EXPECT_EQ(app.paradigm, -1);
  }
}

// A Path naming a directory is that directory, with or without its final
// "/"; any other Path is used as typed, the start of the file's name.
TEST(SaveDialog, APathNamingADirectoryIsThatDirectory) {
  struct Case {
    const char* typed;
    const char* saved;
    const char* net_dir;
  };
  const Case cases[] = {{"sub", "sub/a.net", "sub/"},
                        {"sub/", "sub/a.net", "sub/"},
                        {"pre", "prea.net", "pre"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SaveRun r("a.net");
    r.dir.make_dir("sub");
    r.s.type(r.dir.path() + c.typed);
    r.s.keys({key::Enter});
    r.bep();
    EXPECT_EQ(r.file(c.saved).size(), 11994u);
    EXPECT_EQ(std::string(app.net_dir), r.dir.path() + c.net_dir);
    EXPECT_EQ(std::string(app.net_name), "a.net");
  }
}

// The directory does not exist, so no file can be created in it.
TEST(SaveDialog, FailedSaveSaysSoAndChangesNothing) {
  for (bool answered : {false, true}) {
    SCOPED_TRACE(answered);
    SaveRun r;
    std::string missing = r.dir.path() + "missing/";
    r.s.type(missing);
    r.s.keys({key::Down});
    r.s.type("a.net");
    r.s.keys({key::Enter});
    if (!answered) {
      EXPECT_EQ(r.bep(), -1);
      expect_red_box("  Cannot Write File.  ");
      continue;
    }
    r.s.keys({'x'});  // taken by the box
    EXPECT_EQ(r.bep(), -2);
    EXPECT_EQ(Win_Avail, 0);
    EXPECT_EQ(app.paradigm, -1);
    EXPECT_EQ(std::string(app.bep_dir), r.dir.path());
    EXPECT_EQ(app.bep_name, "*.*");
    EXPECT_FALSE(std::filesystem::exists(missing));
  }
}

// A file-size limit makes the writes fail after the new file was created:
// the file being replaced stays as it was and nothing is left beside it.
TEST(SaveDialog, FailedOverwriteLeavesTheOldFile) {
  SaveRun r;
  r.dir.write("a.net", "old");
  app.net_name = "keep.net";
  r.name("a.net");
  r.s.keys({'y', 'x'});
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 1000;
  setrlimit(RLIMIT_FSIZE, &small);
  int status = r.koh();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(status, -2);
  EXPECT_EQ(r.file("a.net"), "old");
  EXPECT_EQ(r.files(), 1);
  EXPECT_EQ(app.paradigm, -1);
  EXPECT_EQ(app.net_name, "keep.net");
  EXPECT_EQ(app.koh_name, "*.*");
}

// File > Save Net > Kohonen from the menus of the running program.
TEST(SaveDialog, SaveNetFromTheFileMenuNamesTheNetOnTheStatusLine) {
  Scripted s;
  TempDir dir;
  InDir in(dir.path());
  s.type("sk");
  s.keys({key::Down});
  s.type("k.net");
  s.keys({key::Enter});
  EXPECT_EQ(s.run_program(), -1);
  EXPECT_EQ(file_bytes(dir.path() + "k.net").size(), 2650u);
  EXPECT_EQ(app.paradigm, 1);
  EXPECT_NE(row_text(24).find("Kohonen Net-K.NET "), std::string::npos) << row_text(24);
  EXPECT_EQ(app.koh_name, "k.net");
  EXPECT_EQ(std::string(app.koh_dir), dir.path());
  EXPECT_EQ(app.bep_name, "*.*");
}

// Started in a directory far deeper than the Path field is wide, the dialog
// proposes the whole directory, shows its end, and saves there.
TEST(SaveDialog, InADeepWorkingDirectoryProposesItWholeAndSavesThere) {
  TempDir d;
  const std::string deep = d.path() + d.make_deep_dir(d.path().size() + 200);
  InDir in(deep);
  const std::string mark(1, static_cast<char>(kFieldMoreMark));
  {
    Scripted shown;
    EXPECT_EQ(app.bep_dir, deep);
    shown.run([] { save_bep_command(); });
    EXPECT_EQ(text_at(28, 4, 37), mark + deep.substr(deep.size() - 36));
    EXPECT_EQ(text_at(28, 5, 4), "*.* ");
  }
  Scripted s;
  const std::string name = std::string(150, 'n') + ".net";
  s.keys({key::Down});
  s.type(name);
  s.keys({key::Enter});
  EXPECT_EQ(s.run([] { save_bep_command(); }), -2);
  EXPECT_TRUE(file_bytes(deep + name) == bep_file_bytes(bep_net));
  EXPECT_EQ(app.paradigm, 0);
  EXPECT_EQ(app.net_dir, deep);
  EXPECT_EQ(app.net_name, name);
}

// At the system's limit the dialog says the file cannot be written; the
// texts stay whole, nothing is cut into another name.
TEST(SaveDialog, PathAtTheSystemLimitIsRefusedWithAMessage) {
  SaveRun r("x.net");
  const std::string deep = r.dir.path() + r.dir.make_deep_dir(4096 - 5);
  ASSERT_EQ((deep + "x.net").size(), 4096u);  // PATH_MAX, its terminator included
  app.bep_dir = deep;
  r.s.keys({key::Enter});
  EXPECT_EQ(r.bep(), -1);
  expect_red_box("  Cannot Write File.  ");
  EXPECT_EQ(app.bep_dir, deep);
  EXPECT_EQ(app.paradigm, -1);
  // Why is said on standard error once the screen is given back.
  EXPECT_EQ(platform::exit_notes(), std::vector<std::string>{"brevilon: Save Net: cannot replace " + deep +
                                                             "x.net: File name too long"});
}

// Onto a full file system: the box of a failed save, exactly as before, and
// the cause on standard error once the screen is given back.
TEST(SaveDialog, AFullFileSystemIsNamedOnStandardError) {
  SaveRun r("x.net");
  const std::string small = r.dir.path() + "small/";
  const SmallFileSystem fs(small, "8k");
  REQUIRE_TOOL(fs.mounted(), "a small tmpfs needs root and mount(2)");
  fs.fill(64 * 1024);
  app.bep_dir = small;
  r.s.keys({key::Enter});
  EXPECT_EQ(r.bep(), -1);
  expect_red_box("  Cannot Write File.  ");
  EXPECT_EQ(platform::exit_notes(), std::vector<std::string>{"brevilon: Save Net: cannot write " + small +
                                                             "x.net: the file system is full"});
}

// Overwriting what is not a regular file (a FIFO, a device, a directory,
// also through a link) is refused with the box of a failed save, at once;
// each stays what it was.
TEST(SaveDialog, TargetsThatAreNoRegularFileAreNotWritten) {
  for (const char* name : {"fifo", "null", "to-fifo", "sub"}) {
    SCOPED_TRACE(name);
    SaveRun r;
    ASSERT_EQ(mkfifo((r.dir.path() + "fifo").c_str(), 0666), 0);
    const PrivateDevice device;
    std::filesystem::create_symlink(device.path(), r.dir.path() + "null");
    std::filesystem::create_symlink("fifo", r.dir.path() + "to-fifo");
    r.dir.make_dir("sub");
    r.name(name);
    // A directory is no file that exists: no question is asked.
    if (std::string(name) != "sub") r.s.keys({'y'});
    EXPECT_EQ(within_seconds(10,
                             [&] {
                               r.bep();
                               return find_text("  Cannot Write File.  ") ? 0 : 1;
                             }),
              0);
    EXPECT_TRUE(std::filesystem::is_fifo(r.dir.path() + "fifo"));
    EXPECT_TRUE(std::filesystem::is_character_file(device.path()));
    EXPECT_TRUE(std::filesystem::is_directory(r.dir.path() + "sub"));
    EXPECT_EQ(r.files(), 0);
  }
}

// Through a link the file it names is saved, and the link stays.
TEST(SaveDialog, SaveThroughASymlinkReplacesItsTarget) {
  SaveRun r;
  r.dir.write("real.net", "old");
  std::filesystem::create_symlink("real.net", r.dir.path() + "link.net");
  r.name("link.net");
  r.s.keys({'y'});
  r.bep();
  EXPECT_TRUE(std::filesystem::is_symlink(r.dir.path() + "link.net"));
  EXPECT_TRUE(r.file("real.net") == bep_file_bytes(bep_net));
}

// A name of 255 bytes, the longest the system allows, is saved; the new
// file made beside it on the way must not need a longer name. One byte more
// and the system refuses it.
TEST(SaveDialog, ANameAsLongAsTheSystemAllowsIsSaved) {
  const std::string longest = std::string(251, 'n') + ".net";
  SaveRun r(longest.c_str());
  r.s.keys({key::Enter});
  EXPECT_EQ(r.bep(), -2);
  EXPECT_TRUE(r.file(longest) == bep_file_bytes(bep_net));
  EXPECT_EQ(r.files(), 1);
  EXPECT_EQ(app.net_name, longest);
  SaveRun over(("n" + longest).c_str());
  over.s.keys({key::Enter});
  EXPECT_EQ(over.bep(), -1);
  expect_red_box("  Cannot Write File.  ");
}
