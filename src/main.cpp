/*
 * Answers the command line directly or starts the program on a terminal.
 */
#include "platform/terminal_backend.h"
#include "shell/command_line.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  CommandLine line = parse_command_line(argc, argv);
  if (line.action != CommandAction::Run) return answer_command_line(line);
  platform::TerminalBackend terminal;
  terminal.allow_size_request(line.resize);
  // The pointer refers to a local of main, valid until main returns.
  platform::set_backend(&terminal);
  run_program(static_cast<int>(line.args.size()) - 1, line.args.data(), line.figures);
}
