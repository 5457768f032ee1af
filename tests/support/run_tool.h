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
// The whole content of a file, or "" when it cannot be read.
std::string file_contents(const std::string& path);

}  // namespace testing_support
