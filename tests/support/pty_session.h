// Test support: the real program in a pseudo-terminal of its own, as the
// session leader on it, fed bytes as a terminal sends keys; everything it
// writes is kept.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace testing_support {

class PtySession {
 public:
  // Runs command through /bin/sh (which execs it, so the command's pid is
  // pid()) on a terminal of cols x rows.
  explicit PtySession(const std::string& command, int cols = 80, int rows = 25);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Bytes as the terminal would send them ("\x1bx" is Alt-X).
  void send(std::string_view bytes);
  // Waits until text has been written (true) or timeout_ms passes (false).
  bool wait_for(const std::string& text, int timeout_ms = 10000);
  // Reads what has been written by now, without waiting, as a terminal
  // takes its output: the terminal's driver discards output nobody has read
  // yet when it makes a signal of Ctrl-C.
  void take_output();
  // Waits for the command to end and reads what it wrote up to then: its
  // exit status, 128 + the signal that ended it, or -1 on timeout.
  int wait_exit(int timeout_ms = 10000);
  // Everything written so far.
  const std::string& output() const { return output_; }
  // How often the terminal's driver discarded output not read yet, as it
  // does when it makes a signal of Ctrl-C or Ctrl-\ (the pseudo-terminal
  // reports it in packet mode).
  int output_flushes() const { return flushes_; }

 private:
  // Reads what is there within timeout_ms; false at the end of the output.
  bool read_some(int timeout_ms);

  int fd_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  int flushes_ = 0;
  std::string output_;
};

}  // namespace testing_support
