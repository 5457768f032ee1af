/*
 * Runs a command in a detached tmux session on a server of its own and drives it as a user would,
 * by sending keys and reading the pane. The constructor writes a configuration file and wraps the
 * command so that its exit status lands in a status file. Screen waits poll captures of the pane,
 * while wait_exit and running look at the status file. The pane outlives the command, so the last
 * screen can still be read until the destructor stops the server and removes the files.
 */
#include "support/tmux_session.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace testing_support {

namespace {
// Together with the process id this gives each session its own socket, configuration and status
// file, also when test programs run side by side.
std::atomic<int> session_count{0};

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

using Clock = std::chrono::steady_clock;

bool before(Clock::time_point deadline) { return Clock::now() < deadline; }

Clock::time_point after_ms(int ms) { return Clock::now() + std::chrono::milliseconds(ms); }

bool starts_with(const std::string& s, const std::string& prefix) {
  // compare stops at the end of s, so a string shorter than the prefix is simply unequal.
  return s.compare(0, prefix.size(), prefix) == 0;
}
}  // namespace

bool tmux_available() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

std::string shell_quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += "'";
  return out;
}

// status receives what pclose returns, a wait status and not a plain exit code: an exit with 1
// usually arrives as 256. It stays -1 when the pipe could not be opened. Only standard output is
// collected, unless line redirects the rest.
std::string shell_output(const std::string& line, int* status) {
  std::string out;
  FILE* pipe = popen(line.c_str(), "r");
  if (status != nullptr) *status = -1;
  if (pipe == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  const int ended = pclose(pipe);
  if (status != nullptr) *status = ended;
  return out;
}

std::string confine_command(const std::string& writable) {
  std::string line = shell_quote(BREVILON_SOURCE_DIR "/tests/support/confine.sh");
  if (!writable.empty()) line += " --writable " + shell_quote(writable);
  // The closing "--" separates the script's own options from the command that a caller appends.
  return line + " --";
}

std::string brevilon_command(const std::string& writable) {
  return confine_command(writable) + " " + shell_quote(BREVILON_BINARY_DIR "/brevilon");
}

TmuxSession::TmuxSession(int cols, int rows, const std::string& command,
                         std::initializer_list<std::string> env) {
  int n = session_count.fetch_add(1);
  socket_ = "brevilon-e2e-" + std::to_string(getpid()) + "-" + std::to_string(n);
  config_ = "/tmp/" + socket_ + ".conf";
  status_file_ = "/tmp/" + socket_ + ".status";

  std::string term = "tmux-256color";
  std::string env_args;
  bool lang_given = false;
  // TERM is taken out of the list because tmux sets it in the pane from default-terminal; the
  // other settings are exported in front of the command.
  for (const std::string& e : env) {
    if (starts_with(e, "TERM=")) {
      term = e.substr(5);
      continue;
    }
    if (starts_with(e, "LANG=")) lang_given = true;
    env_args += " " + shell_quote(e);
  }
  // A UTF-8 locale unless the test chose its own. LC_ALL is removed from the server's environment
  // below, as it would override LANG.
  if (!lang_given) env_args += " LANG=C.UTF-8";

  {
    // The inner block closes the stream, so the settings are on disk before tmux starts and reads
    // them.
    std::ofstream conf(config_);
    // No status line: the pane is the whole window, cols x rows.
    conf << "set -g status off\n"
         << "set -g remain-on-exit on\n"
         << "set -g default-terminal " << term << "\n"
         << "set -g history-limit 100\n";
  }
  // tmux loses a dead pane's status when a client talks to the server while
  // the command runs, and scrolls a dead pane by a line; so the status goes
  // through a file and the pane is kept alive, showing the command's last
  // screen as it left it.
  std::string tmp = shell_quote(status_file_ + ".tmp");
  // The settings go in through the command: tmux sets some (SHELL) itself.
  std::string wrapped = "(export" + env_args + "\n" + command + "\n); echo $? > " + tmp + " && mv " + tmp +
                        " " + shell_quote(status_file_) + "; exec sleep 100000";
  // The server starts from a known environment: no colour veto, not nested.
  std::string line = "env -u NO_COLOR -u TMUX -u LC_ALL tmux -L " + socket_ + " -f " + shell_quote(config_) +
                     " new-session -d -s e2e -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
                     " " + shell_quote(wrapped) + " >/dev/null 2>&1";
  // A detached new-session returns at once, so this tells that the session was created, not that
  // the command in it succeeded.
  started_ = std::system(line.c_str()) == 0;
}

TmuxSession::~TmuxSession() {
  // Stopping the server also ends the sleep that keeps the pane alive.
  std::system(("tmux -L " + socket_ + " kill-server >/dev/null 2>&1").c_str());
  std::remove(config_.c_str());
  std::remove(status_file_.c_str());
}

std::string TmuxSession::tmux(const std::string& args) {
  return shell_output("tmux -L " + socket_ + " " + args + " 2>/dev/null");
}

// tmux looks each word up as a key name first, so "Enter" or "C-c" is pressed as a key; a word
// that is no key name is typed as characters.
void TmuxSession::send_keys(std::initializer_list<std::string> keys) {
  std::string args = "send-keys -t e2e";
  for (const std::string& k : keys) args += " " + shell_quote(k);
  tmux(args);
}

// With -l the text is taken literally: "Enter" arrives as five letters.
void TmuxSession::send_text(const std::string& text) { tmux("send-keys -t e2e -l " + shell_quote(text)); }

std::string TmuxSession::capture(bool with_attributes) {
  // -N keeps the blanks at the end of lines; -e adds the escape sequences for colours and
  // attributes, so such a capture shows changes of colour too.
  return tmux(std::string("capture-pane -p -N -t e2e") + (with_attributes ? " -e" : ""));
}

// Rows count from 0 at the top of the visible pane. Without -N tmux drops the blanks at the end,
// so the result may be shorter than the pane is wide.
std::string TmuxSession::row(int r) {
  std::string n = std::to_string(r);
  std::string line = tmux("capture-pane -p -t e2e -S " + n + " -E " + n);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

// The screen is looked at before the deadline is, so even a timeout of 0 gives one check.
bool TmuxSession::wait_for(const std::string& text, int timeout_ms) {
  auto deadline = after_ms(timeout_ms);
  do {
    if (capture().find(text) != std::string::npos) return true;
    pause_ms(20);
  } while (before(deadline));
  return false;
}

// Text that has not appeared yet counts as gone, so a test should first wait for it to show.
bool TmuxSession::wait_gone(const std::string& text, int timeout_ms) {
  auto deadline = after_ms(timeout_ms);
  do {
    if (capture().find(text) == std::string::npos) return true;
    pause_ms(20);
  } while (before(deadline));
  return false;
}

// The screen counts as steady when two captures 150 ms apart are equal. A screen that keeps
// changing until the deadline gives the latest capture, so the caller gets no separate sign of the
// timeout.
std::string TmuxSession::wait_steady(bool with_attributes, int timeout_ms) {
  auto deadline = after_ms(timeout_ms);
  std::string last = capture(with_attributes);
  do {
    pause_ms(150);
    std::string now = capture(with_attributes);
    if (now == last) return now;
    last = now;
  } while (before(deadline));
  return last;
}

int TmuxSession::wait_exit(int timeout_ms) {
  auto deadline = after_ms(timeout_ms);
  do {
    // The wrapper writes the status under another name and renames it, so this open finds either
    // no file or a complete number. A missing file makes the extraction fail and the loop go on.
    std::ifstream in(status_file_);
    int status;
    if (in >> status) return status;
    pause_ms(20);
  } while (before(deadline));
  return -1;
}

// The status file appears when the command ends, so its absence means the command is still at
// work; the pane itself cannot tell, as it stays alive.
bool TmuxSession::running() { return access(status_file_.c_str(), F_OK) != 0; }

// With the status line off, the pane takes the whole new window size.
void TmuxSession::resize(int cols, int rows) {
  tmux("resize-window -t e2e -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

}  // namespace testing_support
