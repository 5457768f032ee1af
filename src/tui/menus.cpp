/*
 * Runs a vertical menu and a horizontal bar of menus, with small helpers for key lists and ranges.
 * Both loops highlight an item, wait for a key and either move, leave or call the item's handler,
 * which itself returns a key. That key is looked up in the exit keys like a typed one, and the bar
 * also reads Esc, Left and Right from it, which lets a handler that opens a pull_menu steer the
 * bar. Last_Key is shared by both and set to 0 once an exit key has been taken as the result.
 */
#include "tui/menus.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "tui/screen.h"
#include "tui/windows.h"

int find_key(const uint16_t* list, uint16_t k) {
  // Key lists end with 0, so 0 cannot be a member and stands for no key.
  if (k == 0 || list == nullptr) return -1;
  for (int i = 0; list[i] != 0; ++i)
    if (list[i] == k) return i;
  return -1;
}

int find_char(const char* text, char ch) {
  for (int i = 0; text[i] != '\0'; ++i)
    if (text[i] == ch) return i;
  return -1;
}

int16_t wrap_value(int16_t* value, int low, int high) {
  // Jumps to the other end and does not count on by the excess: in 0 to 4, both 5 and 7 become 0,
  // and -1 becomes 4.
  if (*value < low)
    *value = static_cast<int16_t>(high);
  else if (*value > high)
    *value = static_cast<int16_t>(low);
  return *value;
}

int16_t clamp_value(int16_t* value, int low, int high) {
  if (*value < low)
    *value = static_cast<int16_t>(low);
  else if (*value > high)
    *value = static_cast<int16_t>(high);
  return *value;
}

namespace {
int count_items(const char* const* items) {
  int n = 0;
  while (items[n] != nullptr) ++n;
  return n;
}

// The lower-cased hot letter of each item, to compare with a key.
int hot_match(const char* const* items, const int16_t* hot, int n, uint16_t k) {
  // A low byte of 0 holds no character to compare. When two items share a hot letter, the first
  // one wins.
  if ((k & 0xFF) == 0) return -1;
  int ch = std::tolower(k & 0xFF);
  for (int i = 0; i < n; ++i) {
    // hot[i] is an index into the item's text and must lie within it. tolower needs the cast, as a
    // negative char is outside its range.
    int letter = std::tolower(static_cast<unsigned char>(items[i][hot[i]]));
    if (letter == ch) return i;
  }
  return -1;
}

struct PullLayout {
  int left, top, width;
};

void draw_pull_item(const PullLayout& m, const char* text, int i, int attr) {
  for (int c = 0; c < m.width; ++c) put_char(m.left + c, m.top + i, ' ', attr);
  put_str(m.left, m.top + i, text, attr);
}

void draw_pull_plain(const PullLayout& m, const char* const* items, const int16_t* hot, int i, int attr,
                     int attr_hot) {
  draw_pull_item(m, items[i], i, attr);
  // Painted over the text just drawn, so it has to come second.
  put_char(m.left + hot[i], m.top + i, static_cast<uint8_t>(items[i][hot[i]]), attr_hot);
}
}  // namespace

int16_t pull_menu(int col, int row, int16_t* current, int attr_normal, int attr_select, int attr_current,
                  int attr_hot, MenuRun interactive, MenuChoice run_after_close, MenuEsc esc_ends,
                  MenuFrame frame, const char* title, const char* const* items, const int16_t* hot,
                  const MenuHandler* handlers, const uint16_t* exit_keys) {
  int n = count_items(items);
  int width = 0;
  for (int i = 0; i < n; ++i) width = std::max(width, static_cast<int>(std::strlen(items[i])));
  int title_len = static_cast<int>(std::strlen(title));
  if (title_len + 2 > width) width = title_len + 2;
  int16_t cur = *current;
  clamp_value(&cur, 0, n - 1);

  open_win(col, row, col + width + 1, row + n + 1, frame, attr_normal, title);
  const PullLayout m{top_win().left, top_win().top, width};
  for (int i = 0; i < n; ++i) {
    if (i == cur)
      draw_pull_item(m, items[i], i, attr_current);
    else
      draw_pull_plain(m, items, hot, i, attr_normal, attr_hot);
  }
  // Here the menu is just shown: no key is read and no handler runs.
  if (!interactive) {
    close_win(0);
    return cur;
  }

  bool chosen = false;
  for (;;) {
    chosen = false;
    *current = cur;
    draw_pull_item(m, items[cur], cur, attr_select);
    Last_Key = get_key(1);
    draw_pull_plain(m, items, hot, cur, attr_normal, attr_hot);
    // Tested before the menu's own keys, so an exit list may take over even Enter or Esc.
    if (find_key(exit_keys, Last_Key) >= 0) {
      draw_pull_item(m, items[cur], cur, attr_current);
      // From here cur is the return value, a key code and no longer an index. *current still has
      // the item, stored at the top of the turn.
      cur = static_cast<int16_t>(Last_Key);
      Last_Key = 0;
      break;
    }
    uint16_t k = Last_Key;
    if (k == key::Enter) {
      chosen = true;
    } else if (k == key::Esc) {
      if (esc_ends) {
        cur = 27;
        break;
      }
    } else if (k == key::Up) {
      --cur;
      wrap_value(&cur, 0, n - 1);
    } else if (k == key::Down) {
      ++cur;
      wrap_value(&cur, 0, n - 1);
    } else if (k == key::Left || k == key::Right) {
      // Left and Right end the menu and are returned, so that a bar above it can move to its
      // neighbour.
      draw_pull_item(m, items[cur], cur, attr_current);
      cur = static_cast<int16_t>(k);
      break;
    } else {
      int i = hot_match(items, hot, n, k);
      if (i >= 0) {
        cur = static_cast<int16_t>(i);
        chosen = true;
      }
    }
    // The handler runs while the menu is still open. Unless it returns an exit key, the loop goes
    // on with the same item.
    if (chosen && !run_after_close) {
      draw_pull_item(m, items[cur], cur, attr_select);
      Last_Key = handlers[cur]();
      if (find_key(exit_keys, Last_Key) >= 0) {
        cur = static_cast<int16_t>(Last_Key);
        Last_Key = 0;
        break;
      }
    }
    if (chosen && run_after_close) break;
  }
  close_win(1);
  // run_after_close is tested again because chosen is also true when a handler's exit key ended
  // the loop; cur is then a key code and must not index handlers.
  if (chosen && run_after_close) {
    Last_Key = handlers[cur]();
    if (find_key(exit_keys, Last_Key) >= 0) {
      cur = static_cast<int16_t>(Last_Key);
      Last_Key = 0;
    }
  }
  return cur;
}

int16_t bar_menu(int left, int top, int right, int16_t* current, int attr_normal, int attr_select,
                 int attr_hot, int attr_current, MenuRun interactive, MenuChoice run_after_close,
                 MenuEsc esc_ends, MenuFrame frame, MenuOpen auto_open, const char* const* items,
                 const int16_t* hot, const int16_t* columns, const MenuHandler* handlers,
                 const uint16_t* exit_keys) {
  int n = count_items(items);
  if (frame == kMenuNoFrame)
    open_win(left, top, right, top, 0, attr_normal, "");
  else
    open_win(left, top, right, top + 2, frame, attr_normal, "");
  const int L = top_win().left, T = top_win().top, R = top_win().right;
  for (int c = L; c <= R; ++c) put_char(c, T, ' ', attr_normal);
  auto draw_text = [&](int i, int attr) { put_str(L + columns[i], T, items[i], attr); };
  auto draw_hot = [&](int i) {
    put_char(L + columns[i] + hot[i], T, static_cast<uint8_t>(items[i][hot[i]]), attr_hot);
  };
  for (int i = 0; i < n; ++i) draw_text(i, attr_normal);
  for (int i = 0; i < n; ++i) draw_hot(i);
  int16_t cur = *current;
  // Drawn last, so the current item shows without its hot letter.
  draw_text(cur, attr_current);
  bool open_now = auto_open != 0;
  if (!interactive) {
    close_win(0);
    return cur;
  }

  bool chosen = false;
  for (;;) {
    chosen = false;
    *current = cur;
    draw_text(cur, attr_select);
    // With open_now set the item is opened as if Enter had been typed, without waiting for a key.
    Last_Key = open_now ? key::Enter : get_key(1);
    draw_text(cur, attr_normal);
    draw_hot(cur);
    if (find_key(exit_keys, Last_Key) >= 0) {
      cur = static_cast<int16_t>(Last_Key);
      Last_Key = 0;
      break;
    }
    uint16_t k = Last_Key;
    // Up and Down open the item too, as the bar itself moves sideways.
    if (k == key::Enter || k == key::Up || k == key::Down) {
      chosen = true;
    } else if (k == key::Esc) {
      if (esc_ends) {
        cur = 27;
        break;
      }
    } else if (k == key::Left) {
      --cur;
      wrap_value(&cur, 0, n - 1);
    } else if (k == key::Right) {
      ++cur;
      wrap_value(&cur, 0, n - 1);
    } else {
      int i = hot_match(items, hot, n, k);
      if (i >= 0) {
        cur = static_cast<int16_t>(i);
        *current = cur;
        chosen = true;
      }
    }
    if (chosen && !run_after_close) {
      // Stays set after the handler returns, so after Left or Right the neighbour opens at once.
      // Any other key that is neither Esc nor an exit key opens the same item again.
      open_now = true;
      draw_text(cur, attr_select);
      Last_Key = handlers[cur]();
      uint16_t result = Last_Key;
      if (find_key(exit_keys, result) >= 0) {
        cur = static_cast<int16_t>(result);
        Last_Key = 0;
        break;
      }
      if (result == key::Esc) {
        // Esc from the handler closes just its own menu, and the bar waits for a key again. With
        // auto_open the Esc is also pushed on for the bar.
        open_now = false;
        if (auto_open) push_key(key::Esc);
      } else if (result == key::Left || result == key::Right) {
        // The old item is drawn back before cur changes, or it would stay highlighted.
        draw_text(cur, attr_normal);
        draw_hot(cur);
        // With three items, Right from item 2 gives 3, which wraps to 0.
        cur = static_cast<int16_t>(cur + (result == key::Left ? -1 : 1));
        wrap_value(&cur, 0, n - 1);
      }
    }
    if (chosen && run_after_close) break;
  }
  close_win(1);
  // As in pull_menu, the second test keeps a key code in cur from being used as an index.
  if (chosen && run_after_close) {
    Last_Key = handlers[cur]();
    if (find_key(exit_keys, Last_Key) >= 0) {
      cur = static_cast<int16_t>(Last_Key);
      Last_Key = 0;
    }
  }
  return cur;
}
