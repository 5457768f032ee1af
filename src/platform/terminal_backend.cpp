#include "platform/terminal_backend.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/terminal_input.h"
#include "platform/terminal_screen.h"
#include "platform/terminal_signals.h"
#include "platform/terminfo.h"

namespace platform {

namespace {

// A run that only looks for keys shows its screen this often.
constexpr int64_t kFrameUs = 33'000;
// ... and asks the terminal for a key at most this often.
constexpr int64_t kPollUs = 1'000;

struct TerminalState {
  int mode = -1;  // not asked yet
  bool may_ask_size = false;
  std::string refusal;            // why the video mode was refused
  bool console_coloured = false;  // standard output left in a colour of ours
  KeyDecoder decoder;
  std::optional<TerminalInput> input;
  uint16_t lookahead = 0;  // the key a peek has seen, not yet read
  int64_t last_poll_us = 0;
  int64_t last_present_us = 0;
  bool frames_held = false;
};

TerminalState t;

// The coarse monotonic clock: runs look at it after every step, and its few
// milliseconds of resolution are finer than a frame.
int64_t now_us() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

bool window_size(int* cols, int* rows) {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return false;
  *cols = ws.ws_col;
  *rows = ws.ws_row;
  return true;
}

bool big_enough(int cols, int rows) { return cols >= kScreenCols && rows >= kScreenRows; }

// xterm's window-size request (XTWINOPS 8), then up to a second for the
// terminal to answer with its new size. Terminals without it ignore it.
void ask_for_screen_size(int cols, int rows) {
  char seq[32];
  int n = std::snprintf(seq, sizeof seq, "\x1b[8;%d;%dt", std::max(rows, kScreenRows),
                        std::max(cols, kScreenCols));
  [[maybe_unused]] ssize_t w = write(STDOUT_FILENO, seq, static_cast<size_t>(n));
  for (int i = 0; i < 20; ++i) {
    timespec pause{0, 50'000'000L};
    nanosleep(&pause, nullptr);
    if (window_size(&cols, &rows) && big_enough(cols, rows)) return;
  }
}

// The ways to a terminal of 80 x 25, for the line after the refusal; each
// fits the 80 columns the terminal has at least in the usual 80 x 24.
std::string how_to_get_80_by_25(bool asked) {
  if (asked) return "--resize refused; try xterm -geometry 80x25 or resize -s 25 80";
  return "to get 80 x 25: xterm -geometry 80x25, resize -s 25 80, or --resize";
}

// Whether standard input and output are a terminal of at least 80 x 25; if
// not, why, for the refusal.
bool is_terminal_of_80_by_25(bool may_ask, std::string* why) {
  if (!isatty(STDIN_FILENO)) {
    *why = "standard input is not a terminal";
    return false;
  }
  if (!isatty(STDOUT_FILENO)) {
    *why = "standard output is not a terminal";
    return false;
  }
  int cols, rows;
  if (!window_size(&cols, &rows)) {
    *why = "the terminal does not tell its size";
    return false;
  }
  if (!big_enough(cols, rows) && may_ask) {
    ask_for_screen_size(cols, rows);
    window_size(&cols, &rows);
  }
  if (big_enough(cols, rows)) return true;
  *why = "the terminal is " + std::to_string(cols) + " x " + std::to_string(rows) +
         "; Brevilon needs at least 80 x 25\nbrevilon: " + how_to_get_80_by_25(may_ask);
  return false;
}

bool no_color_asked() {
  const char* v = std::getenv("NO_COLOR");
  return v != nullptr && v[0] != '\0';
}

int esc_delay_ms() {
  const char* v = std::getenv("ESCDELAY");
  int ms = kDefaultEscDelayMs;
  if (v != nullptr) {
    int parsed;
    auto [end, ec] = std::from_chars(v, v + std::strlen(v), parsed);
    if (ec == std::errc() && *end == '\0' && parsed >= 0 && parsed <= 1000) ms = parsed;
  }
  return ms;
}

void on_wake(void*) {
  if (take_continue_flag()) {
    // Stopped and continued: the terminal was given back meanwhile.
    screen_release();
    screen_retake();
  }
  if (take_resize_flag()) screen_resized();
}

void present() {
  if (t.mode <= 0) return;
  screen_present();
  t.last_present_us = now_us();
}

void stop_at_exit() { screen_stop(); }

uint16_t wait_key() {
  present();
  for (;;) {
    if (uint16_t k = t.decoder.next_key(*t.input, -1)) return k;
  }
}

}  // namespace

TerminalBackend::TerminalBackend() = default;

TerminalBackend::~TerminalBackend() { screen_stop(); }

void TerminalBackend::allow_size_request(bool allow) { t.may_ask_size = allow; }

int TerminalBackend::video_mode() {
  if (t.mode >= 0) return t.mode;
  t.mode = kModeUnsupported;
  if (!is_terminal_of_80_by_25(t.may_ask_size, &t.refusal)) return t.mode;
  bool utf8 = use_terminal_locale();
  t.input.emplace();
  install_terminal_signals(t.input->wake_fd());
  std::atexit(stop_at_exit);
  int mode = screen_start(utf8, no_color_asked());
  if (mode == kModeUnsupported) {
    const char* term = std::getenv("TERM");
    t.refusal = std::string("the terminal (TERM=") + (term != nullptr ? term : "") +
                ") cannot show a screen of text";
    return t.mode;
  }
  t.decoder.set_utf8(utf8);
  t.decoder.set_esc_delay(esc_delay_ms());
  cc_t erase = screen_shell_modes().c_cc[VERASE];
  if (erase != _POSIX_VDISABLE) t.decoder.set_erase(erase);
  add_terminfo_keys(t.decoder);
  t.input->set_on_wake(on_wake, nullptr);
  t.mode = mode;
  return t.mode;
}

void TerminalBackend::explain_video_mode() {
  // The shell's prompt must not follow the message on its line.
  std::fputs("\n", stdout);
  std::fflush(stdout);
  if (!t.refusal.empty()) std::fprintf(stderr, "brevilon: %s\n", t.refusal.c_str());
}

void TerminalBackend::set_cursor(int col, int row) { screen_set_cursor(col, row); }

uint16_t TerminalBackend::read_key() {
  if (t.mode <= 0) return 27;  // no keyboard without the screen
  if (uint16_t k = t.lookahead) {
    t.lookahead = 0;
    return k;
  }
  return wait_key();
}

uint16_t TerminalBackend::peek_key() {
  if (t.mode <= 0) return 0;
  if (t.lookahead) return t.lookahead;
  int64_t now = now_us();
  if (!t.frames_held && now - t.last_present_us >= kFrameUs) present();
  if (now - t.last_poll_us < kPollUs) return 0;
  t.last_poll_us = now;
  t.lookahead = t.decoder.next_key(*t.input, 0);
  return t.lookahead;
}

uint16_t TerminalBackend::wait_for_key() {
  if (t.mode <= 0) return 27;
  if (!t.lookahead) t.lookahead = wait_key();
  return t.lookahead;
}

void TerminalBackend::tone_on(int) { screen_bell(); }

void TerminalBackend::tone_off() {}

void TerminalBackend::delay_ms(int ms) {
  // A pause is there to be seen.
  present();
  timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1'000'000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void TerminalBackend::console_write(std::string_view text) {
  screen_release();
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void TerminalBackend::console_colour(int fg, int bg) {
  screen_release();
  if (t.mode <= 0 || !isatty(STDOUT_FILENO)) return;
  std::fputs(console_sgr(screen_colour_depth(), fg, bg).c_str(), stdout);
  std::fflush(stdout);
  t.console_coloured = true;
}

void TerminalBackend::console_clear() { screen_clear_console(); }

void TerminalBackend::run_shell() {
  // The shell has the terminal in its normal mode, where Ctrl-C, Ctrl-\ and
  // Ctrl-Z are signals; they belong to the shell, and the program holds them
  // from here until its own modes are back, so that neither hand-over can
  // end it.
  screen_release();
  screen_give_keyboard();
  const char* shell = std::getenv("SHELL");
  if (shell == nullptr || shell[0] == '\0') shell = "/bin/sh";
  pid_t pid = fork();
  if (pid == 0) {
    // Ignored here, but not for the user's commands (an ignored signal
    // stays ignored across exec).
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTSTP}) signal(sig, SIG_DFL);
    execl(shell, shell, static_cast<char*>(nullptr));
    if (std::strcmp(shell, "/bin/sh") != 0) execl("/bin/sh", "sh", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid > 0) {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A shell with job control may leave its own group in the foreground.
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(STDIN_FILENO, getpgrp());
    signal(SIGTTOU, SIG_DFL);
  }
  present();  // the program's own tty modes again: Ctrl-C is a key once more
}

bool TerminalBackend::frame_due() { return t.mode > 0 && now_us() - t.last_present_us >= kFrameUs; }

void TerminalBackend::present_frame() { present(); }

void TerminalBackend::hold_frames(bool hold) { t.frames_held = hold; }

int64_t TerminalBackend::clock_seconds() { return static_cast<int64_t>(std::time(nullptr)); }

void TerminalBackend::exit_program(int status) {
  // The keyboard stays the program's until the last line is out: a Ctrl-C
  // typed after a Quit is then neither a signal that would end the program
  // before its banner nor one that discards the banner on its way out. The
  // job signals are held from the moment the normal mode is back.
  screen_release();
  // The shell's prompt comes back in the terminal's own colours.
  if (t.console_coloured) std::fputs("\x1b[0m", stdout);
  std::fflush(stdout);
  write_exit_notes();
  screen_stop();
  std::exit(status);
}

}  // namespace platform
