// One-line entry fields and their editor.
#pragma once

#include <cstdint>

struct FieldRecord {
  int16_t col = 0;
  int16_t row = 0;
  int16_t width = 0;
  int16_t attr_active = 0;
  int16_t attr_inactive = 0;
  int16_t tag = 0;
  int16_t pad = 0;
  const uint16_t* exit_keys = nullptr;
  char text[80] = {};
};

constexpr int kFieldSlots = 40;
extern FieldRecord Fld_Table[kFieldSlots];
extern int16_t Fld_Avail;

void open_field(int col, int row, int width, int attr_active, int attr_inactive, int tag, int pad,
                const uint16_t* exit_keys);
void show_field(int index, int active);
// Edits field index until a key ends the edit and returns that key; typed,
// when given, tells whether any key reached the text (the first ordinary key
// or a Backspace), so that a caller can keep a value that was only passed.
uint16_t edit_field(int index, bool* typed = nullptr);
void close_field();
bool is_printable(int ch);
// Sets a field's text, cut to fit its buffer.
void set_field_text(int index, const char* text);
