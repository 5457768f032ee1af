// The BEP workspace: a full-screen spreadsheet of the net, its key loop and
// the table of what each key does.
#include "bep/bep_workspace.h"

#include <cstdint>
#include <vector>

#include "bep/bep_commands.h"
#include "bep/bep_edit_cell.h"
#include "bep/bep_field_windows.h"
#include "bep/bep_mode_windows.h"
#include "bep/bep_modes.h"
#include "bep/bep_record_loader.h"
#include "bep/bep_screen.h"
#include "bep/bep_session.h"
#include "bep/bep_views.h"
#include "bep/bep_workspace_data.h"
#include "bep/layer_bar.h"
#include "core/app_state.h"
#include "dbase/training_db.h"
#include "platform/pc_keys.h"
#include "tui/notices.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace {
// Layer index of a column, or -1 for the In and Out columns.
int layer_of(int col) { return col >= 2 && col <= 9 ? (col - 2) / 2 : -1; }

bool column_enabled(int col) {
  int layer = layer_of(col);
  return layer < 0 || bep_net.layer_off[layer] == 0;
}

void select_pe() {
  int row = bep_run.cur_row, col = bep_run.cur_col;
  if (bep_net.cell_mask[row][col] == 0 && column_enabled(col)) bep_select_pe();
}

void randomize_all() { bep_randomize_all(); }
void normalize_all() { bep_normalize_all(); }

void see() {
  int col = bep_run.cur_col;
  if (col <= 1)
    show_bep_in_fields();
  else if (col >= 10)
    show_bep_out_fields();
  else if (column_enabled(col))
    bep_show_pe_out(0, layer_of(col), 1);
}

void trace() {
  bep_run.need_rebuild = 1;
  bep_trace();
}

void cycle() {
  bep_run.need_rebuild = 1;
  bep_cycle();
}

void batch() {
  if (app.db_open == 1)
    bep_batch();
  else
    message_box("No Database File is Loaded...", 1);
}

void layer_bar() { run_layer_bar(); }

void undo() { bep_undo_view(); }

// The next or previous record, and at once the net's response to it.
void step_record(int forward) {
  if (app.db_open == 1 && db_step(forward) != 0) {
    bep_load_record();
    push_key(key::F2);
  } else {
    message_box("No Database File is Loaded", 0);
  }
}

void previous_record() { step_record(0); }
void next_record() { step_record(1); }

void first_col() { bep_run.cur_col = 0; }
void last_col() { bep_run.cur_col = kBepCols - 1; }
void row_up() { --bep_run.cur_row; }
void row_down() { ++bep_run.cur_row; }
void col_left() { --bep_run.cur_col; }
void col_right() { ++bep_run.cur_col; }
void first_row() { bep_run.cur_row = 0; }
void last_row() { bep_run.cur_row = kBepRows - 1; }

struct KeyAction {
  uint16_t key;
  void (*act)();
};

// F3 and F4 act inside the cell editor; Esc ends the loop.
const KeyAction kKeys[] = {
    {key::Enter, select_pe},
    {key::AltR, randomize_all},
    {key::AltN, normalize_all},
    {key::F2, bep_respond},
    {key::F5, bep_clear_down},
    {key::F6, see},
    {key::F7, trace},
    {key::F8, cycle},
    {key::F9, batch},
    {key::F10, layer_bar},
    {key::Home, first_col},
    {key::Up, row_up},
    {key::PgUp, first_row},
    {key::Left, col_left},
    {key::Right, col_right},
    {key::End, last_col},
    {key::Down, row_down},
    {key::PgDn, last_row},
    {key::CtrlLeft, previous_record},
    {key::CtrlRight, next_record},
    // The views, on keys of their own.
    {key::AltL, bep_history_view},
    {key::AltA, bep_test_view},
    {key::AltU, undo},
    {key::AltG, bep_figures_view},
    {key::AltK, bep_keys_view},
};

void act_on(uint16_t k) {
  for (const KeyAction& a : kKeys)
    if (a.key == k) {
      a.act();
      return;
    }
}

void wrap_cursor() {
  BepRunState& r = bep_run;
  if (r.cur_col < 0) r.cur_col = kBepCols - 1;
  if (r.cur_col > kBepCols - 1) r.cur_col = 0;
  if (r.cur_row < 0) r.cur_row = kBepRows - 1;
  if (r.cur_row > kBepRows - 1) r.cur_row = 0;
}

// The top of each turn: what the last command asked to be rebuilt or
// re-committed, then drawn.
void refresh(uint16_t last_key) {
  bool io = bep_run.io_refresh != 0;
  if (bep_workspace_refresh(bep_net, bep_run, last_key)) {
    bep_draw_workspace();
  } else if (io) {
    bep_draw_cells();
    bep_highlight_selected();
  }
  if (io) bep_draw_title();
}
}  // namespace

std::vector<uint16_t> bep_workspace_keys() {
  std::vector<uint16_t> keys = {key::Esc, key::F3, key::F4};
  for (const KeyAction& a : kKeys) keys.push_back(a.key);
  return keys;
}

uint16_t bep_workspace() {
  open_full_win(bep_attr_background());
  bool drawn = bep_run.need_rebuild == 0;
  if (drawn) bep_draw_workspace();
  bep_workspace_opening(bep_net, bep_run);
  if (drawn) {
    bep_draw_cells();
    bep_highlight_selected();
  }
  wrap_cursor();  // a cursor left outside the sheet comes back onto it
  uint16_t k = 0;
  for (;;) {
    refresh(k);
    k = bep_edit_cell(bep_run.cur_row, bep_run.cur_col, 0);
    if (k == key::Esc) break;
    act_on(k);
    wrap_cursor();
  }
  set_cursor(0, 25);
  close_full_win();
  return k;
}
