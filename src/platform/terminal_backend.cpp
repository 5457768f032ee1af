// Placeholder until the ncurses backend lands.
#include "platform/terminal_backend.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace platform {

TerminalBackend::TerminalBackend() = default;
TerminalBackend::~TerminalBackend() = default;
int TerminalBackend::video_mode() { return kModeUnsupported; }
void TerminalBackend::set_cursor(int, int) {}
uint16_t TerminalBackend::read_key() { return 27; }
uint16_t TerminalBackend::peek_key() { return 0; }
uint16_t TerminalBackend::wait_for_key() { return 27; }
void TerminalBackend::tone_on(int) {}
void TerminalBackend::tone_off() {}
void TerminalBackend::delay_ms(int ms) { usleep(static_cast<useconds_t>(ms) * 1000); }
void TerminalBackend::console_write(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}
void TerminalBackend::console_colour(int, int) {}
void TerminalBackend::run_shell() {}
int64_t TerminalBackend::clock_seconds() { return static_cast<int64_t>(std::time(nullptr)); }
void TerminalBackend::exit_program(int status) {
  std::fflush(stdout);
  std::exit(status);
}

}  // namespace platform
