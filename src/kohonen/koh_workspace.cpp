// The Kohonen workspace: the vector columns beside the PE grid, the grid's
// key loop and the tables of what each key does.
#include "kohonen/koh_workspace.h"

#include <cstdint>
#include <vector>

#include "core/app_state.h"
#include "dbase/training_db.h"
#include "kohonen/koh_columns.h"
#include "kohonen/koh_commands.h"
#include "kohonen/koh_engine.h"
#include "kohonen/koh_field_window.h"
#include "kohonen/koh_modes.h"
#include "kohonen/koh_net_history.h"
#include "kohonen/koh_record_loader.h"
#include "kohonen/koh_screen.h"
#include "kohonen/koh_session.h"
#include "kohonen/koh_views.h"
#include "platform/pc_keys.h"
#include "tui/menus.h"
#include "tui/notices.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace {
constexpr uint16_t kSpace = 0x0020;

// An action takes no argument and returns nothing, so functions that differ get a small wrapper,
// as undo and next_record do.
struct KeyAction {
  uint16_t key;
  void (*act)();
};

// A key that is not in the table does nothing, so one key can be offered to several tables in
// turn.
void act_on(const KeyAction* table, int count, uint16_t k) {
  for (int i = 0; i < count; ++i)
    if (table[i].key == k) {
      table[i].act();
      return;
    }
}

void draw_all_columns() {
  koh_draw_column(KohColumn::In);
  koh_draw_column(KohColumn::Id);
  koh_draw_column(KohColumn::Weights);
}

// The response comes first because the grid is painted from the winner flags.
void respond_and_draw() {
  koh_respond(koh_net);
  koh_draw_grid(false);
}

// The map is kept before koh_imprint touches it; the other way round, undo would bring back the
// imprinted weights.
void imprint() {
  koh_keep_for_undo();
  koh_imprint(koh_net);
  koh_draw_column(KohColumn::Weights);
  respond_and_draw();
}

void after_all_changed() {
  koh_draw_column(KohColumn::In);
  koh_draw_column(KohColumn::Weights);
  respond_and_draw();
}

void randomize() {
  koh_randomize_all();
  after_all_changed();
}

void normalize() {
  koh_normalize_all();
  after_all_changed();
}

void see() {
  koh_draw_cursor(kKohCursorBusy);
  show_koh_fields();
}

void edit_columns() {
  koh_draw_cursor(kKohCursorBusy);
  koh_column_editor();
}

KohNet& net() { return koh_net; }
// The cursor movers change only the position. The next turn of grid_key_loop draws the cursor
// there and shows the weights of the new PE.
void first_col() { net().cursor_col = 0; }
void last_col() { net().cursor_col = static_cast<int16_t>(net().cols - 1); }
void first_row() { net().cursor_row = 0; }
void last_row() { net().cursor_row = static_cast<int16_t>(net().rows - 1); }
// From row 0 the step gives -1, which wrap_value gets with the limits 0 and rows - 1. The index is
// out of range until then, so nothing may draw between the two lines.
void row_up() {
  --net().cursor_row;
  wrap_value(&net().cursor_row, 0, net().rows - 1);
}
void row_down() {
  ++net().cursor_row;
  wrap_value(&net().cursor_row, 0, net().rows - 1);
}
void col_left() {
  --net().cursor_col;
  wrap_value(&net().cursor_col, 0, net().cols - 1);
}
void col_right() {
  ++net().cursor_col;
  wrap_value(&net().cursor_col, 0, net().cols - 1);
}

void undo() { koh_undo_view(); }

// The grid loop's own keys; those of kReturned end the loop.
const KeyAction kGridKeys[] = {
    {kSpace, imprint},      {key::AltR, randomize},   {key::AltN, normalize}, {key::F2, respond_and_draw},
    {key::F6, see},         {key::F10, edit_columns}, {key::Home, first_col}, {key::End, last_col},
    {key::PgUp, first_row}, {key::PgDn, last_row},    {key::Up, row_up},      {key::Down, row_down},
    {key::Left, col_left},  {key::Right, col_right},
};

// The keys of the grid's views.
const KeyAction kViewKeys[] = {
    {key::AltW, koh_hits_view},
    {key::AltM, koh_u_matrix_view},
    {key::AltL, koh_history_view},
    {key::AltA, koh_test_view},
    {key::AltU, undo},
    {key::AltG, koh_figures_view},
    {key::AltK, koh_grid_keys_view},
};

// The closing 0 marks the end of the list; koh_grid_keys stops at it.
const uint16_t kReturned[] = {key::Esc, key::F7, key::F8, key::F9, key::CtrlLeft, key::CtrlRight, 0};

void previous_record() { koh_step_record(0); }
void next_record() { koh_step_record(1); }

// What the workspace does with a key the grid loop hands back.
const KeyAction kWorkspaceKeys[] = {
    {key::F7, koh_trace},          {key::F8, koh_cycle},
    {key::F9, koh_batch},          {key::CtrlLeft, previous_record},
    {key::CtrlRight, next_record},
};

// Handles keys that leave the workspace's state to the grid, and hands those of kReturned to
// koh_workspace with the cursor shown as busy.
uint16_t grid_key_loop() {
  for (;;) {
    koh_draw_cursor(kKohCursorWaiting);
    // Redrawn on every turn, because the last key may have moved the cursor to a PE with other
    // weights.
    koh_draw_column(KohColumn::Weights);
    uint16_t k = get_key(1);
    // The cell gets its own symbol back before the key acts; after a move, the "*" would otherwise
    // stay on the old PE.
    koh_draw_cursor(kKohPeDot);
    if (find_key(kReturned, k) >= 0) {
      koh_draw_cursor(kKohCursorBusy);
      return k;
    }
    act_on(kGridKeys, sizeof kGridKeys / sizeof kGridKeys[0], k);
    // No key stands in both tables, so at most one action runs per key press.
    act_on(kViewKeys, sizeof kViewKeys / sizeof kViewKeys[0], k);
  }
}

// The marks of the neighbourhood go on this grid while the workspace is
// open, however it is left.
struct MarksOnGrid {
  MarksOnGrid() { Koh_Mark_Hook = koh_mark_pe; }
  // Sets the hook to null rather than to an earlier value, so only one of these objects may live
  // at a time.
  ~MarksOnGrid() { Koh_Mark_Hook = nullptr; }
};

// Loading comes first, as everything drawn afterwards shows the new record. The grid is redrawn
// without its frame, so the workspace must already be on the screen.
void refresh_record() {
  koh_load_record();
  koh_draw_status();
  draw_all_columns();
  respond_and_draw();
}
}  // namespace

// The && keeps db_step from running without an open table. When it returns 0, the message appears
// and nothing is reloaded or redrawn.
void koh_step_record(int forward) {
  if (app.db_open == 1 && db_step(forward) != 0)
    refresh_record();
  else
    message_box("No Database File is Loaded", 0);
}

// Built from the tables that the loops use, so a key added to the grid or view table appears here
// without further work.
std::vector<uint16_t> koh_grid_keys() {
  std::vector<uint16_t> keys;
  for (const KeyAction& a : kGridKeys) keys.push_back(a.key);
  for (const KeyAction& a : kViewKeys) keys.push_back(a.key);
  for (int i = 0; kReturned[i] != 0; ++i) keys.push_back(kReturned[i]);
  return keys;
}

uint16_t koh_workspace() {
  open_full_win(Attr_Desktop);
  koh_draw_separator();
  koh_draw_status();
  koh_draw_key_legend();
  // Runs before the first drawing of the grid, so the winner shown belongs to the present inputs
  // and weights.
  koh_respond(koh_net);
  // A grid shrunk since the last visit brings the cursor back onto it
  // before its weights are shown.
  clamp_value(&koh_net.cursor_row, 0, koh_net.rows - 1);
  clamp_value(&koh_net.cursor_col, 0, koh_net.cols - 1);
  draw_all_columns();
  // Opens the grid window once for the whole visit; later redraws pass false, and the close_win
  // after the loop matches this call.
  koh_draw_grid(true);
  MarksOnGrid marks;
  uint16_t k = 0;
  for (;;) {
    k = grid_key_loop();
    // Esc is the only way out of the loop, so the value returned is always key::Esc.
    if (k == key::Esc) break;
    act_on(kWorkspaceKeys, sizeof kWorkspaceKeys / sizeof kWorkspaceKeys[0], k);
  }
  set_cursor(0, 25);
  // Windows close in the reverse order of opening: the grid's first, then the full one under it.
  close_win(1);
  close_full_win();
  return k;
}
