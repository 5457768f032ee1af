/*
 * Chooses the layout of a number field from its column's extremes and rounds decimal text to fit
 * such a layout. decimal_fit keeps every decimal if it can and otherwise gives some up;
 * round_decimal then shortens digit strings without converting them to binary.
 */
#include "dbase/decimal_fit.h"

#include <algorithm>

#include "dbase/dbf_writer.h"

DecimalFit decimal_fit(int int_len, int decimals, int widest) {
  DecimalFit fit;
  if (int_len > kDbfMaxNumWidth) {
    fit.fits = false;
    return fit;
  }
  // Five integer places and 2 decimals need 5 + 3 = 8 characters, or more if some text is wider as
  // written.
  const int width = std::max(int_len + (decimals > 0 ? decimals + 1 : 0), widest);
  if (width <= kDbfMaxNumWidth && decimals <= kDbfMaxDecimals) {
    fit.width = width;
    fit.decimals = decimals;
    return fit;
  }
  // Rounding may carry into one more integer digit (9.99 to 10.0): room is
  // kept for it, and the field keeps whatever decimals are left.
  fit.rounds = true;
  // With int_len 10 and 12 decimals, 23 characters are too many: 19 - 11 - 1 leaves 7 decimals,
  // for a width of 19.
  const int room = kDbfMaxNumWidth - (int_len + 1) - 1;
  fit.decimals = std::clamp(std::min(decimals, kDbfMaxDecimals), 0, std::max(room, 0));
  if (fit.decimals == 0)
    fit.width = std::min(int_len + 1, kDbfMaxNumWidth);
  else
    fit.width = int_len + 1 + 1 + fit.decimals;
  return fit;
}

std::string round_decimal(const std::string& plain, int decimals) {
  const bool negative = !plain.empty() && plain[0] == '-';
  std::string digits = plain.substr(negative || (!plain.empty() && plain[0] == '+') ? 1 : 0);
  const size_t point = digits.find('.');
  std::string whole = point == std::string::npos ? digits : digits.substr(0, point);
  std::string frac = point == std::string::npos ? "" : digits.substr(point + 1);
  if (whole.empty()) whole = "0";
  if (frac.size() > static_cast<size_t>(decimals)) {
    // For "9.995" at 2 decimals the dropped 5 rounds up: 999 turns to 000, a 1 goes in front, and
    // 1000 splits into 10 and 00, giving "10".
    const bool up = frac[static_cast<size_t>(decimals)] >= '5';
    frac.resize(static_cast<size_t>(decimals));
    if (up) {
      // Carry from the last kept digit leftwards, through the point.
      std::string all = whole + frac;
      int i = static_cast<int>(all.size()) - 1;
      while (i >= 0 && all[static_cast<size_t>(i)] == '9') all[static_cast<size_t>(i--)] = '0';
      if (i < 0)
        all.insert(all.begin(), '1');
      else
        ++all[static_cast<size_t>(i)];
      // Splitting from the right leaves a digit gained by the carry in the whole part.
      whole = all.substr(0, all.size() - frac.size());
      frac = all.substr(all.size() - frac.size());
    }
  }
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  const size_t lead = whole.find_first_not_of('0');
  whole = lead == std::string::npos ? "0" : whole.substr(lead);
  const bool zero = whole == "0" && frac.empty();
  return (negative && !zero ? "-" : "") + whole + (frac.empty() ? "" : "." + frac);
}
