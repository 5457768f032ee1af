// The "[ DB FLD ]" window: beside each row, the name of the field that feeds
// it, or hyphens when none does; open until a key is pressed (the key is
// left for the screen below).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

constexpr int kFieldRows = 22;

// A row's source text (its ID) and its mask flag.
struct RowSource {
  std::string_view text;
  int16_t mask;
};

void show_field_window(int left, int right, const std::array<RowSource, kFieldRows>& rows);
