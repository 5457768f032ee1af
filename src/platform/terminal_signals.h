// Signals while the terminal is in the program's mode: every way out puts
// the terminal back first; a resize or a continue only raises a flag that
// the key loop acts on.
#pragma once

#include <termios.h>

#include <string_view>

namespace platform {

// From now on a signal that ends the program restores these tty modes and
// writes these bytes (leave the alternate screen, show the cursor) first.
void arm_terminal_restore(const termios& shell_modes, std::string_view leave_bytes);
// The terminal is in its normal mode again (or not yet taken).
void disarm_terminal_restore();
// Restores the terminal if it is armed; safe inside a signal handler.
void restore_terminal_now();

// Installs the handlers; wake_fd gets a byte whenever a flag is raised, so a
// blocked key read wakes up.
void install_terminal_signals(int wake_fd);

// Flags raised by SIGWINCH (the size changed) and SIGCONT (the program was
// stopped and the terminal may have been used meanwhile). Reading clears.
bool take_resize_flag();
bool take_continue_flag();

// Whenever the terminal is in its normal mode while the program runs (the
// user's shell, and the last moments of every way out, once the keyboard is
// given back), Ctrl-C, Ctrl-\ and Ctrl-Z are signals that are not meant for
// the program: they are ignored from hold to release. Holds nest; the last
// release puts the program's handlers back.
void hold_job_signals();
void release_job_signals();

// The terminal went away under the program: end as a hangup does.
[[noreturn]] void end_as_hangup();

}  // namespace platform
