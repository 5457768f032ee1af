// The companions given hostile files: FIFOs, devices, links, files they may
// not write, a log naming an input, a huge table. Each run has a time limit:
// a companion that blocks fails the test instead of hanging it.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "support/dbf_bytes.h"
#include "support/private_device.h"
#include "support/require_tool.h"
#include "support/run_tool.h"
#include "support/small_file_system.h"
#include "support/temp_dir.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const std::string kFixtures = BREVILON_SOURCE_DIR "/tests/fixtures/train/";

struct ToolOutcome {
  int status = -1;  // -1: killed after the time limit, or died of a signal
  std::string err;
  long max_rss_kb = 0;
};

struct Options {
  bool as_nobody = false;
  int seconds = 20;
};

// Runs tool in dir with args, standard output thrown away.
ToolOutcome run_in(const TempDir& dir, const std::string& tool, const std::vector<std::string>& args,
                   Options opt = {}) {
  const std::string err_file = dir.path() + ".stderr";
  const std::string program = built_tool(tool);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    int null = open("/dev/null", O_RDWR);
    int e = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    dup2(null, 0);
    dup2(null, 1);
    dup2(e, 2);
    if (opt.as_nobody && geteuid() == 0)
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(125);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(opt.seconds);
  int status = 0;
  rusage usage{};
  ToolOutcome r;
  while (wait4(pid, &status, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      r.err = file_contents(err_file);
      return r;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = file_contents(err_file);
  r.max_rss_kb = usage.ru_maxrss;
  return r;
}

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename() != ".stderr") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

long lines(const std::string& s) { return std::count(s.begin(), s.end(), '\n'); }

// A directory with a BEP net, the training table and a FIFO.
struct Files {
  TempDir dir;
  PrivateDevice device;
  Files() {
    chmod(dir.path().c_str(), 0777);
    dir.write("bep.net", file_contents(kFixtures + "bep_start.net"));
    dir.write("table.dbf", file_contents(kFixtures + "table.dbf"));
    dir.write("in.csv", "A,B\n1,2\n");
    mkfifo((dir.path() + "fifo").c_str(), 0666);
    symlink(device.path().c_str(), (dir.path() + "null").c_str());
  }
  std::string at(const std::string& name) const { return file_contents(dir.path() + name); }
};

struct BadRun {
  const char* name;
  const char* tool;
  std::vector<std::string> args;
  const char* says;  // in the one line on standard error
};

}  // namespace

// --log is checked like OUT before anything runs: never an input, never OUT,
// something a save may replace; a table is never made over its CSV. Every
// file stays as it was, OUT included.
TEST(CompanionFiles, LogThatWouldOverwriteAnInputOrOutIsRefusedFirst) {
  Files f;
  f.dir.write("out.net", "keep me");
  const std::vector<BadRun> cases = {
      {"log is the table",
       "brevilon-train",
       {"batch", "bep.net", "table.dbf", "out.net", "--log", "table.dbf"},
       "the same file as table.dbf"},
      {"log is the table without extension",
       "brevilon-train",
       {"batch", "bep.net", "table", "out.net", "--log", "table.dbf"},
       "--log table.dbf: is the same file"},
      {"log is the net",
       "brevilon-train",
       {"cycle", "bep.net", "out.net", "--log", "bep.net"},
       "the same file as bep.net"},
      {"log is OUT",
       "brevilon-train",
       {"cycle", "bep.net", "out.net", "--log", "out.net"},
       "same file as OUT"},
      {"log is OUT not there yet",
       "brevilon-train",
       {"cycle", "bep.net", "new.net", "--log", "./new.net"},
       "same file as OUT"},
      {"log is a FIFO",
       "brevilon-train",
       {"cycle", "bep.net", "out.net", "--log", "fifo"},
       "not a regular file"},
      {"log is a device",
       "brevilon-train",
       {"cycle", "bep.net", "out.net", "--log", "null"},
       "not a regular file"},
      {"log is a directory", "brevilon-train", {"cycle", "bep.net", "out.net", "--log", "."}, "a directory"},
      {"log in no directory",
       "brevilon-train",
       {"cycle", "bep.net", "out.net", "--log", "no/log.csv"},
       "no/log.csv"},
      {"table made over its CSV",
       "brevilon-dbf",
       {"import", "in.csv", "./in.csv"},
       "./in.csv: is the same file as in.csv"},
  };
  for (const BadRun& c : cases) {
    const std::string bep = f.at("bep.net"), table = f.at("table.dbf"), csv = f.at("in.csv");
    ToolOutcome r = run_in(f.dir, c.tool, c.args);
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(lines(r.err), 1) << c.name << ": " << r.err;
    EXPECT_EQ(f.at("out.net"), "keep me") << c.name;
    EXPECT_TRUE(f.at("bep.net") == bep && f.at("table.dbf") == table && f.at("in.csv") == csv) << c.name;
    EXPECT_EQ(entries(f.dir.path()),
              (std::vector<std::string>{"bep.net", "fifo", "in.csv", "null", "out.net", "table.dbf"}))
        << c.name;
  }
}

// Inputs and outputs that are no regular files: refused at once with one
// line and status 2, nothing waits for a writer, nothing changes type.
TEST(CompanionFiles, FifosAndDevicesAreRefusedAtOnce) {
  Files f;
  const std::vector<BadRun> cases = {
      {"net is a FIFO",
       "brevilon-train",
       {"respond", "fifo", "out.net"},
       "fifo: cannot be read: it is not a"},
      {"table is a FIFO", "brevilon-train", {"batch", "bep.net", "fifo", "out.net"}, "fifo"},
      {"shown net is a FIFO", "brevilon-train", {"show", "fifo"}, "not a regular file"},
      {"OUT is a FIFO", "brevilon-train", {"respond", "bep.net", "fifo"}, "cannot replace fifo: it is not a"},
      {"OUT is a device",
       "brevilon-train",
       {"respond", "bep.net", "null"},
       "cannot replace null: it is not a"},
      {"OUT of a run is a FIFO",
       "brevilon-train",
       {"batch", "bep.net", "table.dbf", "fifo"},
       "not a regular"},
      {"new OUT is a FIFO", "brevilon-train", {"new", "bep", "fifo"}, "not a regular file"},
      {"OUT is a device by its own path",
       "brevilon-train",
       {"respond", "bep.net", f.device.path()},
       "not a regular file"},
      {"shown table is a FIFO",
       "brevilon-dbf",
       {"show", "fifo"},
       "fifo: cannot open: it is not a regular file"},
      {"shown table is /dev/zero", "brevilon-dbf", {"show", "/dev/zero"}, "not a regular file"},
      {"CSV is a FIFO", "brevilon-dbf", {"import", "fifo", "t.dbf"}, "not a regular file"},
      {"CSV is /dev/zero", "brevilon-dbf", {"import", "/dev/zero", "t.dbf"}, "not a regular file"},
      {"table made is a FIFO", "brevilon-dbf", {"import", "in.csv", "fifo"}, "cannot replace fifo"},
      {"table made is a device", "brevilon-dbf", {"import", "in.csv", f.device.path()}, "not a regular file"},
  };
  for (const BadRun& c : cases) {
    ToolOutcome r = run_in(f.dir, c.tool, c.args, {false, 10});
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(lines(r.err), 1) << c.name << ": " << r.err;
    EXPECT_TRUE(fs::is_fifo(f.dir.path() + "fifo")) << c.name;
    EXPECT_TRUE(fs::is_character_file(f.device.path())) << c.name;
    EXPECT_EQ(entries(f.dir.path()),
              (std::vector<std::string>{"bep.net", "fifo", "in.csv", "null", "table.dbf"}))
        << c.name;
  }
}

// A link is followed and stays a link; hard links all see the new net.
TEST(CompanionFiles, OutThroughLinksReplacesTheFileTheyName) {
  Files f;
  f.dir.make_dir("real");
  f.dir.write("real/a.net", "old");
  fs::create_symlink("real/a.net", f.dir.path() + "link.net");
  f.dir.write("h1.net", "old");
  fs::create_hard_link(f.dir.path() + "h1.net", f.dir.path() + "h2.net");
  ASSERT_EQ(run_in(f.dir, "brevilon-train", {"respond", "bep.net", "link.net"}).status, 0);
  ASSERT_EQ(run_in(f.dir, "brevilon-train", {"respond", "bep.net", "h1.net"}).status, 0);
  EXPECT_TRUE(fs::is_symlink(f.dir.path() + "link.net"));
  EXPECT_EQ(f.at("real/a.net").substr(0, 8), "BEP v1.1");
  EXPECT_EQ(f.at("h2.net").substr(0, 8), "BEP v1.1");
  EXPECT_TRUE(f.at("h1.net") == f.at("real/a.net"));
  EXPECT_EQ(fs::hard_link_count(f.dir.path() + "h1.net"), 2u);
}

// As the unprivileged user: a file it may not write is refused before the
// run, with the system's reason, and left as it was.
TEST(CompanionFiles, FileTheUserMayNotWriteIsRefused) {
  Files f;
  f.dir.write("ro.net", "keep me");
  chmod((f.dir.path() + "ro.net").c_str(), 0444);
  f.dir.write("ro.csv", "keep me");
  chmod((f.dir.path() + "ro.csv").c_str(), 0444);
  for (const BadRun& c : std::vector<BadRun>{
           {"OUT read-only", "brevilon-train", {"respond", "bep.net", "ro.net"}, "ro.net: Permission denied"},
           {"log read-only",
            "brevilon-train",
            {"cycle", "bep.net", "o.net", "--log", "ro.csv"},
            "ro.csv: Permission denied"},
           {"table read-only",
            "brevilon-dbf",
            {"import", "in.csv", "ro.net"},
            "ro.net: Permission denied"}}) {
    ToolOutcome r = run_in(f.dir, c.tool, c.args, {true, 20});
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(f.at("ro.net"), "keep me");
    EXPECT_EQ(f.at("ro.csv"), "keep me");
    EXPECT_FALSE(fs::exists(f.dir.path() + "o.net"));
  }
}

// "--" ends the options: a file whose name starts with "-" is a file.
TEST(CompanionFiles, DoubleDashEndsTheOptions) {
  Files f;
  f.dir.write("-in.net", f.at("bep.net"));
  f.dir.write("-t.csv", "A\n1\n");
  EXPECT_EQ(run_in(f.dir, "brevilon-train", {"respond", "--", "-in.net", "-out.net"}).status, 0);
  EXPECT_EQ(f.at("-out.net").substr(0, 8), "BEP v1.1");
  EXPECT_EQ(run_in(f.dir, "brevilon-train", {"cycle", "--cycles", "2", "--", "-in.net", "--log"}).status, 0);
  EXPECT_EQ(f.at("--log").substr(0, 8), "BEP v1.1");
  EXPECT_EQ(run_in(f.dir, "brevilon-dbf", {"import", "--", "-t.csv", "-t.dbf"}).status, 0);
  EXPECT_EQ(run_in(f.dir, "brevilon-dbf", {"show", "--", "-t.dbf"}).status, 0);
  ToolOutcome unknown = run_in(f.dir, "brevilon-train", {"respond", "-in.net", "-out.net"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown option -in.net"), std::string::npos) << unknown.err;
}

// A 1 GB table (sparse: its records are zero bytes) is listed one record at
// a time; the listing's memory is that of a small table.
TEST(CompanionFiles, HugeTableIsShownInFlatMemory) {
  TempDir dir;
  std::vector<uint8_t> bytes = dbf_bytes({{"A", 'C', 8}}, {});
  const uint16_t rec_len = 65535;
  const uint32_t records = static_cast<uint32_t>((1ull << 30) / rec_len);
  put_le16(bytes, 10, rec_len);
  put_le32(bytes, 4, records);
  const std::string path = write_table(dir, "big.dbf", bytes);
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(bytes.size()) + off_t{records} * rec_len), 0);
  ToolOutcome small = run_in(dir, "brevilon-dbf", {"show", "big.dbf"}, {false, 120});
  ASSERT_EQ(small.status, 0) << small.err;
  // The whole file in memory would be over 1 000 000 kB.
  EXPECT_LT(small.max_rss_kb, 100 * 1024);
}

// A full file system is named as such, and OUT stays as it was.
TEST(CompanionFiles, FullFileSystemIsNamed) {
  Files f;
  const SmallFileSystem fs(f.dir.path() + "small/", "8k");
  REQUIRE_TOOL(fs.mounted(), "a small tmpfs needs root and mount(2)");
  f.dir.write("small/out.net", "keep me");
  fs.fill(64 * 1024);
  ToolOutcome r = run_in(f.dir, "brevilon-train", {"respond", "bep.net", "small/out.net"});
  ToolOutcome table = run_in(f.dir, "brevilon-dbf", {"import", "in.csv", "small/out.net"});
  // A failed write, not bad input: status 1.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "brevilon-train: cannot write small/out.net: the file system is full\n");
  EXPECT_EQ(table.status, 1);
  EXPECT_EQ(table.err, "brevilon-dbf: cannot write small/out.net: the file system is full\n");
}

// A table that does not open is reported with every file that was tried
// and why each failed.
TEST(CompanionFiles, TableMessageNamesTheFilesTried) {
  Files f;
  mkfifo((f.dir.path() + "pipe.dbf").c_str(), 0666);
  struct Case {
    const char* table;
    const char* says;
  } cases[] = {
      {"none",
       ": the table does not open: none.DBF: No such file or directory; none.dbf: No such file or directory"},
      {"pipe.dbf", "pipe.dbf: the table does not open: pipe.dbf: it is not a regular file"},
      {"in.csv", "in.csv: the table does not open: in.csv: it is not a dBASE III table"},
  };
  for (const Case& c : cases) {
    ToolOutcome r = run_in(f.dir, "brevilon-train", {"batch", "bep.net", c.table, "out.net"});
    EXPECT_EQ(r.status, 2) << c.table;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(f.dir.path() + "out.net"));
  }
}
