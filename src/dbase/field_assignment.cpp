#include "dbase/field_assignment.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dbase/dbf_reader.h"
#include "dbase/plain_decimal.h"

namespace {
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The magnitude of the digits at p: an integer of up to 2^53 scaled by a
// power of ten that a double holds exactly, so that one division rounds
// correctly and the result is what strtod gives (Clinger's fast path), at a
// fraction of its cost. False for the rest. The text ends at end (or at
// any byte that is no part of a number).
bool fast_decimal(const char* p, const char* end, double& out) {
  constexpr uint64_t kExactMantissa = uint64_t{1} << 53;
  uint64_t m = 0;
  int scale = 0;
  for (; p < end && is_digit(*p); ++p) {
    if (m > (kExactMantissa - 9) / 10) return false;
    m = m * 10 + static_cast<uint64_t>(*p - '0');
  }
  if (p < end && *p == '.')
    for (++p; p < end && is_digit(*p); ++p) {
      if (m > (kExactMantissa - 9) / 10) return false;
      m = m * 10 + static_cast<uint64_t>(*p - '0');
      --scale;
    }
  if (p < end && (*p == 'e' || *p == 'E')) return false;
  if (scale < -22) return false;
  double v = static_cast<double>(m);
  out = scale < 0 ? v / kPowers[-scale] : v;
  return true;
}

// The digits of the usual field, up to 15 of them so that the integer cannot
// reach 2^53, without a check per digit: the integer and the digits after
// the point. False for the rest.
bool short_decimal(const char* p, const char* end, uint64_t& m, int& frac) {
  m = 0;
  const char* first = p;
  for (; p < end && is_digit(*p); ++p) m = m * 10 + static_cast<uint64_t>(*p - '0');
  frac = 0;
  bool point = p < end && *p == '.';
  if (point) {
    const char* after = ++p;
    for (; p < end && is_digit(*p); ++p) m = m * 10 + static_cast<uint64_t>(*p - '0');
    frac = static_cast<int>(p - after);
  }
  int count = static_cast<int>(p - first) - (point ? 1 : 0);
  return count <= 15 && !(p < end && (*p == 'e' || *p == 'E'));
}
}  // namespace

int field_number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && is_space(text[i])) ++i;
  bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  int n = 0;
  // Any number past the largest field number is as far out of range.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    if (n < 100000) n = n * 10 + (text[i] - '0');
  return negative ? -n : n;
}

float field_value(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  float plain;
  if (plain_decimal(p, end, plain)) return plain;
  while (p < end && is_space(*p)) ++p;
  const char* digits = p;
  if (digits < end && (*digits == '-' || *digits == '+')) ++digits;
  auto digit_at = [&](const char* q) { return q < end && is_digit(*q); };
  bool starts_number = digit_at(digits) || (digits < end && *digits == '.' && digit_at(digits + 1));
  // Only decimal numbers: no "inf", "nan" or hexadecimal.
  if (!starts_number) return 0.0f;
  if (*digits == '0' && digits + 1 < end && (digits[1] == 'x' || digits[1] == 'X')) return 0.0f;
  uint64_t m;
  int frac;
  if (short_decimal(digits, end, m, frac)) {
    auto f = static_cast<float>(static_cast<double>(m) / kPowers[frac]);
    return *p == '-' ? -f : f;
  }
  double v;
  if (!fast_decimal(digits, end, v)) {
    // strtod reads a terminated copy; a field holds at most 255 bytes.
    char copy[kFieldTextSize];
    size_t len = std::min(static_cast<size_t>(end - digits), sizeof copy - 1);
    std::memcpy(copy, digits, len);
    copy[len] = '\0';
    v = std::strtod(copy, nullptr);
  }
  if (*p == '-') v = -v;
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

float field_value(const char* text) { return field_value(std::string_view(text)); }

int usable_field(const DbfTable& table, int n, char* text) {
  if (n < 1 || n > table.nfields) return 0;
  char type = dbf_get_field(table, n, text);
  return type == 'N' || type == 'L' ? n : 0;
}

void load_row(const DbfTable& table, std::string_view source, int16_t& mask, float& val) {
  if (mask != 0) return;  // a masked row stays masked until the user unmasks it
  int n = field_number(source);
  char type = 0;
  std::string_view bytes = dbf_field_bytes(table, n, type);
  if (type == 'N' || type == 'L')
    val = field_value(bytes);
  else
    mask = 1;
}
