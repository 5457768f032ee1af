/*
 * Hands out standard input one byte at a time from a buffer that a single read refills. Once it is
 * empty, next_byte polls standard input together with the wake pipe, so a signal handler's byte
 * ends the wait and the callback runs before more input is read. End of input or a hard error ends
 * the process instead of returning.
 */
#include "platform/terminal_input.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>

#include "platform/terminal_signals.h"

namespace platform {

namespace {
int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

TerminalInput::TerminalInput() {
  int fds[2];
  if (pipe(fds) == 0) {
    wake_read_ = fds[0];
    wake_write_ = fds[1];
    for (int fd : fds) {
      // Neither end may block: the drain loop stops when the pipe is empty, and a handler's write
      // cannot hang on a full one.
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
}

TerminalInput::~TerminalInput() {
  if (wake_read_ >= 0) close(wake_read_);
  if (wake_write_ >= 0) close(wake_write_);
}

int TerminalInput::next_byte(int timeout_ms) {
  if (at_ < have_) return buf_[at_++];
  int64_t deadline = timeout_ms >= 0 ? now_ms() + timeout_ms : 0;
  for (;;) {
    int wait = -1;
    // Recomputed each round so wakes do not lengthen the wait; a negative value would make poll
    // wait forever.
    if (timeout_ms >= 0) wait = static_cast<int>(std::max<int64_t>(0, deadline - now_ms()));
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_read_, POLLIN, 0}};
    int n = poll(fds, wake_read_ >= 0 ? 2 : 1, wait);
    if (n < 0 && errno != EINTR) end_as_hangup();
    if (n > 0 && (fds[1].revents & POLLIN)) {
      char drain[64];
      while (read(wake_read_, drain, sizeof drain) > 0) {
      }
    }
    // A signal's flag is acted on whether or not the pipe got its byte.
    if (on_wake_) on_wake_(wake_context_);
    if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t got = read(STDIN_FILENO, buf_.data(), buf_.size());
      if (got > 0) {
        have_ = static_cast<int>(got);
        at_ = 1;
        return buf_[0];
      }
      if (got == 0 || (errno != EINTR && errno != EAGAIN)) end_as_hangup();
    }
    if (n == 0 || (timeout_ms >= 0 && now_ms() >= deadline)) return -1;
  }
}

}  // namespace platform
