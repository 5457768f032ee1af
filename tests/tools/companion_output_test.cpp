// Every command that writes reports a write that fails, with one line and
// status 1: to standard output (/dev/full, a full device), and to files on a
// full file system.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "support/require_tool.h"
#include "support/run_tool.h"
#include "support/small_file_system.h"
#include "support/temp_dir.h"

using namespace testing_support;

namespace {
// Runs the built tools with their output going to a place that has no room and checks the status
// and the message. write_inputs fills a temporary directory with samples, in_dir turns the bare
// file names of a case into paths there, and run_tool gives back status and error text. The first
// test sends standard output to /dev/full; the second mounts a tiny file system below the
// temporary directory, fills it and has the tools write files onto it. The inputs must be written
// before any case runs, and the small file system must be mounted and filled before the second
// table is run.
const std::string kSamples = BREVILON_SOURCE_DIR "/samples/";

struct WriteCase {
  const char* tool;
  std::vector<std::string> args;  // files of the temporary directory by name
};

// The files every case may name, in dir.
void write_inputs(const TempDir& dir) {
  for (const char* sample : {"xor.net", "xor.dbf", "xor.csv", "letters.net", "letters.dbf"})
    dir.write(sample, file_contents(kSamples + sample));
  // The JSON input is not a sample: it is exported from xor.net by the tool itself, so it follows
  // the export format when that changes.
  dir.write("xor.json", run_tool(built_tool("brevilon-train"), {"export", kSamples + "xor.net"}).out);
}

// A dot is what marks a file name: "xor.net" becomes a path in dir, while "cycle", "--log" and "-"
// pass unchanged. An argument with a dot that is no file, such as 0.5, would be turned into a path
// too. The path of dir must end in a slash, since the name is simply appended.
std::vector<std::string> in_dir(const TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> paths;
  for (const std::string& a : args) paths.push_back(a.find('.') != std::string::npos ? dir.path() + a : a);
  return paths;
}

// The search starts before the final newline, so that this one does not count as the start of a
// line. For "a\nb\n" end is 3, the search from 2 finds the newline at 1, and "b\n" is returned
// with its newline. Text of a single line is returned whole, and empty text gives "".
std::string last_line(const std::string& text) {
  const std::size_t end = text.empty() ? 0 : text.size() - 1;
  const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
  return text.substr(start == std::string::npos || end == 0 ? 0 : start + 1);
}

TEST(CompanionOutput, AFailedWriteToStandardOutputIsSaidWithStatus1) {
  TempDir dir;
  write_inputs(dir);
  const WriteCase cases[] = {
      {"brevilon-train", {"cycle", "xor.net", "out.net"}},
      {"brevilon-train", {"batch", "xor.net", "xor.dbf", "out.net"}},
      {"brevilon-train", {"batch", "xor.net", "xor.dbf", "out.net", "--log", "-"}},
      {"brevilon-train", {"cycle", "xor.net", "out.net", "--log", "-"}},
      {"brevilon-train", {"show", "xor.net"}},
      {"brevilon-train", {"show", "letters.net", "--table", "letters.dbf"}},
      {"brevilon-train", {"test", "xor.net", "xor.dbf"}},
      {"brevilon-train", {"test", "letters.net", "letters.dbf", "--csv", "-"}},
      {"brevilon-train", {"export", "xor.net"}},
      {"brevilon-train", {"export", "letters.net", "--format", "csv"}},
      {"brevilon-train", {"--help"}},
      {"brevilon-train", {"--version"}},
      {"brevilon-train", {"batch", "--help"}},
      {"brevilon-dbf", {"import", "xor.csv", "out.dbf"}},
      {"brevilon-dbf", {"show", "xor.dbf"}},
      {"brevilon-dbf", {"show", "xor.dbf", "--stats"}},
      {"brevilon-dbf", {"--help"}},
      {"brevilon-dbf", {"--version"}},
      {"brevilon-dbf", {"import", "--help"}},
      {"brevilon", {"--help"}},
      {"brevilon", {"--version"}},
  };
  for (const WriteCase& c : cases) {
    // Standard input is empty and standard output is the full device. Of the last error line just
    // the beginning is compared, so more text may follow the reason.
    const ToolRun r = run_tool(built_tool(c.tool), in_dir(dir, c.args), ToolStreams{"", false, "/dev/full"});
    std::string said = std::string(c.tool);
    for (const std::string& a : c.args) said += " " + a;
    EXPECT_EQ(r.status, 1) << said << ": " << r.err;
    // With --csv - the report goes to standard error before it.
    EXPECT_EQ(last_line(r.err).rfind(
                  std::string(c.tool) + ": cannot write standard output: the file system is full", 0),
              0u)
        << said << ": " << r.err;
  }
}

TEST(CompanionOutput, AFullFileSystemIsSaidForEveryFileWritten) {
  TempDir dir;
  write_inputs(dir);
  // The trailing slash lets the same string serve as the place of the mount and as the start of
  // the path expected in the message.
  const std::string small = dir.path() + "small/";
  // Declared after dir, so it is destroyed before dir is.
  const SmallFileSystem fs(small, "8k");
  REQUIRE_TOOL(fs.mounted(), "a small tmpfs needs root and mount(2)");
  // Filled to the last byte: the write fails part way, as it should.
  fs.fill(64 * 1024);
  // Names under small/ land on the full file system, the others in the roomy directory. In the
  // --log row the net itself can be written, so the failure must come from the log.
  const WriteCase cases[] = {
      {"brevilon-train", {"respond", "xor.net", "small/o.net"}},
      {"brevilon-train", {"cycle", "xor.net", "small/o.net"}},
      {"brevilon-train", {"cycle", "xor.net", "o.net", "--log", "small/log.csv"}},
      {"brevilon-train", {"batch", "letters.net", "letters.dbf", "small/o.net"}},
      {"brevilon-train", {"test", "xor.net", "xor.dbf", "--csv", "small/t.csv"}},
      {"brevilon-train", {"import", "xor.json", "small/o.net"}},
      {"brevilon-train", {"new", "bep", "small/o.net", "--seed", "1"}},
      {"brevilon-train", {"new", "kohonen", "small/o.net"}},
      {"brevilon-dbf", {"import", "xor.csv", "small/o.dbf"}},
  };
  for (const WriteCase& c : cases) {
    const ToolRun r = run_tool(built_tool(c.tool), in_dir(dir, c.args));
    std::string said = std::string(c.tool);
    for (const std::string& a : c.args) said += " " + a;
    EXPECT_EQ(r.status, 1) << said << ": " << r.err;
    EXPECT_NE(r.err.find(": cannot write " + small), std::string::npos) << said << ": " << r.err;
    EXPECT_NE(r.err.find(": the file system is full"), std::string::npos) << said << ": " << r.err;
    // Exactly one newline: neither a report nor a second message may join the refusal on standard
    // error.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << said << ": " << r.err;
  }
}

}  // namespace
