/*
 * Converts option text into a bounded whole number or a finite decimal that fits a float, throwing
 * BadInput otherwise. Both functions insist that the C library conversion consumed the whole text.
 */
#include "tools/brevilon-train/train_args.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

long parse_int(const std::string& text, const std::string& name, long lo, long hi) {
  const char* s = text.c_str();
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so an old ERANGE would otherwise refuse a
  // good number.
  errno = 0;
  long v = std::strtol(s, &end, 10);
  // Empty text needs its own test: strtol stops at once on the terminating zero, so *end alone
  // would accept it as 0.
  if (text.empty() || *end != '\0' || errno == ERANGE)
    throw BadInput(name + " takes a whole number, not \"" + text + "\"");
  if (v < lo || v > hi)
    throw BadInput(name + " lies in " + std::to_string(lo) + ".." + std::to_string(hi) + ", not " + text);
  return v;
}

double parse_number(const std::string& text, const std::string& name) {
  const char* s = text.c_str();
  char* end = nullptr;
  double v = std::strtod(s, &end);
  // Decimal only: strtod would also take "inf", "nan" and hexadecimal.
  const bool decimal = text.find_first_not_of("0123456789+-.eE") == std::string::npos;
  if (text.empty() || !decimal || *end != '\0' || !std::isfinite(v))
    throw BadInput(name + " takes a decimal number, not \"" + text + "\"");
  // Beyond this a float holds only an infinity.
  constexpr double kFloatLimit = 0x1.ffffffp127;
  // The limit lies halfway between the largest float and 2^128. A double below it rounds to a
  // finite float, while the halfway value itself rounds to infinity, hence >= and not >.
  if (std::fabs(v) >= kFloatLimit)
    throw BadInput(name + " takes a number within the range of a float (about 3.4e38), not " + text);
  return v;
}
