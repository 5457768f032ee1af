// brevilon-dbf: makes training tables from CSV files and lists tables (its
// commands: dbf_commands.cpp). Bad input gets one line on standard error
// and exit status 2, with no table written; a failed write gets one line
// and status 1.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/brevilon-dbf/dbf_commands.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  int status = 1;
  try {
    status = dbf_command_line(args);
  } catch (const std::exception& e) {
    // Every failure the commands foresee has its own message; this is a fault.
    std::fprintf(stderr, "brevilon-dbf: internal error: %s\n", e.what());
  }
  return close_standard_output(dbf_program(), status);
}
