// A framed list of texts with a moving highlight, scrolled as needed.
#pragma once

#include <cstdint>
#include <string>

// Shows items (ending with a null reference) in a window of rows lines at
// (col, row). top and cur are the caller's first visible and highlighted
// indexes, kept between calls. Ends on Enter or Esc (when enter_esc_end),
// Left or Right, and returns that key; Enter copies the highlighted text
// into result_text. With interactive 0
// it only paints the list and returns the highlighted index. The window is
// left open either way: the caller closes it.
int16_t pick_list(int col, int row, int rows, int16_t* top, int16_t* cur, int attr_normal, int attr_select,
                  int attr_current, int interactive, int enter_esc_end, int frame, const char* title,
                  std::string* result_text, const char* const* items);
