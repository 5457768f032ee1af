// The rule that assigns table fields to the rows of the nets: a row's ID
// text, read as a decimal number, names the field that feeds it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

struct DbfTable;

// Text of a field of up to 255 bytes and its terminator.
constexpr int kFieldTextSize = 256;

// The decimal value of an ID text: blanks, an optional sign, the digits up
// to the first other character; 0 when there are none.
int field_number(std::string_view text);
// The text of a fixed text field, up to its terminator or its end.
template <std::size_t N>
std::string_view field_text(const std::array<char, N>& field) {
  return {field.data(),
          static_cast<std::size_t>(std::find(field.begin(), field.end(), '\0') - field.begin())};
}
// The decimal number a field text starts with, 0.0 when it starts with none.
// The text ends at its terminator, or at the end of the view.
float field_value(const char* text);
float field_value(std::string_view text);
// Field n of table when it can feed a row (1..nfields, type 'N' or 'L');
// its text is then in text. 0 when it cannot.
int usable_field(const DbfTable& table, int n, char* text);
// Loads one unmasked row from the buffered record, or masks it.
void load_row(const DbfTable& table, std::string_view source, int16_t& mask, float& val);
