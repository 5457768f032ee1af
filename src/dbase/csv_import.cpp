#include "dbase/csv_import.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <set>

#include "core/regular_file.h"
#include "core/replace_file.h"

namespace {

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool is_blank(std::string_view s) { return trim_blanks(s).empty(); }

std::string clean_name(const std::string& cell, size_t column) {
  std::string name;
  for (char c : trim_blanks(cell)) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    name += keep ? c : '_';
  }
  if (name.empty()) name = "FIELD" + std::to_string(column + 1);
  if (name.size() > kDbfNameLen) name.resize(kDbfNameLen);
  return name;
}

struct ColumnShape {
  bool numeric = true;  // while no value is other than a number
  bool any_value = false;
  int num_width = 1;
  int decimals = 0;
  int text_width = 1;
  int num_blame = 0;   // first line whose number makes the field too wide
  int text_blame = 0;  // first line whose text is too wide
};

// One pass down a column: whether every value is a number, the width and
// decimal count that hold every number as written, the widest text.
ColumnShape column_shape(const std::vector<CsvRow>& rows, size_t c) {
  ColumnShape col;
  int int_len = 1;  // room for a leading digit even when ".5" is the widest
  for (size_t r = 1; r < rows.size(); ++r) {
    const std::string& v = rows[r].cells[c];
    if (v.size() > static_cast<size_t>(kDbfMaxCharWidth)) {
      if (col.text_blame == 0) col.text_blame = rows[r].line;
    } else {
      col.text_width = std::max(col.text_width, static_cast<int>(v.size()));
    }
    if (is_blank(v) || !col.numeric) continue;
    col.any_value = true;
    NumberShape shape;
    if (!csv_number(v, shape)) {
      col.numeric = false;
      continue;
    }
    int_len = std::max(int_len, shape.int_len);
    col.decimals = std::max(col.decimals, shape.decimals);
    // "5." has its point but no decimals; the written length keeps room for it.
    const int width = std::max(int_len + (col.decimals > 0 ? col.decimals + 1 : 0),
                               static_cast<int>(trim_blanks(v).size()));
    col.num_width = std::max(col.num_width, width);
    if ((col.num_width > kDbfMaxNumWidth || col.decimals > kDbfMaxDecimals) && col.num_blame == 0)
      col.num_blame = rows[r].line;
  }
  // A column without a single value gives no reason to call it numeric.
  if (!col.any_value) col.numeric = false;
  return col;
}

bool read_whole_file(const std::string& path, std::string& text, std::string& error) {
  std::string why;
  std::FILE* in = fopen_regular(path.c_str(), &why);
  if (!in) {
    error = "cannot open: " + why;
    return false;
  }
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, n);
  const bool failed = std::ferror(in);
  const int err = errno;
  std::fclose(in);
  if (failed) {
    error = std::string("cannot read: ") + std::strerror(err);
    return false;
  }
  return true;
}

}  // namespace

bool csv_number(std::string_view text, NumberShape& shape) {
  const std::string_view s = trim_blanks(text);
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  const size_t int_len = i;
  size_t decimals = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++decimals;
  }
  if (i != s.size() || digits + decimals == 0) return false;
  shape.int_len = static_cast<int>(int_len);
  shape.decimals = static_cast<int>(decimals);
  return true;
}

std::vector<std::string> dbf_field_names(const std::vector<std::string>& header) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (size_t c = 0; c < header.size(); ++c) {
    std::string name = clean_name(header[c], c);
    for (int k = 2; taken.count(name); ++k) {
      const std::string suffix = "_" + std::to_string(k);
      std::string base = clean_name(header[c], c);
      base.resize(std::min(base.size(), kDbfNameLen - suffix.size()));
      name = base + suffix;
    }
    taken.insert(name);
    names.push_back(name);
  }
  return names;
}

bool csv_to_table(const std::vector<CsvRow>& rows, std::vector<DbfFieldDef>& fields,
                  std::vector<std::vector<std::string>>& records, CsvError& error) {
  fields.clear();
  records.clear();
  if (rows.empty()) {
    error = {0, "no header row: the file is empty"};
    return false;
  }
  const CsvRow& header = rows[0];
  const size_t ncols = header.cells.size();
  if (ncols > static_cast<size_t>(kDbfMaxFields)) {
    error = {header.line, "the header has " + std::to_string(ncols) + " columns; a table holds at most " +
                              std::to_string(kDbfMaxFields)};
    return false;
  }
  for (size_t r = 1; r < rows.size(); ++r) {
    const size_t n = rows[r].cells.size();
    if (n != ncols) {
      error = {rows[r].line, std::string(n > ncols ? "too many" : "too few") + " cells: " +
                                 std::to_string(n) + " where the header has " +
                                 std::to_string(ncols)};
      return false;
    }
  }

  const std::vector<std::string> names = dbf_field_names(header.cells);
  for (size_t c = 0; c < ncols; ++c) {
    ColumnShape shape = column_shape(rows, c);
    DbfFieldDef f;
    f.name = names[c];
    f.type = shape.numeric ? 'N' : 'C';
    f.length = shape.numeric ? shape.num_width : shape.text_width;
    f.decimals = shape.numeric ? shape.decimals : 0;
    const int blame = shape.numeric ? shape.num_blame : shape.text_blame;
    if (blame != 0) {
      error = {blame, "value in column " + std::to_string(c + 1) + " (" + f.name +
                          ") is too wide: " +
                          (shape.numeric ? "a number field holds at most " +
                                               std::to_string(kDbfMaxNumWidth) + " characters and " +
                                               std::to_string(kDbfMaxDecimals) + " decimals"
                                         : "a text field holds at most " +
                                               std::to_string(kDbfMaxCharWidth) + " characters")};
      return false;
    }
    fields.push_back(f);
  }

  for (size_t r = 1; r < rows.size(); ++r) {
    std::vector<std::string> rec;
    for (size_t c = 0; c < ncols; ++c) {
      const std::string& v = rows[r].cells[c];
      if (fields[c].type == 'N')
        rec.emplace_back(trim_blanks(v));
      else
        rec.push_back(v);
    }
    records.push_back(std::move(rec));
  }
  return true;
}

bool import_csv(const std::string& csv_path, const std::string& table_path, char delimiter,
                DbfDate date, CsvError& error) {
  std::string text;
  std::string why;
  // A table that could not be written is refused before the CSV is read.
  if (!check_replaceable(table_path, &why)) {
    error = {0, why};
    return false;
  }
  if (!read_whole_file(csv_path, text, why)) {
    error = {0, csv_path + ": " + why};
    return false;
  }
  std::vector<CsvRow> rows;
  std::vector<DbfFieldDef> fields;
  std::vector<std::vector<std::string>> records;
  if (!csv_parse(text, delimiter, rows, error) || !csv_to_table(rows, fields, records, error)) {
    if (error.line == 0) error.message = csv_path + ": " + error.message;
    return false;
  }
  if (!dbf_write(table_path, fields, records, date, why)) {
    error = {0, why};
    return false;
  }
  return true;
}
