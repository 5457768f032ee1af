#include "shell/help.h"

#include "tui/screen.h"
#include "tui/windows.h"

namespace {
// The most windows any screen has open while it waits for a key, with room
// to spare (a workspace, its mode window, a dialog, its fields' window and a
// message box).
constexpr int kDeepestScreenWindows = 8;
}  // namespace

uint16_t help_window() {
  // Each F1 inside the help opens another one, so a held F1 stacks them at
  // the key repeat rate; reaching the window limit would end the program.
  // A further help opens only while the deepest screen could still open all
  // of its windows above it; otherwise F1 beeps and the help stays.
  if (Win_Avail + 1 + kDeepestScreenWindows >= kWinSlots) {
    beep();
    return 0;
  }
  static const char* const lines[] = {"*                                                         *",
                                      "  Brevilon, v1.1                     February 19, 1990     ",
                                      "                                                           ",
                                      "  The Back Error Propagation and Kohonen paradigms are     ",
                                      "  implemented with Neural Network processing element (PE)  ",
                                      "  editors and three simulation learning modes.  Research   ",
                                      "  for BEP and Kohonen learning is ongoing and promising.   ",
                                      "                                                           ",
                                      "  Enjoy the learning!                                      ",
                                      "                                                           ",
                                      "  Keys: arrows move, Enter chooses, Esc backs out.         ",
                                      "                                                           ",
                                      "*                                                         *",
                                      nullptr};
  Last_Key = 0;
  open_centred_win(pick_attr(0x0F, 15, 6), 1, "[ Help ]", lines);
  // 0 is the answer of a further help that did not open: this one stays.
  do Last_Key = get_key(1);
  while (Last_Key == 0);
  close_win(1);
  return Last_Key;
}
