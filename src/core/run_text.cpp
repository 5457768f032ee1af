#include "core/run_text.h"

#include <charconv>

RunText& RunText::add(std::string_view text) {
  for (char c : text) {
    if (len_ + 1 >= buf_.size()) break;
    buf_[len_++] = c;
  }
  buf_[len_] = '\0';
  return *this;
}

RunText& RunText::add(int64_t value) {
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  if (ec == std::errc()) add(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  return *this;
}
