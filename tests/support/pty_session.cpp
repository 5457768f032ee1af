/*
 * Starts a command on a pseudo-terminal and talks to it through the master side. Output is
 * gathered only while one of the waiting or taking calls runs: they go through read_some, which
 * strips the packet-mode byte and appends to one growing buffer. wait_for searches that whole
 * buffer, so it also finds text that arrived before the call. status_ stays negative until the
 * child has been reaped, which the destructor relies on.
 */
#include "support/pty_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace testing_support {

namespace {
using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as waiting without end.
int ms_left(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}
}  // namespace

PtySession::PtySession(const std::string& command, int cols, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(cols);
  size.ws_row = static_cast<unsigned short>(rows);
  pid_ = forkpty(&fd_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    // The added exec makes the command replace the shell, so signals and the exit status belong to
    // the command itself.
    execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Packet mode: every read starts with a byte that is 0 before data, or
  // says what the driver did (a flush of the output).
  int on = 1;
  if (pid_ > 0) ioctl(fd_, TIOCPKT, &on);
}

PtySession::~PtySession() {
  // Once wait_exit has reaped the child, its pid may belong to another process, so it must not be
  // signalled again.
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (fd_ >= 0) close(fd_);
}

void PtySession::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd_, bytes.data(), bytes.size());
    // A signal may interrupt the write before anything is sent; a short write goes round the loop
    // with the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

bool PtySession::read_some(int timeout_ms) {
  pollfd p{fd_, POLLIN, 0};
  // A timeout is not the end of the output, so it returns true and the caller's own deadline
  // decides.
  if (poll(&p, 1, timeout_ms) <= 0) return true;
  char buf[65536];
  const ssize_t n = read(fd_, buf, sizeof buf);
  if (n <= 0) return false;  // EIO once the last holder of the terminal is gone
  // The first byte is the driver's, so n - 1 bytes are output.
  if (buf[0] == TIOCPKT_DATA)
    output_.append(buf + 1, static_cast<size_t>(n - 1));
  else if (buf[0] & TIOCPKT_FLUSHWRITE)
    ++flushes_;
  return true;
}

bool PtySession::wait_for(const std::string& text, int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (output_.find(text) == std::string::npos) {
    if (Clock::now() >= deadline || !read_some(ms_left(deadline)))
      return output_.find(text) != std::string::npos;
  }
  return true;
}

void PtySession::take_output() {
  pollfd p{fd_, POLLIN, 0};
  while (poll(&p, 1, 0) > 0 && read_some(0)) {
  }
}

int PtySession::wait_exit(int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (status_ < 0) {
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == pid_) {
      // A child ended by SIGKILL (9) gives 137, as a shell would report it.
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      break;
    }
    if (Clock::now() >= deadline) return -1;
    // Reading while waiting keeps the child from blocking on a full terminal buffer; the 20 ms cap
    // brings the loop back to waitpid soon.
    read_some(std::min(20, ms_left(deadline)));
  }
  // Output may still be queued after the exit. The 64 MiB bound ends the loop even if another
  // process holds the terminal and keeps writing.
  while (read_some(100) && output_.size() < (64u << 20)) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) break;
  }
  return status_;
}

}  // namespace testing_support
