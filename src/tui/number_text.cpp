#include "tui/number_text.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

long read_decimal_int(const char* text) { return std::strtol(text, nullptr, 10); }

double read_decimal(const char* text) {
  while (*text == ' ') ++text;
  // strtod also reads hexadecimal and the words inf and nan; the part that
  // can belong to a decimal number is cut out first.
  char digits[80];
  std::size_t n = std::strspn(text, "0123456789+-.eE");
  if (n >= sizeof digits) n = sizeof digits - 1;
  std::memcpy(digits, text, n);
  digits[n] = '\0';
  return std::strtod(digits, nullptr);
}

float to_float32(double value) {
  // Halfway between FLT_MAX and the next power of two: from here on a
  // float32 store rounds to infinity.
  constexpr double kOverflow = 0x1.ffffffp127;
  if (std::fabs(value) >= kOverflow) return value > 0 ? HUGE_VALF : -HUGE_VALF;
  return static_cast<float>(value);
}
