// Test support: the real program run in a detached tmux session of a given
// size, driven by tmux key names and read back through capture-pane.
#pragma once

#include <initializer_list>
#include <string>

namespace testing_support {

// True when the tmux command can be run here.
bool tmux_available();

// Quotes text for /bin/sh, so paths and arguments reach the command whole.
std::string shell_quote(const std::string& text);

// Runs a command line through /bin/sh; what it wrote to standard output.
// status, where given, gets what pclose gives (-1 when it did not start).
std::string shell_output(const std::string& line, int* status = nullptr);

// The program under test, ready for a command line: confined, so that it
// can write only in the folder writable (nowhere when it is empty), whatever
// path a test types into its dialogs (tests/support/confine.sh).
std::string brevilon_command(const std::string& writable = "");
// The confinement alone, to put before another command line.
std::string confine_command(const std::string& writable = "");

// One tmux server on its own socket (tests run in parallel), one session,
// one pane of cols x rows running command through /bin/sh. The pane stays
// after its command ends, showing its last screen as it was left, and its
// exit status can be read.
// The session is killed when the object goes.
class TmuxSession {
 public:
  // env holds "NAME=value" settings for the command (TERM, LANG, SHELL ...);
  // the command gets TERM=tmux-256color and LANG=C.UTF-8 unless told otherwise.
  TmuxSession(int cols, int rows, const std::string& command, std::initializer_list<std::string> env = {});
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // False when tmux could not start the session.
  bool started() const { return started_; }
  const std::string& socket() const { return socket_; }

  // Keys by tmux name ("Down", "F1", "Escape", "M-x", "C-Left", "Enter", "q").
  void send_keys(std::initializer_list<std::string> keys);
  // Text typed as it stands, one key per character.
  void send_text(const std::string& text);

  // The pane's text, one line per row ending in "\n". With attributes, the
  // colours and modes come along as escape sequences (capture-pane -e).
  std::string capture(bool with_attributes = false);
  // One row of the pane, trailing blanks removed by tmux.
  std::string row(int r);

  // Waits until text shows on the pane (true) or timeout_ms passes (false).
  bool wait_for(const std::string& text, int timeout_ms = 10000);
  // Waits until text is no longer on the pane.
  bool wait_gone(const std::string& text, int timeout_ms = 10000);
  // Waits until the pane shows the same capture twice in a row, some time
  // apart: the program has drawn and is waiting. Returns that capture.
  std::string wait_steady(bool with_attributes = false, int timeout_ms = 10000);

  // Waits for the command to end; its exit status, or -1 on timeout.
  int wait_exit(int timeout_ms = 10000);
  // True while the command still runs.
  bool running();

  // Resizes the pane (the window) to cols x rows.
  void resize(int cols, int rows);

  // Runs a tmux command on this session's server; its standard output.
  std::string tmux(const std::string& args);

 private:
  std::string socket_;
  std::string config_;
  std::string status_file_;
  bool started_ = false;
};

}  // namespace testing_support
