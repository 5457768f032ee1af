#include "dbase/field_assignment.h"

#include <cfloat>
#include <cstdint>
#include <cstdlib>

#include "dbase/dbf_reader.h"

namespace {
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

const char* skip_space(const char* text) {
  while (is_space(*text)) ++text;
  return text;
}

// Up to 2^53 digits scaled by a power of ten that a double holds exactly:
// one division or multiplication rounds correctly, so the result is what
// strtod gives (Clinger's fast path), at a fraction of its cost. False for
// the rest, which strtod converts.
bool fast_decimal(const char* p, double& out) {
  constexpr uint64_t kExactMantissa = uint64_t{1} << 53;
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  uint64_t m = 0;
  int scale = 0;
  for (; is_digit(*p); ++p) {
    if (m > (kExactMantissa - 9) / 10) return false;
    m = m * 10 + static_cast<uint64_t>(*p - '0');
  }
  if (*p == '.')
    for (++p; is_digit(*p); ++p) {
      if (m > (kExactMantissa - 9) / 10) return false;
      m = m * 10 + static_cast<uint64_t>(*p - '0');
      --scale;
    }
  if (*p == 'e' || *p == 'E') return false;
  if (scale < -22) return false;
  double v = static_cast<double>(m);
  v = scale < 0 ? v / kPowers[-scale] : v;
  out = negative ? -v : v;
  return true;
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

float field_value(const char* text) {
  const char* p = skip_space(text);
  const char* digits = p;
  if (*digits == '-' || *digits == '+') ++digits;
  bool starts_number = (*digits >= '0' && *digits <= '9') ||
                       (*digits == '.' && digits[1] >= '0' && digits[1] <= '9');
  // Only decimal numbers: no "inf", "nan" or hexadecimal.
  if (!starts_number) return 0.0f;
  if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) return 0.0f;
  double v;
  if (!fast_decimal(p, v)) v = std::strtod(p, nullptr);
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

int usable_field(const DbfTable& table, int n, char* text) {
  if (n < 1 || n > table.nfields) return 0;
  char type = dbf_get_field(table, n, text);
  return type == 'N' || type == 'L' ? n : 0;
}

void load_row(const DbfTable& table, std::string_view source, int16_t& mask, float& val) {
  if (mask != 0) return;  // a masked row stays masked until the user unmasks it
  char text[kFieldTextSize];
  if (usable_field(table, field_number(source), text) != 0)
    val = field_value(text);
  else
    mask = 1;
}
