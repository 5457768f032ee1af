#include "dbase/field_assignment.h"

#include <cctype>
#include <cfloat>
#include <cstdlib>

#include "dbase/dbf_reader.h"

namespace {
const char* skip_space(const char* text) {
  while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text))) ++text;
  return text;
}
}  // namespace

int field_number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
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
  double v = std::strtod(p, nullptr);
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
