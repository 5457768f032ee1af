/*
 * Keeps pop-up windows as a stack over the screen cells: opening one saves the cells it will
 * cover, draws the frame and blanks the inside, and closing it can put those cells back. Win_Avail
 * counts the open windows and is also the next free slot, so windows close in the reverse order of
 * opening. A framed record holds its outer edges until draw_frame moves them inwards, and
 * close_win widens them again before restoring.
 */
#include "tui/windows.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "tui/screen.h"

WinRecord Win_Stack[kWinSlots];
int16_t Win_Avail = 0;

// Frees the saved cells without redrawing, so whatever the windows cover on the screen stays
// covered.
void reset_window_stack() {
  for (auto& w : Win_Stack) w.saved.reset();
  Win_Avail = 0;
}

WinRecord& top_win() { return Win_Stack[Win_Avail > 0 ? Win_Avail - 1 : 0]; }

namespace {
[[noreturn]] void window_count_error(const char* format, bool clear) {
  char msg[64];
  std::snprintf(msg, sizeof msg, format, Win_Avail);
  fatal_error(msg, clear);
}
}  // namespace

int open_win(int left, int top, int right, int bottom, int frame, int attr, const char* title) {
  int slot = Win_Avail;
  ++Win_Avail;
  if (Win_Avail >= kWinSlots) window_count_error("\nerror in opening window limit : Win_Avail = %d", true);
  WinRecord& w = Win_Stack[slot];
  w.left = static_cast<int16_t>(left);
  w.top = static_cast<int16_t>(top);
  w.right = static_cast<int16_t>(right);
  w.bottom = static_cast<int16_t>(bottom);
  w.frame = static_cast<int16_t>(frame);
  w.attr = static_cast<int16_t>(attr);
  w.title = title ? title : "";
  long bytes = static_cast<long>(right - left + 1) * (bottom - top + 1) * 2;
  // Two bytes a cell: the whole 80 by 25 screen needs exactly 4000 and still passes.
  if (bytes > 4000) fatal_error("\nopen_win too large...", false);
  w.saved.reset(new (std::nothrow) uint8_t[static_cast<size_t>(bytes) + 2]);
  if (!w.saved) fatal_error("\nmalloc() returned NULL...", true);
  // Saved while the edges are still the outer ones; after draw_frame the cells under the frame
  // would be missed.
  save_win(slot);
  if (frame != 0) draw_frame(slot);
  clear_win(slot);
  return 0;
}

void close_win(int restore) {
  --Win_Avail;
  if (Win_Avail < 0) window_count_error("\nerror in closing window limit : Win_Avail = %d", true);
  WinRecord& w = Win_Stack[Win_Avail];
  // Undoes draw_frame's step inwards, so that restore_win walks the same cells in the same order
  // as save_win did.
  if (w.frame != 0) {
    --w.left;
    --w.top;
    ++w.right;
    ++w.bottom;
  }
  if (restore) restore_win(Win_Avail);
  w.saved.reset();
}

void save_win(int slot) {
  WinRecord& w = Win_Stack[slot];
  uint8_t* out = w.saved.get();
  for (int r = w.top; r <= w.bottom; ++r)
    for (int c = w.left; c <= w.right; ++c) {
      *out++ = cell_char(c, r);
      *out++ = cell_attr(c, r);
    }
}

void restore_win(int slot) {
  WinRecord& w = Win_Stack[slot];
  const uint8_t* in = w.saved.get();
  for (int r = w.top; r <= w.bottom; ++r)
    for (int c = w.left; c <= w.right; ++c) {
      put_char(c, r, in[0], in[1]);
      in += 2;
    }
}

void draw_frame(int slot) {
  WinRecord& w = Win_Stack[slot];
  int L = w.left, T = w.top, R = w.right, B = w.bottom;
  w.left = static_cast<int16_t>(L + 1);
  w.top = static_cast<int16_t>(T + 1);
  w.right = static_cast<int16_t>(R - 1);
  w.bottom = static_cast<int16_t>(B - 1);
  bool single = w.frame == 1;
  uint8_t vert = single ? 179 : 186, horiz = single ? 196 : 205;
  uint8_t tl = single ? 218 : 201, tr = single ? 191 : 187;
  uint8_t br = single ? 217 : 188, bl = single ? 192 : 200;
  for (int r = T + 1; r <= B - 1; ++r) {
    put_char(L, r, vert, w.attr);
    put_char(R, r, vert, w.attr);
  }
  for (int c = L + 1; c <= R - 1; ++c) {
    put_char(c, T, horiz, w.attr);
    put_char(c, B, horiz, w.attr);
  }
  put_char(L, T, tl, w.attr);
  put_char(R, T, tr, w.attr);
  put_char(R, B, br, w.attr);
  put_char(L, B, bl, w.attr);
  int len = static_cast<int>(std::strlen(w.title));
  // Written after the top edge, which it overwrites: in a box of columns 19 to 61 a 7-character
  // title starts at 19 + (43 - 7) / 2 = 37.
  put_str(L + ((R - L + 1) - len) / 2, T, w.title, w.attr);
}

void clear_win(int slot) {
  WinRecord& w = Win_Stack[slot];
  for (int r = w.top; r <= w.bottom; ++r)
    for (int c = w.left; c <= w.right; ++c) put_char(c, r, ' ', w.attr);
}

void open_full_win(int attr) { open_win(0, 0, 79, 24, 0, attr, ""); }
void close_full_win() { close_win(1); }

int measure_lines(int* width_out, int* height_out, const char* const* lines) {
  *width_out = 0;
  *height_out = 0;
  if (lines[0] == nullptr) return 0;
  int n = 0;
  for (; lines[n] != nullptr; ++n) {
    int len = static_cast<int>(std::strlen(lines[n]));
    if (len > *width_out) *width_out = len;
  }
  *height_out = n;
  return 1;
}

int open_text_win(int* col_io, int* row_io, int* width_out, int* height_out, int attr, int frame,
                  const char* title, const char* const* lines) {
  int width, height;
  // With no lines nothing is opened and the caller's outputs stay untouched, so there is no window
  // to close.
  if (!measure_lines(&width, &height, lines)) return 0;
  if (*col_io == -1) *col_io = (80 - width) / 2;
  if (*row_io == -1) *row_io = (25 - height) / 2;
  *width_out = width;
  *height_out = height;
  // The two extra columns and rows hold the frame: a text 40 wide and 3 high at -1, -1 gets
  // columns 20 to 61 and rows 11 to 15, and starts at column 21, row 12.
  open_win(*col_io, *row_io, *col_io + width + 1, *row_io + height + 1, frame, attr, title);
  const WinRecord& w = top_win();
  for (int i = 0; i < height; ++i) put_str(w.left, w.top + i, lines[i], attr);
  return 1;
}

int open_centred_win(int attr, int frame, const char* title, const char* const* lines) {
  int col = -1, row = -1, width, height;
  return open_text_win(&col, &row, &width, &height, attr, frame, title, lines);
}
