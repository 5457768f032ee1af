/*
 * Lists minimum, maximum, mean and blank count for each 'N' field of a table. One pass over the
 * records updates a FieldStats per number field, and the text is put together only after that
 * pass. Deleted records are not singled out by any check here.
 */
#include "dbase/dbf_stats.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/regular_file.h"
#include "dbase/dbf_reader.h"

namespace {
struct FieldStats {
  int field;  // 1-based
  double min = 0, max = 0, sum = 0;
  long long values = 0, blanks = 0;
};

// The number a field holds; false for a blank field or one that holds
// anything but one decimal number.
bool field_number(const char* text, double& v) {
  while (*text == ' ') ++text;
  if (*text == '\0') return false;
  char* end = nullptr;
  v = std::strtod(text, &end);
  while (*end == ' ') ++end;
  // The second test rejects text in which strtod found no number. Trailing blanks are allowed, but
  // "12 3" fails because the 3 is left over.
  return *end == '\0' && end != text;
}

// A value a field holds, as short as reads back to it: 1999999, not 2e+06.
std::string value_text(double v) {
  char buf[48];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminating zero, so the length has to come from r.ptr.
  return std::string(buf, r.ptr);
}

// A mean to six digits, and to the unit where its whole part is longer.
std::string mean_text(double v) {
  char buf[48];
  // Counts the digits before the point: 1234567.8 has a logarithm of about 6.09, giving 7, so it
  // prints as 1234568 where six digits would give 1.23457e+06. Below 1 the count is set to 1,
  // which also keeps zero away from the logarithm.
  const double whole = std::fabs(v) >= 1 ? std::floor(std::log10(std::fabs(v))) + 1 : 1;
  const int digits = whole > 6 && whole <= 15 ? static_cast<int>(whole) : 6;
  std::snprintf(buf, sizeof buf, "%.*g", digits, v);
  return buf;
}
}  // namespace

bool dbf_show_stats(const std::string& path, std::string& out, std::string& error) {
  std::string why;
  std::FILE* stream = fopen_regular(path.c_str(), &why);
  if (stream == nullptr) {
    error = "cannot open: " + why;
    return false;
  }
  return dbf_show_stats_stream(stream, path, out, error);
}

bool dbf_show_stats_stream(std::FILE* stream, const std::string& path, std::string& out, std::string& error) {
  DbfTable table;
  if (dbf_open_stream(table, stream) != kDbfOk) {
    error = "not a dBASE III table";
    return false;
  }
  std::vector<FieldStats> stats;
  for (int i = 1; i <= table.nfields; ++i)
    if (table.fields[i - 1].type == 'N') stats.push_back({i});
  std::vector<char> text(256);
  const uint32_t records = table.hdr.records;
  for (uint32_t r = 1; r <= records; ++r) {
    if (dbf_read_record(table, r) != kDbfOk) break;
    for (FieldStats& s : stats) {
      dbf_get_field(table, s.field, text.data());
      double v;
      if (!field_number(text.data(), v)) {
        // Text that is not a number is counted here together with empty fields, and neither enters
        // the sum or the mean.
        ++s.blanks;
        continue;
      }
      // The first value sets both limits; starting from the initial 0 would give the values 5 and
      // 7 a minimum of 0.
      if (s.values == 0 || v < s.min) s.min = v;
      if (s.values == 0 || v > s.max) s.max = v;
      s.sum += v;
      ++s.values;
    }
  }
  out = path + ": " + std::to_string(records) + " records, " + std::to_string(stats.size()) +
        " number fields\n";
  out += "\nField  Name             Minimum       Maximum          Mean   Blank\n";
  char line[160];
  for (const FieldStats& s : stats) {
    const std::string none = "-";
    // A field without a single value shows dashes, and its mean is not computed, which avoids a
    // division by zero.
    const bool any = s.values > 0;
    std::snprintf(line, sizeof line, "%5d  %-10s  %12s  %12s  %12s  %6lld\n", s.field,
                  table.fields[s.field - 1].name.data(), any ? value_text(s.min).c_str() : none.c_str(),
                  any ? value_text(s.max).c_str() : none.c_str(),
                  any ? mean_text(s.sum / static_cast<double>(s.values)).c_str() : none.c_str(), s.blanks);
    out += line;
  }
  dbf_close(table);
  return true;
}
