/*
 * Shows a scrolling list in a window and moves a highlight through it until a key ends the choice.
 * pick_list measures the items, opens the window and then loops: paint the highlight, wait for a
 * key, move, bring the position back into range and repaint if the list scrolled. The caller's top
 * and cur are updated on the way, so a later call can resume there.
 */
#include "tui/list_picker.h"

#include <cstring>

#include <string_view>

#include "platform/platform.h"
#include "tui/fields.h"
#include "tui/menus.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace {
struct ListView {
  const char* const* items;
  int n;
  int rows;
  int width;
  int left;
  int top_row;
};

// One item as a bar of the list's width, its text a blank in from the left.
// A text too long for the screen shows its end after a mark that more lies
// to the left, as a field does.
void paint_item(const ListView& v, int i, int top, int attr) {
  int r = v.top_row + i - top;
  for (int c = 0; c < v.width; ++c) put_char(v.left + c, r, ' ', attr);
  std::string_view text(v.items[i]);
  const auto room = static_cast<std::size_t>(v.width > 2 ? v.width - 2 : 0);
  // With a width of 12 there is room for 10: a text of 15 characters shows the mark and its last
  // 9, leaving a blank at either end.
  if (text.size() > room && room > 1) {
    put_char(v.left + 1, r, kFieldMoreMark, attr);
    put_str(v.left + 2, r, text.substr(text.size() - (room - 1)), attr);
  } else {
    put_str(v.left + 1, r, text.substr(0, room), attr);
  }
}

void paint_visible(const ListView& v, int top, int current, int attr_window, int attr_current) {
  for (int i = top; i < top + v.rows && i < v.n; ++i)
    paint_item(v, i, top, i == current ? attr_current : attr_window);
}

// n must be above 0. The highlight is first held within the visible rows and then within the list,
// as the last page may be shorter than the window.
void clamp_position(int16_t* top, int16_t* c, int n, int rows) {
  clamp_value(top, 0, n - 1);
  clamp_value(c, *top, *top + rows - 1);
  clamp_value(c, *top, n - 1);
}
}  // namespace

int16_t pick_list(int col, int row, int rows, int16_t* top, int16_t* cur, int attr_normal, int attr_select,
                  int attr_current, int interactive, int enter_esc_end, int frame, const char* title,
                  std::string* result_text, const char* const* items) {
  int n = 0, longest = 0;
  for (; items[n] != nullptr; ++n) {
    int len = static_cast<int>(std::strlen(items[n]));
    if (len > longest) longest = len;
  }
  int width = longest + 2;
  int title_len = static_cast<int>(std::strlen(title));
  if (title_len + 2 > width) width = title_len + 2;
  // The window, frame included, stays on the screen's 80 columns.
  const int widest = platform::kScreenCols - 2 - col;
  if (width > widest) width = widest;

  int16_t c = *cur;
  if (n > 0) clamp_position(top, &c, n, rows);
  open_win(col, row, col + width + 1, row + rows + 1, frame, attr_normal, title);
  const WinRecord& w = top_win();
  const ListView v{items, n, rows, width, w.left, w.top};
  const int slot = Win_Avail - 1;
  const int attr_window = w.attr;
  // An empty list has nothing to choose: it ends as if left with Esc.
  if (n == 0) return key::Esc;
  paint_visible(v, *top, c, attr_window, attr_current);
  if (!interactive) return c;

  for (;;) {
    *cur = c;
    paint_item(v, c, *top, attr_select);
    Last_Key = get_key(1);
    // Drawn back before the key is handled, while c is still the old item.
    paint_item(v, c, *top, attr_window);
    bool moved = false, repaint = false;
    switch (Last_Key) {
      case key::Enter:
        *result_text = items[c];
        // Without enter_esc_end the text is copied but the list stays open.
        if (enter_esc_end) {
          paint_item(v, c, *top, attr_current);
          return key::Enter;
        }
        break;
      case key::Esc:
        if (enter_esc_end) {
          paint_item(v, c, *top, attr_current);
          return key::Esc;
        }
        break;
      case key::Left:
      case key::Right: paint_item(v, c, *top, attr_current); return static_cast<int16_t>(Last_Key);
      case key::Up:
        moved = true;
        if (c > 0) --c;
        if (c < *top) {
          --*top;
          repaint = true;
        }
        break;
      case key::Down:
        moved = true;
        // A step past the last item does not scroll, and clamp_position takes it back.
        ++c;
        if (c < n && c > *top + rows - 1) {
          ++*top;
          repaint = true;
        }
        break;
      case key::PgUp:
        moved = repaint = true;
        // The first press goes to the top visible line, the next moves a page less one line. With
        // 10 rows, top and c at 20 both become 11; from 3 they become -6 and are clamped to 0.
        if (c == *top) {
          *top = static_cast<int16_t>(*top - (rows - 1));
          c = static_cast<int16_t>(c - (rows - 1));
        } else {
          c = *top;
        }
        break;
      case key::PgDn:
        moved = repaint = true;
        if (c == *top + rows - 1) {
          *top = static_cast<int16_t>(*top + (rows - 1));
          c = static_cast<int16_t>(c + (rows - 1));
        } else {
          c = static_cast<int16_t>(*top + rows - 1);
        }
        break;
      default: break;
    }
    if (moved) clamp_position(top, &c, n, rows);
    if (repaint) {
      // Cleared first, since a shorter last page would leave old lines below it. The -1 marks no
      // item; the next turn paints the highlight.
      clear_win(slot);
      paint_visible(v, *top, -1, attr_window, attr_current);
    }
  }
}
