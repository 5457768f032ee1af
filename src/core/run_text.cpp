/*
 * Fills a fixed line buffer piece by piece, dropping what no longer fits and keeping it
 * zero-terminated.
 */
#include "core/run_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>

RunText& RunText::add(std::string_view text) {
  // One byte stays reserved for the terminator: with len_ at 120, a 10-character text adds only 7.
  std::size_t n = std::min(text.size(), buf_.size() - 1 - len_);
  std::memcpy(buf_.data() + len_, text.data(), n);
  len_ += n;
  buf_[len_] = '\0';
  return *this;
}

RunText& RunText::add(int64_t value) {
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  if (ec == std::errc()) add(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  return *this;
}
