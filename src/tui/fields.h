// One-line entry fields and their editor.
#pragma once

#include <cstdint>
#include <string>

struct FieldRecord {
  int16_t col = 0;
  int16_t row = 0;
  int16_t width = 0;
  int16_t attr_active = 0;
  int16_t attr_inactive = 0;
  int16_t tag = 0;
  int16_t pad = 0;
  const uint16_t* exit_keys = nullptr;
  std::string text;
  // 1 for a field whose text may grow past its width (a path or a file
  // name): it then shows the text's end after kFieldMoreMark.
  int16_t any_length = 0;
};

// Shown in a field's first cell when more of its text lies to the left (◄).
constexpr uint8_t kFieldMoreMark = 0x11;
// The longest text an any-length field takes: the longest path the system
// accepts.
constexpr int kFieldTextMax = 4095;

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
// Sets a field's text, whole.
void set_field_text(int index, const std::string& text);
// Lets the field opened at index take a text longer than its width; open_field
// makes every field a fixed-width one.
void let_field_grow(int index);
