/*
 * Paints the Kohonen workspace from koh_net and app into fixed screen cells. One table, indexed by
 * KohColumn, gives each vector column its place, width and dash text, so drawing a whole column
 * and changing the mask of one line land on the same cells, with line k on row k + 2. Both grid
 * painters end in koh_draw_cursor, which redraws the header too. Most of the code only reads the
 * map, but koh_draw_cursor may move the cursor and the mask functions write the masked flags.
 */
#include "kohonen/koh_screen.h"

#include <cstdio>
#include <string_view>

#include "core/app_state.h"
#include "core/value_text.h"
#include "kohonen/koh_engine.h"
#include "kohonen/koh_session.h"
#include "tui/menus.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace {
constexpr uint8_t kFullBlock = 219;
constexpr int kStatusAttr = 0x0F;  // bright white on black on every display
// The corner of the grid's frame.
constexpr int kGridLeft = kKohGridX - 1, kGridTop = kKohGridY - 1;

struct ColumnLook {
  int x;
  int width;
  const char* dash;
};

// The entries must stay in the order of KohColumn, whose values index them. In fills x 2 to 9 and
// Id x 11 to 12, which leaves x 10 free for the separator.
constexpr ColumnLook kColumns[] = {{2, 8, " -------"}, {11, 2, "- "}, {15, 8, " -------"}};

const ColumnLook& look(KohColumn col) { return kColumns[static_cast<int>(col)]; }

void put_line80(int row, const char* line, int attr) {
  put_str(0, row, std::string_view(line).substr(0, 80), attr);
}

// Blanks the whole field first, so a short text leaves nothing of a longer one behind. A text of
// nine characters in a field of 8 loses its last.
void put_padded(int x, int row, int width, const char* text, int attr) {
  for (int i = 0; i < width; ++i) put_char(x + i, row, ' ', attr);
  put_str(x, row, std::string_view(text).substr(0, static_cast<std::size_t>(width)), attr);
}

// Follows the cursor, which must already lie on the grid: nothing is clamped here.
const float* cursor_weights() { return koh_net.grid[koh_net.cursor_row][koh_net.cursor_col].weights; }
}  // namespace

int koh_col_x(KohColumn col) { return look(col).x; }
int koh_col_width(KohColumn col) { return look(col).width; }
const char* koh_dash_text(KohColumn col) { return look(col).dash; }

void koh_line_text(KohColumn col, int k, char (&out)[16]) {
  CellText value{};
  switch (col) {
    case KohColumn::In: value_text(koh_net.inputs[k].val, value); break;
    case KohColumn::Id: std::snprintf(out, sizeof out, "%s", koh_net.inputs[k].id.data()); return;
    case KohColumn::Weights: value_text(cursor_weights()[k], value); break;
  }
  std::snprintf(out, sizeof out, "%s", value.data());
}

void koh_draw_status() {
  char line[128];
  const std::string net = shown_name(app.koh_name), dbf = shown_name(app.dbf_name);
  // Without an open table, blanks as wide as the record field take its place, so an earlier record
  // number is wiped.
  if (app.db_open == 1)
    std::snprintf(line, sizeof line, "  Kohonen Learning         Net-%-12s     Dbf-%-12s  Rec-%-4d      ",
                  net.c_str(), dbf.c_str(), app.db_record);
  else
    std::snprintf(line, sizeof line, "  Kohonen Learning         Net-%-12s     Dbf-%-12s                ",
                  net.c_str(), dbf.c_str());
  put_line80(0, line, kStatusAttr);
}

void koh_draw_header() {
  const KohNet& k = koh_net;
  char line[128];
  std::snprintf(line, sizeof line,
                "  In           Weights    Kohonen Vector Box      Dot:%8.5f  Row-%-2d  Col-%-2d  ",
                static_cast<double>(koh_dot(k, k.cursor_row, k.cursor_col)), k.cursor_row, k.cursor_col);
  put_line80(1, line, Attr_Normal);
  // Under the figures the free cells after the box's name say whether the
  // cursor stands on the winner, which its "*" hides.
  if (app.figures != 0)
    put_str(45, 1, k.grid[k.cursor_row][k.cursor_col].winner == 1 ? "Win" : "   ", Attr_Normal);
}

void koh_draw_key_legend() {
  put_str(0, 24, " F2-Rsp F3-Mask F4-Show F5-ClrDn F6-See F7-Trc F8-Cyc F9-Bat F10-Valu ^Arw-Rec  ",
          Attr_Normal);
}

void koh_clear_row24() { clear_eol(0, 24, Attr_Current); }

void koh_write_row24(const char* text) { put_str(0, 24, text, Attr_Select); }

void koh_draw_separator() {
  for (int row = 2; row <= 23; ++row) put_char(10, row, kFullBlock, Attr_Current);
}

void koh_draw_column(KohColumn col) {
  const ColumnLook& c = look(col);
  char text[16];
  for (int k = 0; k < kKohLines; ++k) {
    if (koh_net.masked[k] != 0)
      put_padded(c.x, k + 2, c.width, c.dash, Attr_Current);
    else {
      koh_line_text(col, k, text);
      put_padded(c.x, k + 2, c.width, text, Attr_Current);
    }
  }
}

void koh_draw_cursor(uint8_t c) {
  KohNet& k = koh_net;
  // Clamping comes before the header and the winner test, since both index the grid by the cursor.
  clamp_value(&k.cursor_row, 0, k.rows - 1);
  clamp_value(&k.cursor_col, 0, k.cols - 1);
  koh_draw_header();
  // A dot is how callers lift the cursor off a cell, so the winner needs its own symbol put back.
  if (c == kKohPeDot && k.grid[k.cursor_row][k.cursor_col].winner == 1) c = kKohPeWinner;
  // Grid row 2, column 5 lands on x 27 + 1 + 5 = 33, y 2 + 1 + 2 = 5.
  put_char(kGridLeft + 1 + k.cursor_col, kGridTop + 1 + k.cursor_row, c, Attr_Normal);
}

void koh_draw_grid(bool with_frame) {
  const KohNet& k = koh_net;
  // Each call with the frame opens another window, so a caller must close the old one before
  // asking again.
  if (with_frame)
    open_win(kGridLeft, kGridTop, kGridLeft + 1 + k.cols, kGridTop + 1 + k.rows, 2, Attr_Normal, "");
  for (int r = 0; r < k.rows; ++r)
    for (int c = 0; c < k.cols; ++c)
      put_char(kGridLeft + 1 + c, kGridTop + 1 + r, k.grid[r][c].winner == 1 ? kKohPeWinner : kKohPeDot,
               Attr_Normal);
  koh_draw_cursor(kKohCursorBusy);
}

// The cells follow the arguments, not the winner flags, though the header drawn at the end still
// reads the flag under the cursor when figures are on.
void koh_draw_grid_won(int win_row, int win_col) {
  const KohNet& k = koh_net;
  for (int r = 0; r < k.rows; ++r)
    for (int c = 0; c < k.cols; ++c)
      put_char(kGridLeft + 1 + c, kGridTop + 1 + r, r == win_row && c == win_col ? kKohPeWinner : kKohPeDot,
               Attr_Normal);
  koh_draw_cursor(kKohCursorBusy);
}

void koh_mark_pe(int row, int col) {
  put_char(kGridLeft + 1 + col, kGridTop + 1 + row, kKohPeMark, Attr_Select);
}

// Only the flag changes; the input and the weights stay, so koh_unmask_line can show them again.
void koh_mask_line(int k) {
  koh_net.masked[k] = 1;
  for (const ColumnLook& c : kColumns) put_padded(c.x, k + 2, c.width, c.dash, Attr_Current);
}

void koh_unmask_line(int k) {
  koh_net.masked[k] = 0;
  char text[16];
  for (KohColumn col : {KohColumn::In, KohColumn::Id, KohColumn::Weights}) {
    koh_line_text(col, k, text);
    put_padded(look(col).x, k + 2, look(col).width, text, Attr_Current);
  }
}
