// The simulator's command line: options first, then up to a net file and a
// table. --help and --version answer without taking the screen.
#pragma once

#include <string>
#include <vector>

enum class CommandAction { Run, Help, Version, BadUsage };

struct CommandLine {
  CommandAction action = CommandAction::Run;
  bool resize = false;      // ask a smaller terminal for 80 x 25 first
  bool figures = false;     // the run figures and the winner's word shown from the start
  std::vector<char*> args;  // the program's name, then the files
  std::string error;        // for BadUsage
};

CommandLine parse_command_line(int argc, char** argv);

// The usage text of --help.
extern const char kBrevilonUsage[];
// Acts on Help, Version and BadUsage: what it prints, where; the exit status.
int answer_command_line(const CommandLine& line);
