// Test support: the real program in an xterm on a private X server (Xvfb),
// with xterm's resources as it comes (no user resources), keys pressed
// through xdotool as a keyboard would.
#pragma once

#include <sys/types.h>

#include <initializer_list>
#include <string>

namespace testing_support {

// True when Xvfb, xterm and xdotool can all be run here.
bool xterm_available();

class XtermSession {
 public:
  // An xterm of cols x rows running command through /bin/sh, in a UTF-8
  // locale; resources holds -xrm settings to differ from xterm's own.
  XtermSession(int cols, int rows, const std::string& command,
               std::initializer_list<std::string> resources = {});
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

 private:
  std::string dir_;
  std::string display_;
  std::string window_;
  bool started_ = false;
  pid_t server_ = -1;
  pid_t xterm_ = -1;
};

}  // namespace testing_support
