#include "dbase/csv_cells.h"

#include <algorithm>
#include <set>

#include "dbase/dbf_writer.h"

namespace {

constexpr int kLongestExponent = 40;  // beyond it no number fits a field anyway
// A number this small is written out all the same, to be rounded to a
// field's decimals (a double's least is about 5e-324).
constexpr int kDeepestPoint = 400;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string clean_name(const std::string& cell, size_t column) {
  std::string name;
  for (char c : csv_trim(cell)) {
    c = upper(c);
    const bool keep = (c >= 'A' && c <= 'Z') || is_digit(c) || c == '_';
    name += keep ? c : '_';
  }
  if (name.empty()) name = "FIELD" + std::to_string(column + 1);
  if (name.size() > kDbfNameLen) name.resize(kDbfNameLen);
  return name;
}

// The exact decimal expansion of sign, digits and a point after point_at
// digits: "-", "0.0001"; false when it is too long for any field.
bool expand(bool negative, std::string digits, long point_at, std::string& plain, NumberShape& shape) {
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    plain = "0";
    shape = {1, 0};
    return true;
  }
  digits.erase(0, first);
  point_at -= static_cast<long>(first);
  if (point_at > kLongestExponent || point_at < -kDeepestPoint) return false;
  std::string whole = point_at <= 0 ? "0" : digits.substr(0, static_cast<size_t>(point_at));
  if (point_at > static_cast<long>(digits.size()))
    whole.append(static_cast<size_t>(point_at) - digits.size(), '0');
  std::string frac = point_at < 0 ? std::string(static_cast<size_t>(-point_at), '0') + digits
                     : digits.size() > static_cast<size_t>(point_at)
                         ? digits.substr(static_cast<size_t>(point_at))
                         : "";
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  plain = (negative ? "-" : "") + whole + (frac.empty() ? "" : "." + frac);
  shape.int_len = static_cast<int>(whole.size()) + (negative ? 1 : 0);
  shape.decimals = static_cast<int>(frac.size());
  return true;
}

}  // namespace

std::string_view csv_trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool csv_same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

bool csv_number(std::string_view text, NumberShape& shape, std::string* plain, bool decimal_comma) {
  const std::string_view s = csv_trim(text);
  size_t i = 0;
  const bool negative = i < s.size() && s[i] == '-';
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::string digits;
  while (i < s.size() && is_digit(s[i])) digits += s[i++];
  const size_t int_len = i;
  const size_t int_digits = digits.size();
  size_t decimals = 0;
  if (i < s.size() && (s[i] == '.' || (decimal_comma && s[i] == ','))) {
    ++i;
    while (i < s.size() && is_digit(s[i])) digits += s[i++], ++decimals;
  }
  if (digits.empty()) return false;
  if (i == s.size()) {
    shape.int_len = static_cast<int>(int_len);
    shape.decimals = static_cast<int>(decimals);
    if (plain != nullptr) {
      *plain = s;
      std::replace(plain->begin(), plain->end(), ',', '.');
    }
    return true;
  }
  if (s[i] != 'e' && s[i] != 'E') return false;
  ++i;
  const bool exp_negative = i < s.size() && s[i] == '-';
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i == s.size()) return false;
  long exponent = 0;
  for (; i < s.size(); ++i) {
    if (!is_digit(s[i])) return false;
    if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
  }
  std::string expanded;
  const long point_at = static_cast<long>(int_digits) + (exp_negative ? -exponent : exponent);
  if (!expand(negative, digits, point_at, expanded, shape)) {
    // Too long for any field: a number all the same, as wide as it would be.
    shape = {kLongestExponent + 1, 0};
    expanded = std::string(s);
  }
  if (plain != nullptr) *plain = expanded;
  return true;
}

bool csv_boolean(std::string_view text, bool& value) {
  const std::string_view s = csv_trim(text);
  for (const char* t : {"TRUE", "T", "YES"})
    if (csv_same_letters(s, t)) return value = true, true;
  for (const char* f : {"FALSE", "F", "NO"})
    if (csv_same_letters(s, f)) return value = false, true;
  return false;
}

std::vector<std::string> dbf_field_names(const std::vector<std::string>& header) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (size_t c = 0; c < header.size(); ++c) {
    std::string name = clean_name(header[c], c);
    for (int k = 2; taken.count(name); ++k) {
      std::string suffix = "_";  // appended, not "_" + ...: GCC 12 warns of a false overlap
      suffix += std::to_string(k);
      std::string base = clean_name(header[c], c);
      base.resize(std::min(base.size(), kDbfNameLen - suffix.size()));
      name = base + suffix;
    }
    taken.insert(name);
    names.push_back(name);
  }
  return names;
}
