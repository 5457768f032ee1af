/*
 * Lets the user edit the Kohonen net in koh_net line by line, in one of three columns at a time:
 * the inputs, their ids or the weights of the PE at the grid cursor. koh_column_editor loops over
 * koh_column, which opens a field for each line, runs edit_lines and closes the fields again. Keys
 * act on two levels: edit_lines handles those of kLineKeys while the fields are open, and the keys
 * in leaves_editor end it and are looked up in kColumnKeys once the fields are closed. Typed text
 * reaches the net through commit_line before the key that ended the typing acts.
 */
#include "kohonen/koh_columns.h"

#include <cstdint>
#include <vector>

#include "core/io_cell.h"
#include "dbase/training_db.h"
#include "kohonen/koh_commands.h"
#include "kohonen/koh_engine.h"
#include "kohonen/koh_field_window.h"
#include "kohonen/koh_modes.h"
#include "kohonen/koh_session.h"
#include "kohonen/koh_views.h"
#include "kohonen/koh_workspace.h"
#include "platform/pc_keys.h"
#include "tui/fields.h"
#include "tui/menus.h"
#include "tui/number_text.h"
#include "tui/screen.h"

namespace {
constexpr uint8_t kFullBlock = 219;

// The editor's command keys, then those of the views.
const uint16_t kColumnExitKeys[] = {
    key::AltR, key::AltN, key::PgUp, key::PgDn, key::CtrlLeft, key::CtrlRight, key::Left, key::Right,
    key::F2,   key::F3,   key::F4,   key::F5,   key::F6,       key::F7,        key::F8,   key::F9,
    key::F10,  key::AltL, key::AltA, key::AltU, key::AltG,     key::AltK,      0};

// The open fields of the column being drawn or edited.
struct ColumnFields {
  KohColumn col;
  int base;  // field index of line 0
};

void set_line_text(const ColumnFields& f, int k) {
  if (koh_net.masked[k] != 0) {
    set_field_text(f.base + k, koh_dash_text(f.col));
    return;
  }
  char text[16];
  koh_line_text(f.col, k, text);
  set_field_text(f.base + k, text);
}

// The rounding to float32 comes before the clamp, so the limit of 10 is applied to the value in
// the precision it is stored in.
float typed_value(const char* text) {
  float v = to_float32(read_decimal(text));
  koh_clamp(10.0f, v);
  return v;
}

// The field text of line k becomes the data; a masked line keeps its data
// and gets its dash text back.
void commit_line(const ColumnFields& f, int k) {
  // Points into the field's own string, so the text must be used up before set_line_text at the
  // end replaces it.
  const char* text = Fld_Table[f.base + k].text.c_str();
  if (koh_net.masked[k] == 0) {
    switch (f.col) {
      case KohColumn::In: koh_net.inputs[k].val = typed_value(text); break;
      case KohColumn::Id: set_text(koh_net.inputs[k].id, text); break;
      case KohColumn::Weights: {
        KohNet& n = koh_net;
        n.grid[n.cursor_row][n.cursor_col].weights[k] = typed_value(text);
        break;
      }
    }
  }
  // Written back from the net, so the field shows the value as stored, after rounding and
  // clamping, and not as typed.
  set_line_text(f, k);
}

void mask_line(const ColumnFields& f, int k) {
  koh_mask_line(k);
  set_field_text(f.base + k, koh_dash_text(f.col));
}

// Holds Esc and the keys of kColumnKeys, and the two lists must stay in step: a key only in
// kColumnKeys would never get out of edit_lines to its action, and one only here would just reopen
// the column.
bool leaves_editor(uint16_t k) {
  static const uint16_t kLeaving[] = {key::Esc,  key::Left, key::Right, key::CtrlLeft, key::CtrlRight,
                                      key::AltR, key::AltN, key::F8,    key::F9,       0};
  return find_key(kLeaving, k) >= 0;
}

void respond(const ColumnFields&, int16_t&) {
  koh_respond(koh_net);
  koh_draw_grid(false);
}
void mask(const ColumnFields& f, int16_t& line) { mask_line(f, line); }
void unmask(const ColumnFields& f, int16_t& line) {
  koh_unmask_line(line);
  set_line_text(f, line);
}
// Starts with the current line itself, not the one below it.
void mask_down(const ColumnFields& f, int16_t& line) {
  for (int i = line; i < kKohLines; ++i) mask_line(f, i);
}
void see(const ColumnFields&, int16_t&) { show_koh_fields(); }
// The fields show the net again after a command changed it under them,
// so that leaving a line never writes the old value back.
void show_lines(const ColumnFields& f) {
  for (int k = 0; k < kKohLines; ++k) {
    set_line_text(f, k);
    show_field(f.base + k, 0);
  }
}
void trace(const ColumnFields& f, int16_t&) {
  koh_trace();
  show_lines(f);
}
// A false result leaves the field texts as they are.
void undo(const ColumnFields& f, int16_t&) {
  if (koh_undo_view()) show_lines(f);
}
void history(const ColumnFields&, int16_t&) { koh_history_view(); }
void test(const ColumnFields&, int16_t&) { koh_test_view(); }
void figures(const ColumnFields&, int16_t&) { koh_figures_view(); }
void keys(const ColumnFields&, int16_t&) { koh_column_keys_view(); }
// May step to -1, as line_down may step to kKohLines; act_on_line wraps the line after the action.
void line_up(const ColumnFields&, int16_t& line) { --line; }
void line_down(const ColumnFields&, int16_t& line) { ++line; }
void first_line(const ColumnFields&, int16_t& line) { line = 0; }
void last_line(const ColumnFields&, int16_t& line) { line = kKohLines - 1; }

struct LineAction {
  uint16_t key;
  void (*act)(const ColumnFields&, int16_t& line);
};

// The keys of the line editor, after the commit, then those of the views;
// any other stays on the line.
const LineAction kLineKeys[] = {
    {key::F2, respond},      {key::F3, mask},        {key::F4, unmask},    {key::F5, mask_down},
    {key::F6, see},          {key::F7, trace},       {key::Up, line_up},   {key::Down, line_down},
    {key::PgUp, first_line}, {key::PgDn, last_line}, {key::AltL, history}, {key::AltA, test},
    {key::AltU, undo},       {key::AltG, figures},   {key::AltK, keys},
};

// A key without an entry leaves the line unchanged, which is how Enter and F10 stay where they
// are.
void act_on_line(const ColumnFields& f, uint16_t k, int16_t& line) {
  for (const LineAction& a : kLineKeys)
    if (a.key == k) a.act(f, line);
  wrap_value(&line, 0, kKohLines - 1);
}

// Starts on the line kept in koh_net.vector_line and stores the last one there, so a change of
// column or record comes back to the same line. Returns the key that left the editor. Since the
// commit comes before the action, F3 on a freshly typed line stores the value first and then masks
// it.
uint16_t edit_lines(const ColumnFields& f) {
  int16_t line = koh_net.vector_line;
  wrap_value(&line, 0, kKohLines - 1);
  uint16_t k = 0;
  for (;;) {
    bool typed = false;
    k = edit_field(f.base + line, &typed);
    // A line only passed keeps its value exactly (its text is the value's).
    if (k != key::Esc && typed) commit_line(f, line);
    show_field(f.base + line, 0);
    koh_draw_header();
    if (leaves_editor(k)) break;
    act_on_line(f, k, line);
  }
  koh_net.vector_line = line;
  return k;
}

void redraw_after_all() {
  koh_draw_column(KohColumn::In);
  koh_draw_column(KohColumn::Weights);
  koh_respond(koh_net);
  koh_draw_grid(false);
}

void draw_bars(uint8_t ch) {
  for (int row = 2; row <= 23; ++row) {
    put_char(0, row, ch, Attr_Desktop);
    put_char(24, row, ch, Attr_Desktop);
  }
}

// Relies on the values of KohColumn being 0 to 2: from 2, a step of 1 gives 3, which wrap_value
// brings back into that range.
KohColumn next_column(KohColumn col, int step) {
  int16_t c = static_cast<int16_t>(static_cast<int>(col) + step);
  wrap_value(&c, 0, 2);
  return static_cast<KohColumn>(c);
}

void randomize(KohColumn&) {
  koh_randomize_all();
  redraw_after_all();
}
void normalize(KohColumn&) {
  koh_normalize_all();
  redraw_after_all();
}
void cycle(KohColumn&) { koh_cycle(); }
void batch(KohColumn&) { koh_batch(); }
void previous_column(KohColumn& col) { col = next_column(col, -1); }
void following_column(KohColumn& col) { col = next_column(col, 1); }
// The argument of koh_step_record is 0 for back and 1 for forward, not a signed step as in
// next_column.
void previous_record(KohColumn&) { koh_step_record(0); }
void next_record(KohColumn&) { koh_step_record(1); }

// The column is passed by reference because Left and Right change which one koh_column_editor
// opens next.
struct ColumnAction {
  uint16_t key;
  void (*act)(KohColumn& col);
};

// The keys that leave a column's line editor; Esc ends the editor.
const ColumnAction kColumnKeys[] = {
    {key::AltR, randomize},
    {key::AltN, normalize},
    {key::F8, cycle},
    {key::F9, batch},
    {key::Left, previous_column},
    {key::Right, following_column},
    {key::CtrlLeft, previous_record},
    {key::CtrlRight, next_record},
};
}  // namespace

// Built from the two action tables, so a key added there appears here too; Esc, Enter and F10 have
// no entry in either and are put in by hand.
std::vector<uint16_t> koh_column_keys() {
  std::vector<uint16_t> keys = {key::Esc, key::Enter, key::F10};
  for (const LineAction& a : kLineKeys) keys.push_back(a.key);
  for (const ColumnAction& a : kColumnKeys) keys.push_back(a.key);
  return keys;
}

uint16_t koh_column(KohColumn col, bool edit) {
  ColumnFields f{col, Fld_Avail};
  for (int k = 0; k < kKohLines; ++k)
    open_field(koh_col_x(col), k + 2, koh_col_width(col), Attr_Select, Attr_Current, 0, 0, kColumnExitKeys);
  for (int k = 0; k < kKohLines; ++k) {
    set_line_text(f, k);
    show_field(f.base + k, 0);
  }
  uint16_t k = edit ? edit_lines(f) : 0;
  // close_field takes no index, so there must be exactly one call for each field opened above.
  for (int i = 0; i < kKohLines; ++i) close_field();
  return k;
}

// The actions run with the column's fields closed, and the next pass fills new ones from the net,
// so unlike trace and undo they need no show_lines.
void koh_column_editor() {
  draw_bars(kFullBlock);
  KohColumn col = KohColumn::In;
  for (;;) {
    uint16_t k = koh_column(col, true);
    if (k == key::Esc) break;
    for (const ColumnAction& a : kColumnKeys)
      if (a.key == k) a.act(col);
  }
  draw_bars(' ');
  // commit_line changes inputs and weights without a new response, so the net responds once more
  // before the grid is drawn for the last time.
  koh_respond(koh_net);
  koh_draw_grid(false);
}
