/*
 * Paints the BEP spreadsheet and its title, key and status lines from the session's bep_net and
 * app, keeping no state of its own. Cell positions come from bep_col_x, and net row r lands on
 * screen row r + 2. Cells go down first and highlights over them, so a cell redrawn later loses
 * its highlight until bep_highlight_selected runs again.
 */
#include "bep/bep_screen.h"

#include <cstdio>
#include <string_view>

#include "bep/bep_session.h"
#include "bep/layer_bar.h"
#include "core/app_state.h"
#include "tui/screen.h"

namespace {
constexpr uint8_t kFullBlock = 219;
}  // namespace

int bep_attr_background() { return pick_attr(0x07, 15, 1); }
int bep_attr_cell() { return pick_attr(0x07, 15, 0); }
int bep_attr_highlight() { return pick_attr(0x70, 15, 2); }
int bep_attr_title() { return pick_attr(0x0F, 15, 0); }
int bep_attr_key_line() { return pick_attr(0x07, 0, 7); }

// A pair of columns takes 13 screen columns: col 2 gives 13 + 11 - 9 = 15 and col 3 gives 24,
// which leaves x 23 between them for the separator. Col 12 gives 80.
int bep_col_x(int col) {
  int x = ((col - col % 2) * 13) / 2 + 11;
  return col % 2 == 0 ? x - 9 : x;
}

int bep_col_width(int col) { return col % 2 == 0 ? 8 : 2; }

void bep_draw_title() { bep_draw_title_at(app.db_record); }

void bep_draw_title_at(int32_t record) {
  char line[128];
  const std::string net = shown_name(app.net_name), dbf = shown_name(app.dbf_name);
  if (app.db_open == 1)
    std::snprintf(line, sizeof line, "  Back Error Propagation    Net-%-12s     Dbf-%-12s  Rec-%-4d     ",
                  net.c_str(), dbf.c_str(), static_cast<int>(record));
  else
    std::snprintf(line, sizeof line, "  Back Error Propagation    Net-%-12s     Dbf-%-12s               ",
                  net.c_str(), dbf.c_str());
  // At its field widths the format fills exactly 80 columns; a longer name or a five-digit record
  // makes it wider, so the excess is cut here.
  put_str(0, 0, std::string_view(line).substr(0, 80), bep_attr_title());
}

void bep_draw_key_line() {
  put_str(0, 24, " F2-Rsp F3-Mask F4-Show F5-ClrDn F6-See F7-Trc F8-Cyc F9-Bat F10-Menu ^Arw-Rec  ",
          bep_attr_key_line());
}

void bep_clear_status() { clear_eol(0, 24, bep_attr_cell()); }

void bep_status_message(const char* text) {
  bep_clear_status();
  put_str(0, 24, text, bep_attr_highlight());
}

void bep_draw_cell(int row, int col) {
  int x = bep_col_x(col), y = row + 2, attr = bep_attr_cell();
  // The blanks wipe what a longer text left behind.
  for (int i = 0; i < bep_col_width(col); ++i) put_char(x + i, y, ' ', attr);
  put_str(x, y, bep_net.cell_text[row][col].data(), attr);
}

void bep_draw_row(int row) {
  for (int col = 0; col < kBepCols; ++col) {
    if (col % 2 == 1) put_char(bep_col_x(col) - 1, row + 2, kFullBlock, bep_attr_cell());
    bep_draw_cell(row, col);
  }
}

void bep_draw_cells() {
  for (int row = 0; row < kBepRows; ++row) bep_draw_row(row);
}

void bep_draw_io_columns() {
  for (int row = 0; row < kBepRows; ++row)
    for (int col : {0, 1, 10, 11}) bep_draw_cell(row, col);
}

void bep_highlight_selected() {
  for (int layer = 0; layer < kBepLayers; ++layer) {
    if (bep_net.layer_off[layer] != 0) continue;
    int col = id_col(layer), row = bep_net.sel_row[col];
    // A selection outside the sheet has no cell to light and would index past cell_text.
    if (row < 0 || row >= kBepRows) continue;
    int x = bep_col_x(col);
    put_str(x, row + 2, "  ", bep_attr_highlight());
    put_str(x, row + 2, bep_net.cell_text[row][col].data(), bep_attr_highlight());
  }
}

void bep_draw_workspace() {
  bep_draw_title();
  paint_layer_bar(bep_attr_key_line());
  bep_draw_cells();
  bep_highlight_selected();
  bep_draw_key_line();
}
