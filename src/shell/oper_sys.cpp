#include "shell/oper_sys.h"

#include "platform/platform.h"
#include "tui/screen.h"
#include "tui/windows.h"

uint16_t dos_shell() {
  open_full_win(0x07);
  set_cursor(0, 0);
  // The terminal shows its normal screen from here on: blanked as the
  // screen is, the cursor at the top-left corner.
  platform::console_clear();
  platform::console_write("Type 'exit' to return to Doridi Deva.\n");
  platform::run_shell();
  set_cursor(0, 25);
  close_full_win();
  return 0;
}
