// Test support: the real program in an xterm (or urxvt, or lxterminal) on a
// private X server (Xvfb), with the terminal's settings as it comes (no user
// resources or configuration), keys pressed through xdotool as a keyboard
// would.
#pragma once

#include <sys/types.h>

#include <initializer_list>
#include <string>

namespace testing_support {

enum class XTerminal { xterm, urxvt, lxterminal };

// True when Xvfb, xdotool and the terminal can all be run here.
bool xterm_available(XTerminal terminal = XTerminal::xterm);

class XtermSession {
 public:
  // An xterm of cols x rows running command through /bin/sh, in a UTF-8
  // locale; resources holds -xrm settings to differ from xterm's own.
  XtermSession(int cols, int rows, const std::string& command,
               std::initializer_list<std::string> resources = {});
  // The same in another terminal, with its own settings only. With
  // record_output, the command runs under script(1), which passes the keys
  // through untouched and keeps what the command writes for wait_for().
  XtermSession(XTerminal terminal, int cols, int rows, const std::string& command,
               bool record_output = false);
  ~XtermSession();
  XtermSession(const XtermSession&) = delete;
  XtermSession& operator=(const XtermSession&) = delete;

  // False when the server or the xterm window did not come up.
  bool started() const { return started_; }
  // Presses keys by xdotool name ("alt+x", "F1") in the xterm window.
  void press(const std::string& keys);
  // The command's exit status once it has ended, -1 while it runs.
  int status();
  // Presses keys now and again until the command ends or timeout_ms passes;
  // its exit status, or -1 on timeout.
  int press_until_exit(const std::string& keys, int timeout_ms = 15000);
  // With record_output: waits until text is written after whatever the last
  // wait_for found (true), or timeout_ms passes (false).
  bool wait_for(const std::string& text, int timeout_ms = 10000);
  // Everything the command has written so far (with record_output).
  std::string output() const;

 private:
  void start(XTerminal terminal, int cols, int rows, const std::string& command,
             std::initializer_list<std::string> resources, bool record_output);

  std::string dir_;
  size_t seen_ = 0;  // how far wait_for has read the output
  std::string display_;
  std::string window_;
  bool started_ = false;
  pid_t server_ = -1;
  pid_t xterm_ = -1;
};

}  // namespace testing_support
