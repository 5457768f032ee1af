#include "tui/fields.h"

#include <cstdio>
#include <cstring>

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

// A text longer than the field (a proposal such as a long working
// directory) is cut at the field's right edge, pad included, so that nothing
// is drawn outside the field and left behind when its window closes.
std::string_view visible(const FieldRecord& f, const char* text) {
  std::string_view t(text);
  auto room = static_cast<std::size_t>(f.width + f.pad);
  return t.size() > room ? t.substr(0, room) : t;
}

void draw_bar(const FieldRecord& f, const char* text, int attr) {
  for (int i = 0; i < f.width + 2 * f.pad; ++i) put_char(f.col - f.pad + i, f.row, ' ', attr);
  put_str(f.col, f.row, visible(f, text), attr);
}
}  // namespace

void open_field(int col, int row, int width, int attr_active, int attr_inactive, int tag, int pad,
                const uint16_t* exit_keys) {
  int index = Fld_Avail;
  ++Fld_Avail;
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
}

void show_field(int index, int active) {
  const FieldRecord& f = Fld_Table[index];
  draw_bar(f, f.text, active ? f.attr_active : f.attr_inactive);
}

bool is_printable(int ch) { return ch >= 32 && ch <= 126; }

void set_field_text(int index, const char* text) {
  FieldRecord& f = Fld_Table[index];
  std::snprintf(f.text, sizeof f.text, "%s", text);
}

uint16_t edit_field(int index, bool* typed) {
  FieldRecord& f = Fld_Table[index];
  // The copy is edited in Work_Text; the field's text changes only on accept.
  std::snprintf(Work_Text, sizeof Work_Text, "%s", f.text);
  int len = static_cast<int>(std::strlen(Work_Text));
  bool first = true;
  auto typed_out = [&] {
    if (typed != nullptr) *typed = !first;
  };
  auto accept = [&] {
    if (f.pad == 1) draw_bar(f, "", f.attr_inactive);
    put_str(f.col, f.row, visible(f, Work_Text), f.attr_inactive);
    std::memcpy(f.text, Work_Text, sizeof f.text);
    typed_out();
  };
  for (;;) {
    draw_bar(f, Work_Text, f.attr_active);
    if (f.pad == 1 || len < f.width)
      set_cursor(f.col + (len < f.width ? len : f.width), f.row);
    else
      set_cursor(f.col + f.width - 1, f.row);
    uint16_t k = get_key(1);
    Last_Key = k;
    if (f.exit_keys && find_key(f.exit_keys, k) >= 0) {
      accept();
      set_cursor(0, 25);
      return k;
    }
    switch (k) {
      case key::Backspace:
        first = false;
        if (len > 0) {
          --len;
          if (len < f.width) put_char(f.col + len, f.row, ' ', f.attr_active);
          Work_Text[len] = '\0';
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
        put_str(f.col, f.row, visible(f, f.text), f.attr_inactive);
        set_cursor(0, 25);
        typed_out();
        return k;
      default:
        if (first) {
          first = false;
          len = 0;
          Work_Text[0] = '\0';
        }
        if (is_printable(k & 0xFF)) {
          if (len < f.width) {
            Work_Text[len++] = static_cast<char>(k & 0xFF);
            Work_Text[len] = '\0';
          } else {
            beep();
            Work_Text[len - 1] = static_cast<char>(k & 0xFF);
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
