/*
 * Runs two dialogs that edit koh_net in place through one shared loop. Each line is a pair of
 * functions: the text typed into a field is parsed, limited and stored in koh_net, then shown
 * again from there, so the field displays the value that was kept. Lines are stored as they are
 * left, so Esc drops only the typing in the current line and earlier changes stay.
 */
#include "kohonen/koh_dialogs.h"

#include <cmath>
#include <cstdio>

#include "kohonen/koh_engine.h"
#include "kohonen/koh_session.h"
#include "tui/fields.h"
#include "tui/number_text.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace {
// The limits are applied while the value is still a long, before the cast to 16 bits: 70000 passed
// for rows gives 20, not a wrapped number.
int16_t clamp_int(long typed, int low, int high) {
  return static_cast<int16_t>(typed < low ? low : typed > high ? high : typed);
}
}  // namespace

int16_t koh_clamp_rows(long typed) { return clamp_int(typed, 1, 20); }
int16_t koh_clamp_cols(long typed) { return clamp_int(typed, 1, 49); }
int16_t koh_clamp_cycles(long typed) { return clamp_int(typed, 1, 999); }
int16_t koh_clamp_dbase_batches(long typed) { return clamp_int(typed, 1, 9999); }

// The sign is dropped after the clamp, so -0.5 is stored as 0.5, and -3 is first pulled in to
// -0.99998 and then stored as 0.99998.
float koh_limit_ratio(double typed) {
  float v = to_float32(typed);
  koh_clamp(0.99999f, v);
  return std::fabs(v);
}

// Unlike a ratio, a rate keeps its sign: -2 becomes -0.99999. koh_radius counts rates by
// magnitude, so a negative one still widens the neighbourhood.
float koh_limit_rate(double typed) {
  float v = to_float32(typed);
  koh_clamp(1.0f, v);
  return v;
}

namespace {
// One line of a dialog: shows its value as field text, and commits field
// text back into the net.
struct DialogLine {
  // The line index matters only to the neighbourhood dialog, where it selects the rate; the other
  // functions ignore it.
  void (*show)(int line, char* text, int size);
  void (*commit)(int line, const char* text);
};

void show_int(int16_t v, char* text, int size) { std::snprintf(text, size, "%-d", v); }
// Five decimals can hold less than the float does: 0.123456 shows as 0.12346, so committing a
// field nobody typed in would change its value.
void show_float(float v, char* text, int size) { std::snprintf(text, size, "%8.5f", v); }

void show_rows(int, char* t, int n) { show_int(koh_net.rows, t, n); }
void show_cols(int, char* t, int n) { show_int(koh_net.cols, t, n); }
void show_cycles(int, char* t, int n) { show_int(koh_net.cycles, t, n); }
void show_batches(int, char* t, int n) { show_int(koh_net.dbase_batches, t, n); }
void show_ratio(int, char* t, int n) { show_float(koh_net.rnd_ratio, t, n); }
void show_alpha(int, char* t, int n) { show_float(koh_net.alpha, t, n); }
void show_rate(int line, char* t, int n) { show_float(koh_net.neighborhood[line], t, n); }

void commit_rows(int, const char* t) { koh_net.rows = koh_clamp_rows(read_decimal_int(t)); }
void commit_cols(int, const char* t) { koh_net.cols = koh_clamp_cols(read_decimal_int(t)); }
void commit_cycles(int, const char* t) { koh_net.cycles = koh_clamp_cycles(read_decimal_int(t)); }
void commit_batches(int, const char* t) {
  koh_net.dbase_batches = koh_clamp_dbase_batches(read_decimal_int(t));
}
void commit_ratio(int, const char* t) { koh_net.rnd_ratio = koh_limit_ratio(read_decimal(t)); }
void commit_alpha(int, const char* t) { koh_net.alpha = koh_limit_ratio(read_decimal(t)); }
void commit_rate(int line, const char* t) { koh_net.neighborhood[line] = koh_limit_rate(read_decimal(t)); }

// Returns 0 after Esc and 1 after Left or Right. Up and Down move with a wrap at both ends, and a
// key not tested below edits the same line again.
uint16_t run_dialog(const char* title, const char* const* labels, const DialogLine* lines, int count) {
  uint16_t result = 1;
  int col = 43, row = 2, width, height;
  open_text_win(&col, &row, &width, &height, Attr_Dialog, 1, title, labels);
  const WinRecord& w = top_win();
  static const uint16_t no_exit[] = {0};
  // Read before any field is opened, because line i is addressed as field first + i from here on.
  const int first = Fld_Avail;
  char text[48];
  for (int i = 0; i < count; ++i) {
    open_field(w.left + 12, w.top + i, 8, Attr_Select, Attr_Dialog, 1, 1, no_exit);
    lines[i].show(i, text, sizeof text);
    set_field_text(first + i, text);
    show_field(first + i, 0);
  }
  for (int line = 0;;) {
    bool typed = false;
    uint16_t k = edit_field(first + line, &typed);
    // A field only passed keeps its value and its text exactly.
    if (k != key::Esc && typed) {
      lines[line].commit(line, Fld_Table[first + line].text.c_str());
      // Reads the value back from koh_net, so 50 typed for the rows turns into 20 on the screen.
      lines[line].show(line, text, sizeof text);
      set_field_text(first + line, text);
    }
    show_field(first + line, 0);
    if (k == key::Esc) {
      result = 0;
      break;
    }
    if (k == key::Left || k == key::Right) break;
    if (k == key::Up) line = line == 0 ? count - 1 : line - 1;
    if (k == key::Down) line = line == count - 1 ? 0 : line + 1;
  }
  // Closes as many fields as were opened above, whichever key ended the loop.
  for (int i = 0; i < count; ++i) close_field();
  close_win(1);
  return result;
}
}  // namespace

uint16_t koh_parameters() {
  static const char* const labels[] = {" Max Rows             ",
                                       " Max Cols             ",
                                       " Cycle                ",
                                       " Dbase Bat            ",
                                       " Rnd Ratio            ",
                                       " Alpha                ",
                                       nullptr};
  // The order must match the labels above, and the count passed below must match both, since a
  // line is known only by its index.
  static const DialogLine lines[] = {{show_rows, commit_rows},     {show_cols, commit_cols},
                                     {show_cycles, commit_cycles}, {show_batches, commit_batches},
                                     {show_ratio, commit_ratio},   {show_alpha, commit_alpha}};
  return run_dialog("[ Parameters ]", labels, lines, 6);
}

uint16_t koh_neighborhood() {
  // Static because labels and lines point into storage that run_dialog uses after the loop. The
  // extra last entry of labels is never written and stays null, ending the list. Both formats give
  // 22 characters, as 8 for " Square " and 14 for the padded number, which fits the 24 bytes with
  // the terminator.
  static char texts[kKohRates][24];
  static const char* labels[kKohRates + 1] = {};
  static DialogLine lines[kKohRates];
  for (int k = 0; k < kKohRates; ++k) {
    if (k == 0)
      std::snprintf(texts[k], sizeof texts[k], "%-22s", " Self");
    else
      std::snprintf(texts[k], sizeof texts[k], " Square %-14d", k);
    labels[k] = texts[k];
    lines[k] = {show_rate, commit_rate};
  }
  return run_dialog("[ Neighborhood ]", labels, lines, kKohRates);
}
