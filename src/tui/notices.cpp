/*
 * Opens fixed-text windows in the dialog colours and writes a message over their blank second row,
 * so the window must be open and topmost first. The busy and plain notices stay up until
 * close_notice; a message box waits for a key and closes itself.
 */
#include "tui/notices.h"

#include <cstring>

#include "platform/platform.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace {
const char* const kStars = "*                                       *";
const char* const kBlank41 = "                                         ";

void open_notice(const char* const* lines) {
  int col = -1, row = -1, width, height;
  open_text_win(&col, &row, &width, &height, Attr_Dialog, 2, "", lines);
}

void write_message(const char* msg) {
  const WinRecord& w = top_win();
  int len = static_cast<int>(std::strlen(msg));
  // The left column of the window, frame included.
  int left = w.left - 1;
  // Column left + 20 is the middle, so 10 characters start at left + 15. From 42 characters on,
  // the text starts left of the window.
  put_str(left + 20 - len / 2, w.top - 1 + 2, msg, Attr_Dialog);
}
}  // namespace

void busy_notice() {
  static const char* const lines[] = {kStars, "         Crunching.  Please Wait...      ", kStars, nullptr};
  open_notice(lines);
}

void close_notice() { close_win(1); }

void show_notice(const char* msg) {
  static const char* const lines[] = {kStars, kBlank41, kStars, nullptr};
  open_notice(lines);
  write_message(msg);
}

void message_box(const char* msg, int take) {
  static const char* const lines[] = {kStars, kBlank41, "       Press Any Key to Continue...      ", kStars,
                                      nullptr};
  open_notice(lines);
  write_message(msg);
  if (take)
    get_key(1);
  else
    wait_key_available();
  close_win(1);
}

void tone(int freq, int ms) {
  platform::tone_on(freq);
  platform::delay_ms(ms);
  platform::tone_off();
}
