#include "core/replace_file.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "support/private_device.h"
#include "support/require_tool.h"
#include "support/run_tool.h"
#include "support/small_file_system.h"
#include "support/temp_dir.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs fn in a child process, as the unprivileged user when as_nobody and
// the tests run as root; the child's exit status, or -1 when it had to be
// killed after seconds (it hung) or died of a signal.
int in_child(const std::function<int()>& fn, bool as_nobody = false, int seconds = 10) {
  pid_t pid = fork();
  if (pid == 0) {
    if (as_nobody && geteuid() == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
    }
    _exit(fn());
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A directory anyone may write to, for the unprivileged cases.
void open_to_all(const TempDir& dir) { chmod(dir.path().c_str(), 0777); }

}  // namespace

TEST(ReplaceFile, SymlinkIsFollowedAndStays) {
  TempDir dir;
  dir.make_dir("real");
  dir.write("real/a.net", "old");
  fs::create_symlink("real/a.net", dir.path() + "link.net");
  fs::create_symlink("link.net", dir.path() + "chain.net");
  ASSERT_TRUE(replace_file(dir.path() + "chain.net", "new"));
  EXPECT_TRUE(fs::is_symlink(dir.path() + "link.net"));
  EXPECT_TRUE(fs::is_symlink(dir.path() + "chain.net"));
  EXPECT_EQ(file_contents(dir.path() + "real/a.net"), "new");
  EXPECT_EQ(entries(dir.path() + "real"), std::vector<std::string>{"a.net"});
}

// A link to a file not yet there makes that file, as a plain write would.
TEST(ReplaceFile, DanglingSymlinkMakesItsTarget) {
  TempDir dir;
  fs::create_symlink(dir.path() + "made.net", dir.path() + "link.net");
  ASSERT_TRUE(replace_file(dir.path() + "link.net", "new"));
  EXPECT_TRUE(fs::is_symlink(dir.path() + "link.net"));
  EXPECT_EQ(file_contents(dir.path() + "made.net"), "new");
}

TEST(ReplaceFile, HardLinksAllSeeTheNewContent) {
  TempDir dir;
  dir.write("a.net", "the old content, longer than the new");
  fs::create_hard_link(dir.path() + "a.net", dir.path() + "b.net");
  ASSERT_TRUE(replace_file(dir.path() + "a.net", "new"));
  EXPECT_EQ(file_contents(dir.path() + "a.net"), "new");
  EXPECT_EQ(file_contents(dir.path() + "b.net"), "new");
  EXPECT_EQ(fs::hard_link_count(dir.path() + "a.net"), 2u);
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"a.net", "b.net"}));
}

// What is not a regular file is refused and stays what it was; none of it
// may block (a FIFO without a reader would hold a plain open for ever).
TEST(ReplaceFile, OnlyRegularFilesAreReplaced) {
  TempDir dir;
  dir.make_dir("sub");
  ASSERT_EQ(mkfifo((dir.path() + "fifo").c_str(), 0666), 0);
  const PrivateDevice device;
  fs::create_symlink(device.path(), dir.path() + "null");
  fs::create_symlink("fifo", dir.path() + "to-fifo");
  struct Case {
    std::string path;
    fs::file_type stays;
  };
  const Case cases[] = {{dir.path() + "sub", fs::file_type::directory},
                        {dir.path() + "fifo", fs::file_type::fifo},
                        {dir.path() + "to-fifo", fs::file_type::fifo},
                        {dir.path() + "null", fs::file_type::character},
                        {device.path(), fs::file_type::character}};
  for (const Case& c : cases) {
    std::string error;
    const int in_time = in_child([&] { return replace_file(c.path, "new", &error) ? 1 : 0; });
    EXPECT_EQ(in_time, 0) << c.path;
    if (in_time != 0) continue;
    EXPECT_FALSE(replace_file(c.path, "new", &error)) << c.path;
    EXPECT_EQ(error.rfind("cannot replace " + c.path + ": it is ", 0), 0u) << error;
    EXPECT_EQ(fs::status(c.path).type(), c.stays) << c.path;
    EXPECT_EQ(in_child([&] { return check_replaceable(c.path) ? 1 : 0; }), 0) << c.path;
  }
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"fifo", "null", "sub", "to-fifo"}));
}

// A file its user may not write is refused exactly as a truncating write
// would refuse it: the unprivileged user is refused, root is not (and the
// file keeps its mode).
TEST(ReplaceFile, ReadOnlyFileIsReplacedOnlyWhereAWriteWouldBeAllowed) {
  TempDir dir;
  open_to_all(dir);
  dir.write("a.net", "old");
  chmod((dir.path() + "a.net").c_str(), 0444);
  chown((dir.path() + "a.net").c_str(), 65534, 65534);
  EXPECT_EQ(in_child([&] { return replace_file(dir.path() + "a.net", "new") ? 1 : 0; }, true), 0);
  EXPECT_EQ(in_child([&] { return check_replaceable(dir.path() + "a.net") ? 1 : 0; }, true), 0);
  EXPECT_EQ(file_contents(dir.path() + "a.net"), "old");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"a.net"});
  if (geteuid() != 0) return;
  ASSERT_TRUE(replace_file(dir.path() + "a.net", "new"));
  EXPECT_EQ(file_contents(dir.path() + "a.net"), "new");
  struct stat st;
  ASSERT_EQ(stat((dir.path() + "a.net").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(st.st_uid, 65534u);  // root's save leaves the owner as it was
}

// The unprivileged user in a directory it may write: its own file, and a
// file of root's it may read but not write.
TEST(ReplaceFile, UnprivilegedUserReplacesItsOwnFilesOnly) {
  TempDir dir;
  open_to_all(dir);
  dir.write("root.net", "old");
  chmod((dir.path() + "root.net").c_str(), 0644);
  EXPECT_EQ(in_child([&] { return replace_file(dir.path() + "own.net", "1") ? 1 : 0; }, true), 1);
  EXPECT_EQ(in_child([&] { return replace_file(dir.path() + "own.net", "2") ? 1 : 0; }, true), 1);
  EXPECT_EQ(file_contents(dir.path() + "own.net"), "2");
  if (geteuid() == 0) {
    EXPECT_EQ(in_child([&] { return replace_file(dir.path() + "root.net", "new") ? 1 : 0; }, true), 0);
    EXPECT_EQ(file_contents(dir.path() + "root.net"), "old");
  }
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"own.net", "root.net"}));
}

// A signal that ends the program during a save leaves nothing beside the
// target: an unnamed new file vanishes with the program (the old file
// stays), and where the new file has a name the signal waits until it is
// in place.
TEST(ReplaceFile, SigtermDuringASaveLeavesNoNewFile) {
  for (bool unnamed : {true, false}) {
    TempDir dir;
    dir.write("a.net", "old");
    pid_t pid = fork();
    if (pid == 0) {
      Replace_Unnamed_Files = unnamed;
      replace_file_with(dir.path() + "a.net", [](int fd) {
        if (!write_all(fd, "ne", 2)) return false;
        kill(getpid(), SIGTERM);
        return write_all(fd, "w", 1);
      });
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << unnamed;
    EXPECT_EQ(file_contents(dir.path() + "a.net"), unnamed ? "old" : "new");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"a.net"}) << unnamed;
  }
}

// Even a kill that cannot be caught leaves no file when the new one has no
// name until the rename.
TEST(ReplaceFile, SigkillDuringAnUnnamedSaveLeavesTheOldFileAlone) {
  TempDir dir;
  dir.write("a.net", "old");
  pid_t pid = fork();
  if (pid == 0) {
    replace_file_with(dir.path() + "a.net", [](int fd) {
      write_all(fd, "ne", 2);
      kill(getpid(), SIGKILL);
      return true;
    });
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(file_contents(dir.path() + "a.net"), "old");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"a.net"});
}

// Files left by a program killed while saving never stop a later save.
TEST(ReplaceFile, LeftoversOfEarlierSavesDoNotStopASave) {
  TempDir dir;
  for (int n = 0; n < 100; ++n) dir.write(".a.net.new" + std::to_string(n), "x");
  for (int n = 0; n < 5; ++n)
    dir.write(".a.net.new" + std::to_string(getpid()) + "-" + std::to_string(n), "x");
  Replace_Unnamed_Files = false;
  EXPECT_TRUE(replace_file(dir.path() + "a.net", "new"));
  Replace_Unnamed_Files = true;
  EXPECT_EQ(file_contents(dir.path() + "a.net"), "new");
  EXPECT_EQ(entries(dir.path()).size(), 106u);
}

TEST(ReplaceFile, ErrorTextsNameTheCause) {
  EXPECT_EQ(file_error_text(ENOSPC), "the file system is full");
  EXPECT_EQ(file_error_text(EROFS), "the file system is read-only");
  EXPECT_EQ(file_error_text(EACCES), "Permission denied");
}

// A small file system filled up: the save says so and changes nothing.
TEST(ReplaceFile, FullFileSystemIsNamedAndLeavesTheOldFile) {
  TempDir dir;
  const std::string small = dir.path() + "small/";
  const SmallFileSystem fs(small, "64k");
  REQUIRE_TOOL(fs.mounted(), "a small tmpfs needs root and mount(2)");
  std::string error;
  EXPECT_TRUE(replace_file(small + "a.net", "old"));
  fs.fill(256 * 1024);
  for (bool unnamed : {true, false}) {
    Replace_Unnamed_Files = unnamed;
    EXPECT_FALSE(replace_file(small + "a.net", std::string(100 * 1024, 'n'), &error));
    EXPECT_EQ(error, "cannot write " + small + "a.net: the file system is full");
    EXPECT_EQ(file_contents(small + "a.net"), "old");
    EXPECT_EQ(entries(small), (std::vector<std::string>{"a.net", "filler"}));
  }
  Replace_Unnamed_Files = true;
}

// A target of the longest name the system allows is replaced also where the
// new file needs a name of its own (which then is a short one).
TEST(ReplaceFile, LongestNameIsReplacedWithOrWithoutUnnamedFiles) {
  for (bool unnamed : {true, false}) {
    TempDir dir;
    const std::string longest = std::string(251, 'n') + ".net";
    dir.write(longest, "old");
    Replace_Unnamed_Files = unnamed;
    EXPECT_TRUE(replace_file(dir.path() + longest, "new")) << unnamed;
    Replace_Unnamed_Files = true;
    EXPECT_EQ(file_contents(dir.path() + longest), "new");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{longest});
  }
}
