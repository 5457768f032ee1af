// The types both nets share: an input or desired-output cell with its ID
// text, and the fixed text fields of cells.
#pragma once

#include <array>
#include <cstddef>

using IdText = std::array<char, 3>;
using CellText = std::array<char, 9>;

// One row of an input or desired-output vector; its ID, read as a decimal
// number, is the table field that feeds the row.
struct IoCell {
  IdText id{};
  float val = 0.0f;
};

// Writes text into a fixed text field, cut to fit and always terminated.
template <std::size_t N>
void set_text(std::array<char, N>& field, const char* text) {
  std::size_t i = 0;
  for (; i + 1 < N && text[i] != '\0'; ++i) field[i] = text[i];
  for (; i < N; ++i) field[i] = '\0';
}
