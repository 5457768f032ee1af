#include "shell/help.h"

#include "tui/screen.h"
#include "tui/windows.h"

uint16_t help_window() {
  static const char* const lines[] = {
      "*                                                         *",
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
  Last_Key = get_key(1);
  close_win(1);
  return Last_Key;
}
