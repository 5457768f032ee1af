// One field over the current cell, committed through the data side, then
// the row redrawn with its partners.
#include "bep/bep_edit_cell.h"

#include <cstdint>

#include "bep/bep_cells.h"
#include "bep/bep_screen.h"
#include "bep/bep_session.h"
#include "core/value_text.h"
#include "platform/pc_keys.h"
#include "tui/fields.h"
#include "tui/screen.h"

namespace {
// The workspace's command keys, then those of its views.
const uint16_t kCellExitKeys[] = {key::AltR, key::AltN, key::CtrlLeft, key::CtrlRight, key::PgUp, key::PgDn,
                                  key::Home, key::End,  key::F2,       key::F3,        key::F4,   key::F5,
                                  key::F6,   key::F7,   key::F8,       key::F9,        key::F10,  key::AltL,
                                  key::AltA, key::AltU, key::AltG,     key::AltK,      0};
}  // namespace

uint16_t bep_edit_cell(int row, int col, uint16_t key) {
  bep_highlight_selected();
  int index = Fld_Avail;
  open_field(bep_col_x(col), row + 2, bep_col_width(col), bep_attr_highlight(), bep_attr_cell(), 0, 0,
             kCellExitKeys);
  set_field_text(index, bep_net.cell_text[row][col].data());
  bool typed = false;
  uint16_t k = key != 0 ? key : edit_field(index, &typed);
  if (typed)
    bep_commit_cell(bep_net, row, col, k, Fld_Table[index].text.c_str());
  else
    bep_leave_cell(bep_net, row, col, k);
  // Whatever the key did, the cell shows its text as it now stands.
  set_field_text(index, bep_net.cell_text[row][col].data());
  show_field(index, 0);
  close_field();
  // The partners of a cell all lie in its row.
  bep_draw_row(row);
  return k;
}

// The first Enter on a PE shows its weights and leaves the cursor where it is; a second finds the
// row already in sel_row and falls through to the move down, which wraps from the last row to 0.
void bep_select_pe() {
  BepNet& n = bep_net;
  int col = bep_run.cur_col;
  if (col == 3 || col == 5 || col == 7 || col == 9) {
    int old = n.sel_row[col];
    if (old >= 0 && old < kBepRows) bep_draw_cell(old, col);
    if (old != bep_run.cur_row) {
      n.sel_row[col] = bep_run.cur_row;
      // Column 7, for example, is layer 2, with its weights shown in column 6.
      int layer = (col - 3) / 2, wcol = col - 1;
      // Row r shows the weight from source r; a masked one shows dashes, while its number stays
      // untouched in w.
      for (int r = 0; r < kBepRows; ++r) {
        if (n.cell_mask[r][wcol] != 0)
          set_text(n.cell_text[r][wcol], " -------");
        else
          value_text(n.pes[bep_run.cur_row][layer].w[r], n.cell_text[r][wcol]);
        bep_draw_cell(r, wcol);
      }
      return;
    }
  }
  bep_run.cur_row = static_cast<int16_t>(bep_run.cur_row == kBepRows - 1 ? 0 : bep_run.cur_row + 1);
}

// Each row is handled as if F3 and then Down had been pressed there: from row 20, rows 20 and 21
// are masked. The cursor row ends as it began.
void bep_clear_down() {
  int16_t saved = bep_run.cur_row;
  for (int row = bep_run.cur_row; row < kBepRows; ++row) {
    bep_edit_cell(row, bep_run.cur_col, key::F3);
    bep_edit_cell(row, bep_run.cur_col, key::Down);
  }
  bep_run.cur_row = saved;
}
