/*
 * Shows the banner before the first key is read and writes the farewell on the way out.
 * start_session installs both functions as hooks and decides through banner_pending whether there
 * is a banner at all; once shown, later calls of the hook return at once. quit_program blanks the
 * screen, writes its text through the platform's console and ends the process.
 */
#include "shell/lifecycle.h"

#include "core/app_state.h"
#include "platform/platform.h"
#include "tui/screen.h"
#include "tui/windows.h"

void before_key_hook() {
  if (!app.banner_pending) return;
  // Cleared before the wait below, so that the hook, should it be reached again from there, does
  // not open a second banner.
  app.banner_pending = 0;
  static const char* const lines[] = {"*                                                        *",
                                      "  Brevilon v1.1, an AI Neural Network Simulation Program  ",
                                      "                                                          ",
                                      "      Back Error Propagation and Kohonen, for learning    ",
                                      "*                                                        *",
                                      nullptr};
  int col = -1, row = 7, width, height;
  open_text_win(&col, &row, &width, &height, Attr_Dialog, 2, "", lines);
  wait_for_keyboard();
  close_win(1);
}

[[noreturn]] void quit_program() {
  clear_screen(' ', 0x07);
  // The farewell starts from the top-left corner of the blanked screen.
  set_cursor(0, 0);
  platform::console_colour(7, 0);
  platform::console_write("\n\r");
  platform::console_colour(15, 0);
  platform::console_write("\nBrevilon...");
  platform::console_colour(9, 0);
  platform::console_write("\n\rVersion 1.1\n\r");
  platform::console_write("\n\rBrevilon neural network simulator");
  platform::console_write("\n\r");
  platform::console_write("\n\rA re-creation for modern terminals");
  platform::console_write("\n\rBuilt from its own sources");
  platform::console_write("\n\rSee the README for help");
  platform::console_write("\n\r");
  platform::console_write("\n\rNo telephone support");
  platform::console_write("\n\r\n\r\n\r");
  platform::console_colour(7, 0);
  platform::exit_program(0);
}
