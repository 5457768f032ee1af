#include "core/save_leftovers.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/regular_file.h"
#include "core/replace_file.h"
#include "platform/platform.h"
#include "support/run_tool.h"
#include "support/scripted.h"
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

// Content of a length with no repeating block, so that a mix of two shows.
std::string content(std::size_t size, char seed) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + i * 7 + i / 251);
  return s;
}

// The notes the code under test gives the user, kept while the object lives.
struct Notes {
  Notes() : previous(File_Note_Hook) {
    kept().clear();
    File_Note_Hook = [](const std::string& note) { kept().push_back(note); };
  }
  ~Notes() { File_Note_Hook = previous; }
  static std::vector<std::string>& kept() {
    static std::vector<std::string> notes;
    return notes;
  }
  void (*previous)(const std::string&);
};

// Runs fn in a child that is killed (SIGKILL) at the kill_at-th step of a
// rewrite in place (0 for the first), or runs to its end when there are
// fewer steps; the number of steps the child reached.
int steps_of_killed_child(int kill_at, bool unnamed, const std::function<void()>& fn) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    static int at, reached, out;
    at = kill_at;
    reached = 0;
    out = fds[1];
    Replace_Unnamed_Files = unnamed;
    Rewrite_Step_Hook = [](RewriteStep) {
      // One byte a step, written before the kill, tells the parent.
      [[maybe_unused]] ssize_t n = write(out, "s", 1);
      if (reached++ == at) raise(SIGKILL);
    };
    fn();
    _exit(0);
  }
  close(fds[1]);
  int steps = 0;
  char c;
  while (read(fds[0], &c, 1) == 1) ++steps;
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return steps;
}

std::string read_through_open(const std::string& path, std::string* why = nullptr) {
  const int fd = open_regular_file(path.c_str(), why);
  if (fd < 0) return "(refused)";
  close(fd);
  return file_contents(path);
}

}  // namespace

// A file with two links rewritten in place and killed at every step of the
// rewrite (with unnamed new files and with named ones): the next program
// that opens it finds the old content whole, put back from its copy, until
// the copy is gone, and the new content whole from then on; the next save
// leaves nothing beside it.
TEST(SaveLeftovers, AKillAtAnyStepOfAHardLinkedRewriteLeavesTheOldOrTheNewContentWhole) {
  const std::string old_content = content(200'000, 'o');
  const std::string new_content = content(300'000, 'n');  // five blocks of the rewrite
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed new files" : "named new files");
    auto save = [&](const TempDir& dir) {
      return [&dir, &new_content] { replace_file(dir.path() + "a.net", new_content); };
    };
    auto linked = [&](const TempDir& dir) {
      dir.make_dir("other");
      dir.write("a.net", old_content);
      fs::create_hard_link(dir.path() + "a.net", dir.path() + "other/b.net");
    };
    int steps;
    {
      TempDir dir;
      linked(dir);
      steps = steps_of_killed_child(1000, unnamed, save(dir));
    }
    // The copy made, then named, five blocks written, the new content
    // synced, the copy gone.
    ASSERT_EQ(steps, 9);
    for (int kill_at = 0; kill_at < steps; ++kill_at) {
      SCOPED_TRACE("killed at step " + std::to_string(kill_at));
      TempDir dir;
      linked(dir);
      ASSERT_EQ(steps_of_killed_child(kill_at, unnamed, save(dir)), kill_at + 1);
      Notes notes;
      const bool done = kill_at == steps - 1;
      const std::string seen = read_through_open(dir.path() + "a.net");
      EXPECT_TRUE(seen == (done ? new_content : old_content)) << seen.size() << " bytes";
      EXPECT_TRUE(file_contents(dir.path() + "other/b.net") == seen);
      const bool copy_named = kill_at >= 1 && !done;
      EXPECT_EQ(notes.kept(),
                copy_named
                    ? std::vector<std::string>{dir.path() + "a.net: restored as it was before a save of "
                                                            "it that was cut short"}
                    : std::vector<std::string>{});
      // The next save, on the same kind of file system.
      Replace_Unnamed_Files = unnamed;
      ASSERT_TRUE(replace_file(dir.path() + "a.net", "final"));
      Replace_Unnamed_Files = true;
      EXPECT_EQ(file_contents(dir.path() + "other/b.net"), "final");
      EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"a.net", "other"}));
    }
  }
}

// Where new files have names (no unnamed files on the file system), a kill
// that cannot be caught leaves one beside the target. The next save of that
// target removes the new files of its kind whose program has ended, and
// only those.
TEST(SaveLeftovers, TheNextSaveRemovesTheNewFilesOfKilledSavesOfItsTarget) {
  TempDir dir;
  const std::string longest = std::string(251, 'n') + ".net";
  dir.write("a.net", "old");
  dir.write(longest, "old");
  // The pid of a program that has ended.
  const pid_t dead = fork();
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  const std::string d = std::to_string(dead), live = std::to_string(getpid());
  struct Case {
    std::string name;
    bool removed;
  };
  const Case cases[] = {
      {".a.net.new" + d + "-0", true},      // a killed save of a.net
      {".a.net.new" + d + "-12", true},     //
      {".brevilon.new" + d + "-0", true},   // of the longest name, whose own name is too long
      {".a.net.new" + live + "-3", false},  // a save under way
      {".b.net.new" + d + "-0", false},     // of another file
      {".a.net.new" + d, false},            // not of this kind
      {".a.net.new" + d + "-0x", false},    //
      {".a.net.new-" + d + "-0", false},    //
      {".brevilon.old-" + d, false},        // no copy of a.net's old content (another inode)
  };
  for (const Case& c : cases) dir.write(c.name, "left");
  // A save of this program killed half way, with named new files.
  Replace_Unnamed_Files = false;
  const pid_t pid = fork();
  if (pid == 0) {
    replace_file_with(dir.path() + "a.net", [](int fd) {
      write_all(fd, "ne", 2);
      raise(SIGKILL);
      return true;
    });
    _exit(0);
  }
  waitpid(pid, nullptr, 0);
  const std::string killed = ".a.net.new" + std::to_string(pid) + "-0";
  EXPECT_EQ(file_contents(dir.path() + killed), "ne");
  EXPECT_TRUE(replace_file(dir.path() + "a.net", "new"));
  EXPECT_TRUE(replace_file(dir.path() + longest, "new"));
  Replace_Unnamed_Files = true;
  EXPECT_FALSE(fs::exists(dir.path() + killed));
  for (const Case& c : cases) EXPECT_EQ(!fs::exists(dir.path() + c.name), c.removed) << c.name;
  EXPECT_EQ(file_contents(dir.path() + "a.net"), "new");
  EXPECT_EQ(file_contents(dir.path() + longest), "new");
}

namespace {
// A file with two links whose rewrite was killed once its old content's
// copy had its name: part old, part new until the copy goes back.
void cut_short_save(const TempDir& dir, const std::string& name, const std::string& old_content) {
  dir.write(name, old_content);
  fs::create_hard_link(dir.path() + name, dir.path() + name + ".link");
  // Killed after the first block of the new content.
  steps_of_killed_child(2, true, [&] { replace_file(dir.path() + name, content(old_content.size(), 'n')); });
}
}  // namespace

// A reader that may not write the file cannot put the copy back, and must
// not read the mix: it is refused with why. A reader that may write it puts
// the old content back and reads that.
TEST(SaveLeftovers, AFileThatCannotBeRestoredIsRefusedRatherThanReadHalfNew) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to read as another user";
  TempDir dir;
  chmod(dir.path().c_str(), 0755);
  const std::string old_content = content(200'000, 'o');
  cut_short_save(dir, "a.net", old_content);
  chmod((dir.path() + "a.net").c_str(), 0644);
  struct stat st;
  ASSERT_EQ(stat((dir.path() + "a.net").c_str(), &st), 0);
  const std::string copy = old_copy_name(dir.path() + "a.net", st.st_ino);
  ASSERT_TRUE(fs::exists(copy));
  ASSERT_FALSE(file_contents(dir.path() + "a.net") == old_content);  // the mix
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
    std::string why;
    const bool refused = open_regular_file((dir.path() + "a.net").c_str(), &why) < 0;
    _exit(refused && why == "a save of it was cut short, and its old content, kept in " + copy +
                                ", cannot be put back: Permission denied"
              ? 0
              : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  Notes notes;
  EXPECT_TRUE(read_through_open(dir.path() + "a.net.link") == old_content);
  EXPECT_EQ(notes.kept().size(), 1u);
  EXPECT_FALSE(fs::exists(copy));
}

// The simulator, started on such a file, says which file it restored on
// standard error once the screen is given back.
TEST(SaveLeftovers, TheSimulatorNamesTheRestoredFileOnStandardErrorAtTheEnd) {
  TempDir dir;
  const std::string sample = file_contents(std::string(BREVILON_SOURCE_DIR) + "/samples/xor.net");
  cut_short_save(dir, "xor.net", sample);
  Scripted s;
  EXPECT_EQ(s.run_program({dir.path() + "xor.net"}), -1);
  EXPECT_EQ(platform::exit_notes(),
            std::vector<std::string>{"brevilon: " + dir.path() +
                                     "xor.net: restored as it was before a save of it "
                                     "that was cut short"});
  EXPECT_TRUE(file_contents(dir.path() + "xor.net") == sample);
}

// A file named like a copy of the old content, but that no save of the file
// made (another user's, or a link to some other file), is never put into it.
TEST(SaveLeftovers, ACopyNoSaveOfTheFileMadeIsLeftAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to plant a file of another user";
  TempDir dir;
  dir.write("a.net", "mine");
  dir.write("other.net", "other");
  struct stat st;
  ASSERT_EQ(stat((dir.path() + "a.net").c_str(), &st), 0);
  const std::string copy = old_copy_name(dir.path() + "a.net", st.st_ino);
  Notes notes;
  dir.write(copy.substr(dir.path().size()), "planted");
  ASSERT_EQ(chown(copy.c_str(), 65534, 65534), 0);
  EXPECT_EQ(read_through_open(dir.path() + "a.net"), "mine");
  fs::remove(copy);
  fs::create_hard_link(dir.path() + "other.net", copy);
  EXPECT_EQ(read_through_open(dir.path() + "a.net"), "mine");
  EXPECT_EQ(notes.kept(), std::vector<std::string>{});
}
