// The counter lines of the runs ("  Dbase Batch: 3 -> 10  "), built without
// printf: a run writes one before every record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

class RunText {
 public:
  // Appends text or a decimal number, as far as the line holds them.
  RunText& add(std::string_view text);
  RunText& add(int64_t value);
  const char* c_str() const { return buf_.data(); }
  std::string_view view() const { return {buf_.data(), len_}; }

 private:
  std::array<char, 128> buf_{};
  std::size_t len_ = 0;
};
