// brevilon-train's commands as one table, and its command line run
// in-process: what main runs, and what the tests and the fuzz target call.
#pragma once

#include <string>
#include <vector>

#include "tools/companion/command_table.h"

const ProgramSpec& train_program();
// The arguments after the program's name; the exit status.
int train_command_line(const std::vector<std::string>& args);
