/*
 * Turns the text of import options into checked values: a delimiter byte, a list of columns and a
 * pair of scale bounds. Each parser takes the raw argument and either returns a usable value or
 * throws BadInput with the offending text, so callers need no error code. Column ranges go through
 * two local helpers, one deciding whether a piece is made of digits and one bounding the number.
 * No state is kept between calls.
 */
#include "tools/brevilon-dbf/dbf_options.h"

#include <cmath>
#include <cstdlib>

#include "dbase/csv_cells.h"
#include "dbase/csv_import.h"
#include "dbase/dbf_writer.h"
#include "tools/companion/command_errors.h"
#include "tools/companion/command_table.h"

namespace {
// An empty string counts as not digits, so "-5" and "3-" are not taken for ranges, and
// column_number is never handed an empty text.
bool all_digits(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// A column number of a range, within the columns a table can have.
int column_number(const std::string& text, const std::string& option, const std::string& item) {
  // Leading zeros go first so that the length test below measures the value: "007" becomes "7".
  // For "000" nothing but zeros is found, and the min keeps the last one, giving "0", which is
  // then refused as below 1. The text must not be empty, or size() - 1 would wrap around.
  const std::string plain = text.substr(std::min(text.find_first_not_of('0'), text.size() - 1));
  // The length is tested before atoi runs, so a long run of digits is refused without overflowing
  // an int.
  if (plain.size() > 3 || std::atoi(plain.c_str()) < 1 || std::atoi(plain.c_str()) > kDbfMaxFields)
    throw BadInput(option + ": a column number lies in 1.." + std::to_string(kDbfMaxFields) + ", not " +
                   text + " (in " + item + ")");
  return std::atoi(plain.c_str());
}
}  // namespace

char parse_delimiter(const std::string& text) {
  // The second form is the two characters backslash and t, as they arrive when a shell does not
  // translate them. A real tab byte also passes, through the one-character test below.
  if (text == "tab" || text == "\\t") return '\t';
  if (text.size() != 1 || text[0] == '"' || text[0] == '\r' || text[0] == '\n' || text[0] == '\0')
    throw BadInput("--delimiter takes one character (or \"tab\"), not \"" + text + "\"");
  return text[0];
}

std::vector<std::string> parse_columns(const std::string& text, const std::string& option) {
  std::vector<std::string> columns;
  for (const std::string& item : split_text(text, ',')) {
    const std::size_t dash = item.find('-');
    // Digits are required on both sides of the first dash. A name such as "net-pay", or "1-2-3"
    // whose right side is "2-3", is therefore kept whole as a column name.
    const bool range = dash != std::string::npos && all_digits(item.substr(0, dash)) &&
                       all_digits(item.substr(dash + 1));
    if (!range) {
      if (item.empty()) throw BadInput(option + ": an empty column in \"" + text + "\"");
      columns.push_back(item);
      continue;
    }
    const int lo = column_number(item.substr(0, dash), option, item);
    const int hi = column_number(item.substr(dash + 1), option, item);
    if (hi < lo) throw BadInput(option + ": the range " + item + " runs backwards");
    // Both ends are within kDbfMaxFields here, which bounds the loop. "2-5" adds "2", "3", "4",
    // "5", and "3-3" adds one column. Order and duplicates stay as typed.
    for (int c = lo; c <= hi; ++c) columns.push_back(std::to_string(c));
  }
  return columns;
}

void parse_scale_range(const std::string& text, double& lo, double& hi) {
  const std::vector<std::string> parts = split_text(text, ',');
  const std::string form = "--scale-to takes LO,HI with LO below HI (such as -1,1)";
  if (parts.size() != 2) throw BadInput(form + ", not \"" + text + "\"");
  double v[2];
  for (int i = 0; i < 2; ++i) {
    NumberShape shape;
    std::string plain;
    if (!csv_number(parts[i], shape, &plain)) throw BadInput(form + ", not \"" + text + "\"");
    // The conversion reads the plain form csv_number produced, not the text as typed.
    v[i] = std::strtod(plain.c_str(), nullptr);
    if (!csv_scale_bound_fits(v[i]))
      throw BadInput("--scale-to: " + parts[i] +
                     " is too large: the scaled values, written with 8 decimals, " +
                     "take at most 19 characters (-999999999 to 9999999999)");
  }
  // Written as a negated "less than" so that equal bounds are refused too. lo and hi are assigned
  // after this last check, so a throw leaves the caller's values as they were.
  if (!(v[0] < v[1])) throw BadInput(form + ", not \"" + text + "\"");
  lo = v[0];
  hi = v[1];
}
