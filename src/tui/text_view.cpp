/*
 * Shows ready-made lines in a framed window and blocks until a key is read, with a printf-style
 * helper for building such lines.
 */
#include "tui/text_view.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "tui/screen.h"
#include "tui/windows.h"

uint16_t show_text_view(int left, int top, int right, int bottom, int attr, const char* title,
                        const std::vector<std::string>& lines) {
  open_win(left, top, right, bottom, 1, attr, title);
  const WinRecord& w = top_win();
  // Both interior edges are inclusive, hence the + 1: columns 2 to 11 make a width of 10. The
  // record is read before close_win.
  const auto width = static_cast<std::size_t>(w.right - w.left + 1);
  const int rows = w.bottom - w.top + 1;
  for (int i = 0; i < rows && i < static_cast<int>(lines.size()); ++i)
    put_str(w.left, w.top + i, std::string_view(lines[static_cast<std::size_t>(i)]).substr(0, width), attr);
  uint16_t k = 0;
  // A further help that did not open answers 0: the view stays.
  while (k == 0) k = get_key(1);
  close_win(1);
  return k;
}

std::string view_line(const char* format, ...) {
  char text[160];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}
