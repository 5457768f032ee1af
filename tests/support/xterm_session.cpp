#include "support/xterm_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "support/tmux_session.h"

namespace testing_support {

namespace {

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
  // Quiet, and no descriptor of the test run leaks into the X server.
  int null = open("/dev/null", O_RDWR);
  dup2(null, STDIN_FILENO);
  dup2(null, STDOUT_FILENO);
  dup2(null, STDERR_FILENO);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

void end(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status;
  waitpid(pid, &status, 0);
}

// How each terminal is asked for a size and a command, and the X class of
// its window (urxvt names no process id on it).
struct TerminalKind {
  const char* program;
  const char* window_class;
};

TerminalKind kind(XTerminal terminal) {
  switch (terminal) {
    case XTerminal::urxvt: return {"urxvt", "^URxvt$"};
    case XTerminal::lxterminal: return {"lxterminal", "^Lxterminal$"};
    case XTerminal::xterm: break;
  }
  return {"xterm", "^XTerm$"};
}

std::vector<std::string> terminal_argv(XTerminal terminal, int cols, int rows,
                                       std::initializer_list<std::string> resources,
                                       const std::string& script) {
  std::string size = std::to_string(cols) + "x" + std::to_string(rows);
  std::vector<std::string> argv;
  if (terminal == XTerminal::lxterminal) {
    // Its own instance, not a tab of another lxterminal on this display.
    argv = {"lxterminal", "--no-remote", "--geometry=" + size};
  } else {
    argv = {kind(terminal).program, "-geometry", size + "+0+0"};
  }
  for (const std::string& r : resources) {
    argv.push_back("-xrm");
    argv.push_back(r);
  }
  for (const char* a : {"-e", "/bin/sh"}) argv.push_back(a);
  argv.push_back(script);
  return argv;
}

}  // namespace

bool xterm_available(XTerminal terminal) {
  // Quietly: the lookups print the paths they find.
  return std::system(("{ command -v Xvfb && command -v xdotool && command -v " +
                      std::string(kind(terminal).program) + "; } >/dev/null 2>&1")
                         .c_str()) == 0;
}

XtermSession::XtermSession(int cols, int rows, const std::string& command,
                           std::initializer_list<std::string> resources) {
  start(XTerminal::xterm, cols, rows, command, resources, false);
}

XtermSession::XtermSession(XTerminal terminal, int cols, int rows, const std::string& command,
                           bool record_output) {
  start(terminal, cols, rows, command, {}, record_output);
}

void XtermSession::start(XTerminal terminal, int cols, int rows, const std::string& command,
                         std::initializer_list<std::string> resources, bool record_output) {
  char tmpl[] = "/tmp/brevilon-xterm-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return;
  dir_ = tmpl;
  // The server picks a free display and writes its number down.
  int fds[2];
  if (pipe(fds) != 0) return;
  server_ = fork();
  if (server_ == 0) {
    close(fds[0]);
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) return;
  display_ = ":" + number;

  std::string run = command;
  if (record_output) run = "script -qfec " + shell_quote(command) + " " + shell_quote(dir_ + "/output");
  // A script file, as every terminal passes one path on alike.
  std::string script = dir_ + "/run.sh";
  {
    std::ofstream out(script);
    out << run << "\necho $? > " << shell_quote(dir_ + "/status") << "\n";
    if (!out) return;
  }
  // HOME, XENVIRONMENT and XDG_CONFIG_HOME point away from the user's own
  // resources and settings; no accessibility bus is looked for.
  xterm_ = spawn(terminal_argv(terminal, cols, rows, resources, script),
                 {"DISPLAY=" + display_, "HOME=" + dir_, "XENVIRONMENT=/dev/null",
                  "XDG_CONFIG_HOME=" + dir_ + "/.config", "NO_AT_BRIDGE=1", "LANG=C.UTF-8",
                  "LC_ALL=C.UTF-8"});
  // A command that ends at once may take its window with it first.
  for (int i = 0; i < 100 && window_.empty() && status() < 0; ++i) {
    pause_ms(100);
    std::string found = shell_output("DISPLAY=" + display_ + " xdotool search --onlyvisible --class " +
                                     shell_quote(kind(terminal).window_class) + " 2>/dev/null");
    window_ = found.substr(0, found.find('\n'));
  }
  started_ = !window_.empty() || status() >= 0;
}

XtermSession::~XtermSession() {
  end(xterm_);
  end(server_);
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

void XtermSession::press(const std::string& keys) {
  // Through the keyboard (XTEST), not sent events: xterm ignores those. With
  // no window manager the focus follows the pointer, so it goes there too.
  if (window_.empty()) return;
  std::system(("DISPLAY=" + display_ + " xdotool mousemove --window " + window_ + " 20 20 windowfocus " +
               window_ + " key " + keys + " >/dev/null 2>&1")
                  .c_str());
}

int XtermSession::status() {
  std::ifstream in(dir_ + "/status");
  int s = -1;
  if (!(in >> s)) return -1;
  return s;
}

int XtermSession::press_until_exit(const std::string& keys, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    press(keys);
    for (int i = 0; i < 10; ++i) {
      pause_ms(70);
      if (int s = status(); s >= 0) return s;
    }
  }
  return -1;
}

std::string XtermSession::output() const {
  std::ifstream in(dir_ + "/output", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool XtermSession::wait_for(const std::string& text, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    size_t at = output().find(text, seen_);
    if (at != std::string::npos) {
      seen_ = at + text.size();
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    pause_ms(50);
  }
}

}  // namespace testing_support
