// How a number of any length fits a dBASE III number field: the decimals a
// column's field keeps within 19 characters and 15 decimals, and the
// rounding of the digits past them.
#pragma once

#include <string>

// The layout of a column's number field, from the widest integer part
// (sign included), the most decimals and the widest text of its numbers.
struct DecimalFit {
  bool fits = true;     // false when the integer part alone is too wide
  bool rounds = false;  // some numbers have more decimals than the field keeps
  int width = 1;
  int decimals = 0;
};
DecimalFit decimal_fit(int int_len, int decimals, int widest);

// plain (an 'N' field's text: an optional minus, digits, a point and
// digits) rounded half away from zero to at most decimals digits after the
// point, without needless zeros; "-0" comes out as "0". Exact: the digits
// are rounded as written, never through a binary number.
std::string round_decimal(const std::string& plain, int decimals);
