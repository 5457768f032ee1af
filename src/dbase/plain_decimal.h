// The shape nearly every numeric field has, read without the general
// conversion: blanks, an optional minus, digits with at most one point,
// and nothing else up to the field's last byte.
#pragma once

#include <cstdint>

namespace plain_decimal_detail {
inline constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
inline unsigned digit(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; }
}  // namespace plain_decimal_detail

// The value of [p, end) when it has that shape with 1 to 15 digits: the
// digits form an integer below 2^53 and the point's place a power of ten a
// double holds exactly, so the one division rounds as strtod rounds, and
// the float is the one strtod's double gives. False for any other text
// (a plus sign, an exponent, trailing blanks, no digits...): the caller
// then takes the general conversion.
inline bool plain_decimal(const char* p, const char* end, float& out) {
  using plain_decimal_detail::digit;
  while (p < end && *p == ' ') ++p;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  uint64_t m = 0;
  const char* first = p;
  unsigned d;
  while (p < end && (d = digit(*p)) < 10) {
    m = m * 10 + d;
    ++p;
  }
  long frac = 0;
  const bool point = p < end && *p == '.';
  if (point) {
    const char* after = ++p;
    while (p < end && (d = digit(*p)) < 10) {
      m = m * 10 + d;
      ++p;
    }
    frac = p - after;
  }
  const long digits = (p - first) - (point ? 1 : 0);
  if (p != end || digits <= 0 || digits > 15) return false;
  const auto f = static_cast<float>(static_cast<double>(static_cast<int64_t>(m)) /
                                    plain_decimal_detail::kPowers[frac]);
  out = negative ? -f : f;
  return true;
}
