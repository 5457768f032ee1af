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

// The letters of U+00A0..U+017F in ASCII, as a name spelt in ASCII would
// have them (German umlauts and sharp s as AE, OE, UE, SS); "" for a sign
// that has none.
const char* const kLatinLetters[] = {
    "",  "",  "",   "",   "",   "",  "",   "",  "",  "",  "A",  "",   "",   "",  "",   "",    // U+00A0
    "",  "",  "2",  "3",  "",   "",  "",   "",  "",  "1", "O",  "",   "",   "",  "",   "",    // U+00B0
    "A", "A", "A",  "A",  "AE", "A", "AE", "C", "E", "E", "E",  "E",  "I",  "I", "I",  "I",   // U+00C0
    "D", "N", "O",  "O",  "O",  "O", "OE", "",  "O", "U", "U",  "U",  "UE", "Y", "TH", "SS",  // U+00D0
    "A", "A", "A",  "A",  "AE", "A", "AE", "C", "E", "E", "E",  "E",  "I",  "I", "I",  "I",   // U+00E0
    "D", "N", "O",  "O",  "O",  "O", "OE", "",  "O", "U", "U",  "U",  "UE", "Y", "TH", "Y",   // U+00F0
    "A", "A", "A",  "A",  "A",  "A", "C",  "C", "C", "C", "C",  "C",  "C",  "C", "D",  "D",   // U+0100
    "D", "D", "E",  "E",  "E",  "E", "E",  "E", "E", "E", "E",  "E",  "G",  "G", "G",  "G",   // U+0110
    "G", "G", "G",  "G",  "H",  "H", "H",  "H", "I", "I", "I",  "I",  "I",  "I", "I",  "I",   // U+0120
    "I", "I", "IJ", "IJ", "J",  "J", "K",  "K", "K", "L", "L",  "L",  "L",  "L", "L",  "L",   // U+0130
    "L", "L", "L",  "N",  "N",  "N", "N",  "N", "N", "N", "NG", "NG", "O",  "O", "O",  "O",   // U+0140
    "O", "O", "OE", "OE", "R",  "R", "R",  "R", "R", "R", "S",  "S",  "S",  "S", "S",  "S",   // U+0150
    "S", "S", "T",  "T",  "T",  "T", "T",  "T", "U", "U", "U",  "U",  "U",  "U", "U",  "U",   // U+0160
    "U", "U", "U",  "U",  "W",  "W", "Y",  "Y", "Y", "Z", "Z",  "Z",  "Z",  "Z", "Z",  "S",   // U+0170
};
constexpr char32_t kLatinFirst = 0xA0;
constexpr char32_t kLatinEnd = kLatinFirst + sizeof kLatinLetters / sizeof kLatinLetters[0];

// The character of valid UTF-8 at s[i] and its length in bytes; 0 bytes for
// anything else (a stray byte of another code page, say).
char32_t utf8_at(std::string_view s, size_t i, size_t& bytes) {
  const auto b = static_cast<unsigned char>(s[i]);
  bytes = b >= 0xC2 && b < 0xE0 ? 2 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xF0 && b < 0xF5 ? 4 : 0;
  if (bytes == 0 || i + bytes > s.size()) return bytes = 0;
  char32_t c = b & (0x7F >> bytes);
  for (size_t k = 1; k < bytes; ++k) {
    const auto next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) return bytes = 0;
    c = c << 6 | (next & 0x3F);
  }
  // Overlong forms and surrogates are no characters.
  static const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < least[bytes] || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) return bytes = 0;
  return c;
}

std::string clean_name(const std::string& cell, size_t column) {
  std::string name;
  const std::string_view text = csv_trim(cell);
  for (size_t i = 0; i < text.size();) {
    size_t bytes = 0;
    const char32_t c = static_cast<unsigned char>(text[i]) >= 0x80 ? utf8_at(text, i, bytes) : 0;
    if (bytes > 0) {
      // A letter with an accent becomes its letters, any other character one "_".
      const char* ascii = c >= kLatinFirst && c < kLatinEnd ? kLatinLetters[c - kLatinFirst] : "";
      name += *ascii != '\0' ? ascii : "_";
      i += bytes;
      continue;
    }
    const char u = upper(text[i++]);
    const bool keep = (u >= 'A' && u <= 'Z') || is_digit(u) || u == '_';
    name += keep ? u : '_';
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

// The result points into the caller's characters and is valid only as long as they are.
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
  // One digit on either side of the point is enough: ".5" and "5." pass, "-" and "." do not.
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
    // The exponent stops growing at six digits, so a long one cannot overflow, while the loop
    // still checks that the rest are digits.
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

// value is left untouched when the word is not a logical one.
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
      // The base is cut so that the suffix fits: a second "TEMPERATURE" becomes "TEMPERAT_2". It
      // restarts from the header cell on each try, so suffixes do not pile up.
      std::string base = clean_name(header[c], c);
      base.resize(std::min(base.size(), kDbfNameLen - suffix.size()));
      name = base + suffix;
    }
    taken.insert(name);
    names.push_back(name);
  }
  return names;
}
