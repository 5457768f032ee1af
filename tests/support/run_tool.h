// Test support: runs one of the built programs through the shell and keeps
// its exit status, standard output and standard error.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct ToolRun {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out;
  std::string err;
};

// The path of a program built beside the tests (e.g. "brevilon-dbf").
std::string built_tool(const std::string& name);
// Runs program with args (each quoted) and collects what it printed.
ToolRun run_tool(const std::string& program, const std::vector<std::string>& args);

// Where a run's standard streams go besides.
struct ToolStreams {
  std::string input;         // standard input holds these bytes (else it is empty)
  bool input_piped = false;  // given through a pipe rather than as a file
  std::string output = "";   // standard output goes to this file instead of being collected
};
ToolRun run_tool(const std::string& program, const std::vector<std::string>& args,
                 const ToolStreams& streams);
// The whole content of a file, or "" when it cannot be read.
std::string file_contents(const std::string& path);

}  // namespace testing_support
