// brevilon-train: the BEP and Kohonen runs of the workspaces without the
// screen, on net files and tables (its commands: train_commands.cpp). OUT is
// the file the program saves after the same session. Bad input gets one line
// on standard error and exit status 2, with OUT untouched; a failed write
// gets one line and status 1; Ctrl-C stops a run after its current step,
// writes OUT and exits with 130.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/brevilon-train/train_commands.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  int status = 1;
  try {
    status = train_command_line(args);
  } catch (const std::exception& e) {
    // Every failure the commands foresee has its own message; this is a fault.
    std::fprintf(stderr, "brevilon-train: internal error: %s\n", e.what());
  }
  return close_standard_output(train_program(), status);
}
