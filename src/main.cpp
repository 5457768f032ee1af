#include "platform/terminal_backend.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  platform::TerminalBackend terminal;
  platform::set_backend(&terminal);
  run_program(argc, argv);
}
