/*
 * Edits five training parameters of the net in a small window, one field per line. Each pass of
 * the loop prints the net's values into the fields, lets one be edited, and stores a typed value
 * through its limit function before the key moves the line or ends the dialog. The limit functions
 * hold no state, so other callers get the same stored values.
 */
#include "bep/bep_dialog.h"

#include <cmath>
#include <cstdio>

#include "bep/bep_session.h"
#include "tui/fields.h"
#include "tui/number_text.h"
#include "tui/screen.h"
#include "tui/windows.h"

// Bounds the long before narrowing it: 70000 becomes 999, where a bare cast to 16 bits would give
// 4464.
int16_t bep_clamp_batch_cycle(long typed) {
  return static_cast<int16_t>(typed < 1 ? 1 : typed > 999 ? 999 : typed);
}

int16_t bep_clamp_batch_dbase(long typed) {
  return static_cast<int16_t>(typed < 1 ? 1 : typed > 9999 ? 9999 : typed);
}

float bep_limit_sig_gain(double typed) { return to_float32(typed); }

float bep_limit_eta(double typed) { return std::fabs(to_float32(typed)); }

// The sign goes first, then the cap: -0.25 gives 0.25 and -3 gives 1. Randomizing weighs the old
// weight by 1 - ratio, which a ratio above 1 would make negative.
float bep_limit_rnd_ratio(double typed) {
  float v = std::fabs(to_float32(typed));
  return v > 1.0f ? 1.0f : v;
}

namespace {
constexpr int kLines = 5;

// The order here must match the labels and the cases of read_value.
void write_values(int first) {
  char text[48];
  std::snprintf(text, sizeof text, "%-d", bep_net.batch_cycle);
  set_field_text(first, text);
  std::snprintf(text, sizeof text, "%-d", bep_net.batch_dbase);
  set_field_text(first + 1, text);
  std::snprintf(text, sizeof text, "%8.5f", bep_net.sig_gain);
  set_field_text(first + 2, text);
  std::snprintf(text, sizeof text, "%8.5f", bep_net.eta);
  set_field_text(first + 3, text);
  std::snprintf(text, sizeof text, "%8.5f", bep_net.rnd_ratio);
  set_field_text(first + 4, text);
}

// The field of line just left, read back into the net; the others keep
// their values exactly.
void read_value(int first, int line) {
  const char* text = Fld_Table[first + line].text.c_str();
  switch (line) {
    case 0: bep_net.batch_cycle = bep_clamp_batch_cycle(read_decimal_int(text)); break;
    case 1: bep_net.batch_dbase = bep_clamp_batch_dbase(read_decimal_int(text)); break;
    case 2: bep_net.sig_gain = bep_limit_sig_gain(read_decimal(text)); break;
    case 3: bep_net.eta = bep_limit_eta(read_decimal(text)); break;
    case 4: bep_net.rnd_ratio = bep_limit_rnd_ratio(read_decimal(text)); break;
    default: break;
  }
}
}  // namespace

uint16_t bep_parameters() {
  static const char* const labels[] = {" Batch Cycle            ", " Batch Dbase            ",
                                       " Sigmoid                ", " Eta                    ",
                                       " Rnd Ratio              ", nullptr};
  int col = 33, row = 2, width, height;
  open_text_win(&col, &row, &width, &height, Attr_Dialog, 1, "", labels);
  const WinRecord& w = top_win();
  static const uint16_t no_exit[] = {0};
  // Taken before any field opens, so that first + i is the field of line i.
  const int first = Fld_Avail;
  for (int i = 0; i < kLines; ++i)
    open_field(w.left + 14, w.top + i, 8, Attr_Select, Attr_Dialog, 1, 1, no_exit);

  int line = 0;
  uint16_t result = 1;
  for (bool done = false; !done;) {
    // Reprinting on every pass shows the stored value: 5000 typed as Batch Cycle reappears as 999.
    write_values(first);
    for (int i = 0; i < kLines; ++i) show_field(first + i, 0);
    const int edited = line;
    bool typed = false;
    uint16_t k = edit_field(first + line, &typed);
    // A field only passed keeps its value, not the value its text rounds to.
    if (typed && k != key::Esc) read_value(first, edited);
    if (k == key::Up) {
      line = line == 0 ? kLines - 1 : line - 1;
    } else if (k == key::Down) {
      line = line == kLines - 1 ? 0 : line + 1;
    } else if (k == key::Left || k == key::Right) {
      done = true;
    } else if (k == key::Esc) {
      done = true;
      // Esc drops only the text of the current field; values stored on earlier passes stay in the
      // net.
      result = 0;
    }
  }
  for (int i = 0; i < kLines; ++i) close_field();
  close_win(1);
  return result;
}
