/*
 * Keeps the open entry fields as a stack: Fld_Avail counts them, and a field's index is the count
 * at the moment it was opened. A caller opens a field, sets its text and growth, paints it, edits
 * it, then closes it, and closing drops the newest one. The editor redraws the field from the
 * shared Work_Text before each key read, so nothing else may use that buffer during an edit.
 */
#include "tui/fields.h"

#include <cstdio>

#include "tui/menus.h"
#include "tui/screen.h"

FieldRecord Fld_Table[kFieldSlots];
int16_t Fld_Avail = 0;

void reset_field_table() { Fld_Avail = 0; }

namespace {
[[noreturn]] void field_count_error(const char* format) {
  char msg[64];
  std::snprintf(msg, sizeof msg, format, Fld_Avail);
  fatal_error(msg, true);
}

// Nothing is drawn outside the field, where it would be left behind when
// its window closes. A fixed-width field shows a longer text cut at its
// right edge, pad included. A field that grows shows a longer text by its
// end, the part nearest the file name, after a mark that more lies to the
// left.
void put_text(const FieldRecord& f, std::string_view text, int attr) {
  const auto width = static_cast<std::size_t>(f.width);
  // With width 10 and a text of 15, the mark takes the first cell and the last 9 characters
  // follow. A one-cell field has no room for both, so it takes the cut below.
  if (f.any_length && text.size() > width && width > 1) {
    put_char(f.col, f.row, kFieldMoreMark, attr);
    put_str(f.col + 1, f.row, text.substr(text.size() - (width - 1)), attr);
    return;
  }
  auto room = static_cast<std::size_t>(f.width + f.pad);
  put_str(f.col, f.row, text.size() > room ? text.substr(0, room) : text, attr);
}

void draw_bar(const FieldRecord& f, std::string_view text, int attr) {
  // The bar covers the pad on both sides: col 5, width 10 and pad 1 blank columns 4 to 15.
  for (int i = 0; i < f.width + 2 * f.pad; ++i) put_char(f.col - f.pad + i, f.row, ' ', attr);
  put_text(f, text, attr);
}

// The most characters the field's text may hold.
std::size_t capacity(const FieldRecord& f) {
  return static_cast<std::size_t>(f.any_length ? kFieldTextMax : f.width);
}
}  // namespace

void open_field(int col, int row, int width, int attr_active, int attr_inactive, int tag, int pad,
                const uint16_t* exit_keys) {
  int index = Fld_Avail;
  ++Fld_Avail;
  // The check comes before the slot is written, and fatal_error does not return, so no write goes
  // past the table.
  if (Fld_Avail >= kFieldSlots) field_count_error("\nerror in opening field limit : Fld_Avail = %d");
  FieldRecord& f = Fld_Table[index];
  f.col = static_cast<int16_t>(col);
  f.row = static_cast<int16_t>(row);
  f.width = static_cast<int16_t>(width);
  f.attr_active = static_cast<int16_t>(attr_active);
  f.attr_inactive = static_cast<int16_t>(attr_inactive);
  f.tag = static_cast<int16_t>(tag);
  f.pad = static_cast<int16_t>(pad);
  f.exit_keys = exit_keys;
  // Slots are reused, so growth left by an earlier field is switched off here; let_field_grow must
  // therefore come after this call. The slot's text is not touched.
  f.any_length = 0;
}

void show_field(int index, int active) {
  const FieldRecord& f = Fld_Table[index];
  draw_bar(f, f.text, active ? f.attr_active : f.attr_inactive);
}

bool is_printable(int ch) { return ch >= 32 && ch <= 126; }

void set_field_text(int index, const std::string& text) { Fld_Table[index].text = text; }

void let_field_grow(int index) { Fld_Table[index].any_length = 1; }

uint16_t edit_field(int index, bool* typed) {
  FieldRecord& f = Fld_Table[index];
  // The copy is edited in Work_Text; the field's text changes only on accept.
  Work_Text = f.text;
  bool first = true;
  auto typed_out = [&] {
    if (typed != nullptr) *typed = !first;
  };
  auto accept = [&] {
    if (f.pad == 1) draw_bar(f, "", f.attr_inactive);
    put_text(f, Work_Text, f.attr_inactive);
    f.text = Work_Text;
    typed_out();
  };
  for (;;) {
    draw_bar(f, Work_Text, f.attr_active);
    const int len = static_cast<int>(Work_Text.size());
    // The cursor follows the last character. Once a field of width 8 is full, it rests on the
    // right pad at col + 8, or without such a pad on the last cell, col + 7.
    if (f.pad == 1 || len < f.width)
      set_cursor(f.col + (len < f.width ? len : f.width), f.row);
    else
      set_cursor(f.col + f.width - 1, f.row);
    uint16_t k = get_key(1);
    Last_Key = k;
    // The caller's keys are tested before the editor's own, so an Esc in this list accepts the
    // text instead of dropping it.
    if (f.exit_keys && find_key(f.exit_keys, k) >= 0) {
      accept();
      set_cursor(0, 25);
      return k;
    }
    switch (k) {
      case key::Backspace:
        first = false;
        if (!Work_Text.empty()) {
          Work_Text.pop_back();
          if (len - 1 < f.width) put_char(f.col + len - 1, f.row, ' ', f.attr_active);
        } else {
          beep();
        }
        break;
      case key::Enter:
      case key::Up:
      case key::Down:
      case key::Left:
      case key::Right:
        accept();
        set_cursor(0, 25);
        return k;
      case key::Esc:
        if (f.pad == 1) draw_bar(f, "", f.attr_inactive);
        put_text(f, f.text, f.attr_inactive);
        set_cursor(0, 25);
        typed_out();
        return k;
      default:
        // The first ordinary key replaces the old text. A Backspace before it clears the flag, so
        // the rest of the old text stays for editing.
        if (first) {
          first = false;
          Work_Text.clear();
        }
        if (is_printable(k & 0xFF)) {
          if (Work_Text.size() < capacity(f)) {
            Work_Text.push_back(static_cast<char>(k & 0xFF));
          } else if (!Work_Text.empty()) {
            // In a full field the new character replaces the last: "abc" in width 3 becomes "abd"
            // after a d. The empty case apart keeps back() off an empty string.
            beep();
            Work_Text.back() = static_cast<char>(k & 0xFF);
          } else {
            beep();
          }
        }
        break;
    }
  }
}

void close_field() {
  --Fld_Avail;
  if (Fld_Avail < 0) field_count_error("\nerror in closing field limits : Fld_Avail = %d");
}
