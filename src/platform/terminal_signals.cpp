#include "platform/terminal_signals.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

volatile sig_atomic_t armed = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;
int wake_fd = -1;
termios saved_modes{};
std::array<char, 256> leave{};
size_t leave_len = 0;

// Signals that end the program, and faults that crash it.
constexpr int kEnding[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kJob[] = {SIGINT, SIGQUIT, SIGTSTP};
struct sigaction previous[NSIG];
struct sigaction held[NSIG];
int hold_depth = 0;  // holds not yet released; the outermost one saved held[]

void write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w <= 0) return;  // a closed terminal takes nothing more
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void wake() {
  if (wake_fd >= 0) {
    char c = 'w';
    [[maybe_unused]] ssize_t n = write(wake_fd, &c, 1);
  }
}

void on_ending(int sig) {
  restore_terminal_now();
  signal(sig, SIG_DFL);
  raise(sig);
}

void on_fault(int sig) {
  restore_terminal_now();
  // Whoever handled it before (a sanitizer, or the default) reports it: a
  // fault comes back when the instruction runs again, an abort is raised.
  sigaction(sig, &previous[sig], nullptr);
  if (sig == SIGABRT) raise(sig);
}

void on_stop(int) {
  int saved_errno = errno;
  // The program's own modes, to be in force again before the handler
  // returns: the key loop takes the screen back later, and until then the
  // terminal's normal mode would echo keys, make Ctrl-C a signal and leave a
  // key read waiting for a whole line.
  termios program_modes{};
  const bool had_terminal = armed != 0 && tcgetattr(STDIN_FILENO, &program_modes) == 0;
  // A Ctrl-C or Ctrl-\ typed while the terminal is in its normal mode is
  // not meant for the program.
  struct sigaction ignore {
  }, old_int{}, old_quit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  restore_terminal_now();
  signal(SIGTSTP, SIG_DFL);
  // The handler runs with SIGTSTP blocked; the stop must happen now.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  // Here again after SIGCONT, or at once where the stop was not allowed (an
  // orphaned process group, as a program started by a pseudo-terminal's
  // driver is). Continued in the background, the change of modes stops the
  // program again (SIGTTOU) until it is in the foreground.
  if (had_terminal) {
    tcsetattr(STDIN_FILENO, TCSADRAIN, &program_modes);
    armed = 1;
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  struct sigaction sa {};
  sa.sa_handler = on_stop;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTSTP, &sa, nullptr);
  // The screen must be drawn again all the same: the shell used it meanwhile.
  continued = 1;
  wake();
  errno = saved_errno;
}

void on_flag(int sig) {
  int saved_errno = errno;
  if (sig == SIGWINCH) resized = 1;
  if (sig == SIGCONT) continued = 1;
  wake();
  errno = saved_errno;
}

void install(int sig, void (*handler)(int), struct sigaction* old) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked read must see the signal
  sigaction(sig, &sa, old);
}

}  // namespace

void arm_terminal_restore(const termios& shell_modes, std::string_view leave_bytes) {
  armed = 0;
  saved_modes = shell_modes;
  // CAN first: it ends any sequence the program was in the middle of writing.
  leave[0] = '\x18';
  leave_len = 1 + std::min(leave_bytes.size(), leave.size() - 1);
  std::memcpy(leave.data() + 1, leave_bytes.data(), leave_len - 1);
  armed = 1;
}

void disarm_terminal_restore() { armed = 0; }

void restore_terminal_now() {
  if (!armed) return;
  armed = 0;
  write_all(STDOUT_FILENO, leave.data(), leave_len);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
}

void install_terminal_signals(int fd) {
  wake_fd = fd;
  for (int sig : kEnding) install(sig, on_ending, &previous[sig]);
  for (int sig : kFaults) install(sig, on_fault, &previous[sig]);
  install(SIGTSTP, on_stop, &previous[SIGTSTP]);
  install(SIGWINCH, on_flag, &previous[SIGWINCH]);
  install(SIGCONT, on_flag, &previous[SIGCONT]);
  signal(SIGPIPE, SIG_IGN);  // a closed terminal shows as a failed write
}

bool take_resize_flag() {
  bool r = resized != 0;
  resized = 0;
  return r;
}

bool take_continue_flag() {
  bool c = continued != 0;
  continued = 0;
  return c;
}

void hold_job_signals() {
  if (hold_depth++ > 0) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int sig : kJob) sigaction(sig, &ignore, &held[sig]);
}

void release_job_signals() {
  if (hold_depth == 0 || --hold_depth > 0) return;
  for (int sig : kJob) sigaction(sig, &held[sig], nullptr);
}

void end_as_hangup() {
  restore_terminal_now();
  signal(SIGHUP, SIG_DFL);
  raise(SIGHUP);
  _exit(1);
}

}  // namespace platform
