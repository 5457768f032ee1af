/*
 * Draws one column of 22 values in a framed window over the layer columns, with dashes for masked
 * rows. Outputs are first copied into a BepPeOuts and then drawn from it, so a batch can draw them
 * later, after the net has moved on.
 */
#include "bep/bep_mode_windows.h"

#include "bep/bep_cells.h"
#include "bep/bep_screen.h"
#include "bep/bep_session.h"
#include "core/value_text.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace {
void open_over(int first_col, const char* title) {
  open_win(bep_col_x(first_col), 1, bep_col_x(first_col + 2) - 2, 24, 1, bep_attr_highlight(), title);
}

void put_line(int left, int row, bool masked, float v) {
  CellText text;
  if (masked)
    set_text(text, " -------");
  else
    value_text(v, text);
  put_str(left + 2, row + 2, text.data(), bep_attr_highlight());
}

bool valid_layer(int k) { return k >= 0 && k < kBepLayers; }
}  // namespace

void bep_pe_outs(int k, BepPeOuts& outs) {
  if (!valid_layer(k)) return;
  for (int i = 0; i < kBepRows; ++i) {
    outs.masked[i] = bep_net.cell_mask[i][id_col(k)] != 0;
    outs.out[i] = bep_net.pes[i][k].out;
  }
}

void bep_fill_pe_out(int k, int s, const BepPeOuts& outs) {
  if (!valid_layer(k)) return;
  int left = bep_col_x(2 * (k + s) + 2);
  for (int i = 0; i < kBepRows; ++i) put_line(left, i, outs.masked[i], outs.out[i]);
}

// Last layer 3 puts the window at column 2 * (3 + 0) + 2 = 8, over its own columns; last layer 2
// gives 2 * (2 + 1) + 2 = 8, over the next layer's.
int bep_out_shift() { return bep_net.last_layer == 3 ? 0 : 1; }

void bep_show_pe_out(int kind, int k, int s) {
  if (!valid_layer(k)) return;
  int first_col = 2 * (k + s) + 2;
  if (kind == 0 || kind == 1) open_over(first_col, "[ PE Out ]");
  if (kind == 0 || kind == 2) {
    BepPeOuts outs;
    bep_pe_outs(k, outs);
    bep_fill_pe_out(k, s, outs);
  }
  if (kind == 0 || kind == 3) {
    wait_key_available();
    close_win(1);
  }
}

void bep_show_change(int k) {
  if (!valid_layer(k)) return;
  const BepNet& n = bep_net;
  int first_col = 2 * k + 4, left = bep_col_x(first_col);
  open_over(first_col, "[ Change ]");
  // The ID column's selected row picks the PE; row i then shows weight i of that PE, masked by the
  // weight column.
  int pe = n.sel_row[id_col(k)];
  for (int i = 0; i < kBepRows; ++i) put_line(left, i, n.cell_mask[i][weight_col(k)] != 0, n.pes[pe][k].w[i]);
  put_str(left, pe + 2, "->", bep_attr_highlight());
  wait_key_available();
  close_win(1);
}
