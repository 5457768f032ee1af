/*
 * Runs a program through the shell and gathers its results from files. The command line is put
 * together from quoted words, with the standard streams redirected into a temporary directory that
 * lives as long as the call. After the shell returns, the wait status is decoded and the captured
 * files are read into the result.
 */
#include "support/run_tool.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

namespace testing_support {

std::string built_tool(const std::string& name) { return std::string(BREVILON_BINARY_DIR) + "/" + name; }

namespace {

// Within single quotes the shell takes everything literally except the quote itself, so that one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

std::string file_contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

ToolRun run_tool(const std::string& program, const std::vector<std::string>& args) {
  return run_tool(program, args, ToolStreams{});
}

ToolRun run_tool(const std::string& program, const std::vector<std::string>& args,
                 const ToolStreams& streams) {
  // Removed on return, so the captured files must be read before then.
  TempDir capture;
  std::string cmd = quoted(program);
  for (const std::string& a : args) cmd += " " + quoted(a);
  const std::string input = capture.path() + "in";
  capture.write("in", streams.input);
  const std::string out = streams.output.empty() ? capture.path() + "out" : streams.output;
  cmd += " >" + quoted(out) + " 2>" + quoted(capture.path() + "err");
  // In the piped form the program comes last, because a pipeline's status is that of its last
  // command.
  cmd = streams.input_piped ? "cat " + quoted(input) + " | " + cmd : cmd + " <" + quoted(input);
  ToolRun run;
  const int raw = std::system(cmd.c_str());
  run.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  // Output sent to the caller's own file is left there and not read back.
  run.out = streams.output.empty() ? file_contents(capture.path() + "out") : "";
  run.err = file_contents(capture.path() + "err");
  return run;
}

}  // namespace testing_support
