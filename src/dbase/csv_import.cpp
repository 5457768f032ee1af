#include "dbase/csv_import.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "core/regular_file.h"
#include "core/replace_file.h"
#include "dbase/csv_cells.h"

namespace {

constexpr int kScaleDecimals = 8;  // a float's precision and a little more
// The distinct values of a one-hot column counted, so that a refusal can
// say how many fields the table would have; beyond this only "more than".
constexpr size_t kCountedValues = 1 << 16;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

enum class Kind { None, Number, Logical, Text };

// What one pass down a column finds.
struct ColumnStats {
  Kind kind = Kind::None;
  int text_line = 0;  // the first line whose cell made it text
  std::string text_cell;
  int int_len = 1;  // room for a leading digit even when ".5" is the widest
  int decimals = 0;
  int num_width = 1;
  int num_blame = 0;  // first line whose number makes the field too wide
  int text_width = 1;
  int text_blame = 0;  // first line whose text is too wide
  long double min = 0, max = 0;
  std::string min_text, max_text;
  int64_t blanks = 0;
  bool collect_values = false;
  std::vector<std::string> values;  // distinct values in order, for one-hot
  std::set<std::string> seen;
};

enum class Role { Plain, Scaled, OneHot };

struct OutField {
  size_t column;
  Role role;
  std::string value;  // the value a one-hot field marks
};

struct ImportPlan {
  CsvImportOptions options;
  std::vector<std::string> header;
  std::vector<ColumnStats> columns;
  std::vector<OutField> out;
  std::vector<DbfFieldDef> fields;
  int64_t records = 0;
};

bool is_na(const ImportPlan& plan, std::string_view cell) {
  const std::string_view v = csv_trim(cell);
  if (v.empty()) return true;
  for (const std::string& na : plan.options.na)
    if (v == na) return true;
  return false;
}

std::string column_label(const ImportPlan& plan, size_t c) {
  return "column " + std::to_string(c + 1) + " (" + std::string(csv_trim(plan.header[c])) + ")";
}

void make_text(ColumnStats& col, const CsvRow& row, const std::string& cell) {
  col.kind = Kind::Text;
  col.text_line = row.line;
  col.text_cell = cell;
}

void observe_number(ColumnStats& col, const std::string& plain, const NumberShape& shape, int line) {
  col.int_len = std::max(col.int_len, shape.int_len);
  col.decimals = std::max(col.decimals, shape.decimals);
  // "5." has its point but no decimals; the written length keeps room for it.
  const int width = std::max(col.int_len + (col.decimals > 0 ? col.decimals + 1 : 0),
                             static_cast<int>(plain.size()));
  col.num_width = std::max(col.num_width, width);
  if ((col.num_width > kDbfMaxNumWidth || col.decimals > kDbfMaxDecimals) && col.num_blame == 0)
    col.num_blame = line;
  const long double v = std::strtold(plain.c_str(), nullptr);
  if (col.min_text.empty() || v < col.min) col.min = v, col.min_text = plain;
  if (col.max_text.empty() || v > col.max) col.max = v, col.max_text = plain;
}

void observe_cell(const ImportPlan& plan, ColumnStats& col, const CsvRow& row, const std::string& cell) {
  if (cell.size() > static_cast<size_t>(kDbfMaxCharWidth)) {
    if (col.text_blame == 0) col.text_blame = row.line;
  } else {
    col.text_width = std::max(col.text_width, static_cast<int>(cell.size()));
  }
  if (is_na(plan, cell)) {
    ++col.blanks;
    return;
  }
  if (col.collect_values && col.values.size() < kCountedValues) {
    std::string v(csv_trim(cell));
    if (col.seen.insert(v).second) col.values.push_back(v);
  }
  if (col.kind == Kind::Text) return;
  NumberShape shape;
  std::string plain;
  bool flag;
  const Kind kind = csv_number(cell, shape, &plain, plan.options.decimal_comma) ? Kind::Number
                    : csv_boolean(cell, flag)                                   ? Kind::Logical
                                                                                : Kind::Text;
  if (kind == Kind::Text || (col.kind != Kind::None && col.kind != kind)) return make_text(col, row, cell);
  col.kind = kind;
  if (kind == Kind::Number) observe_number(col, plain, shape, row.line);
}

bool check_cell_count(const ImportPlan& plan, const CsvRow& row, CsvError& error) {
  const size_t n = row.cells.size(), ncols = plan.header.size();
  if (n == ncols) return true;
  error = {row.line, std::string(n > ncols ? "too many" : "too few") + " cells: " + std::to_string(n) +
                         " where the header has " + std::to_string(ncols)};
  return false;
}

bool start_plan(ImportPlan& plan, const CsvRow& header, const CsvImportOptions& options, CsvError& error) {
  plan.options = options;
  plan.header = header.cells;
  const size_t ncols = header.cells.size();
  if (ncols > static_cast<size_t>(kDbfMaxFields)) {
    error = {header.line, "the header has " + std::to_string(ncols) + " columns; a table holds at most " +
                              std::to_string(kDbfMaxFields)};
    return false;
  }
  plan.columns.assign(ncols, ColumnStats{});
  return true;
}

// A column named on the command line: its 1-based number, its header text in
// any case, or the field name it gets.
bool find_column(const ImportPlan& plan, const std::string& name, const char* option, size_t& column,
                 CsvError& error) {
  const std::vector<std::string> names = dbf_field_names(plan.header);
  const bool number = !name.empty() && std::all_of(name.begin(), name.end(), is_digit);
  for (size_t c = 0; c < plan.header.size(); ++c) {
    if ((number && std::to_string(c + 1) == name) || csv_same_letters(csv_trim(plan.header[c]), name) ||
        csv_same_letters(names[c], name)) {
      column = c;
      return true;
    }
  }
  error = {0, std::string(option) + ": the header has no column \"" + name + "\""};
  return false;
}

bool mark_one_hot_columns(ImportPlan& plan, CsvError& error) {
  for (const std::string& name : plan.options.one_hot) {
    size_t c;
    if (!find_column(plan, name, "--one-hot", c, error)) return false;
    plan.columns[c].collect_values = true;
  }
  return true;
}

std::string scaled_text(long double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*Lf", kScaleDecimals, v + 0.0L);
  return buf;
}
}  // namespace

bool csv_scale_bound_fits(double v) {
  return std::isfinite(v) && scaled_text(v).size() <= static_cast<size_t>(kDbfMaxNumWidth);
}

namespace {

// The fields in order: each column's own, then the one-hot fields of its values.
bool plan_fields(ImportPlan& plan, CsvError& error, CsvImportReport* report) {
  const size_t ncols = plan.header.size();
  std::vector<bool> scaled(ncols, false), one_hot(ncols, false);
  for (const std::string& name : plan.options.scale) {
    size_t c;
    if (!find_column(plan, name, "--scale", c, error)) return false;
    if (plan.columns[c].kind != Kind::Number) {
      error = {0, "--scale: " + column_label(plan, c) + " is not a column of numbers"};
      return false;
    }
    scaled[c] = true;
  }
  for (const std::string& name : plan.options.one_hot) {
    size_t c;
    if (!find_column(plan, name, "--one-hot", c, error)) return false;
    one_hot[c] = true;
  }
  std::vector<std::string> raw_names;
  for (size_t c = 0; c < ncols; ++c) {
    plan.out.push_back({c, scaled[c] ? Role::Scaled : Role::Plain, ""});
    raw_names.push_back(plan.header[c]);
    if (!one_hot[c]) continue;
    for (const std::string& v : plan.columns[c].values) {
      plan.out.push_back({c, Role::OneHot, v});
      // A value that cannot start a name goes after the column's own.
      const bool letter_first = !v.empty() && upper(v[0]) >= 'A' && upper(v[0]) <= 'Z';
      raw_names.push_back(letter_first ? v : std::string(csv_trim(plan.header[c])) + "_" + v);
    }
  }
  if (plan.out.size() > static_cast<size_t>(kDbfMaxFields)) {
    // The column with the most values is the one to name.
    size_t most = 0;
    for (size_t c = 0; c < ncols; ++c)
      if (one_hot[c] && (!one_hot[most] || plan.columns[c].values.size() > plan.columns[most].values.size()))
        most = c;
    const bool counted = std::all_of(plan.columns.begin(), plan.columns.end(), [](const ColumnStats& col) {
      return col.values.size() < kCountedValues;
    });
    const std::string more = counted ? "" : "more than ";
    error = {0, "--one-hot: " + column_label(plan, most) + " has " + more +
                    std::to_string(plan.columns[most].values.size()) + " values, so the table would have " +
                    more + std::to_string(plan.out.size()) + " fields where a table holds at most " +
                    std::to_string(kDbfMaxFields) + "; one-hot suits a column of a few values"};
    return false;
  }
  const std::vector<std::string> names = dbf_field_names(raw_names);
  for (size_t i = 0; i < plan.out.size(); ++i) {
    const OutField& o = plan.out[i];
    const ColumnStats& col = plan.columns[o.column];
    DbfFieldDef f;
    f.name = names[i];
    if (o.role == Role::OneHot) {
      f = {names[i], 'N', 1, 0};
    } else if (o.role == Role::Scaled) {
      const int width = static_cast<int>(
          std::max(scaled_text(plan.options.scale_lo).size(), scaled_text(plan.options.scale_hi).size()));
      f = {names[i], 'N', width, kScaleDecimals};
    } else if (col.kind == Kind::Number) {
      if (col.num_blame != 0) {
        error = {col.num_blame, "value in column " + std::to_string(o.column + 1) + " (" + f.name +
                                    ") is too wide: a number field holds at most " +
                                    std::to_string(kDbfMaxNumWidth) + " characters and " +
                                    std::to_string(kDbfMaxDecimals) + " decimals"};
        return false;
      }
      f = {names[i], 'N', col.num_width, col.decimals};
    } else if (col.kind == Kind::Logical && plan.options.logical_as_number) {
      f = {names[i], 'N', 1, 0};
    } else if (col.kind == Kind::Logical) {
      f = {names[i], 'L', 1, 0};
    } else {
      if (col.text_blame != 0) {
        error = {col.text_blame, "value in column " + std::to_string(o.column + 1) + " (" + f.name +
                                     ") is too wide: a text field holds at most " +
                                     std::to_string(kDbfMaxCharWidth) + " characters"};
        return false;
      }
      f = {names[i], 'C', col.text_width, 0};
    }
    plan.fields.push_back(f);
  }
  if (report == nullptr) return true;
  report->records = plan.records;
  report->blank_cells = 0;
  for (size_t c = 0; c < ncols; ++c) {
    const ColumnStats& col = plan.columns[c];
    report->blank_cells += col.blanks;
    const std::string label = column_label(plan, c);
    if (col.kind == Kind::Text)
      report->notes.push_back(label + " is text from line " + std::to_string(col.text_line) + ": \"" +
                              col.text_cell + "\"");
    else if (col.kind == Kind::None)
      report->notes.push_back(label + " has no values; it is written as text");
    else if (col.kind == Kind::Logical && !plan.options.logical_as_number)
      report->notes.push_back(label +
                              " is logical (T/F): the nets read a logical field as 0; "
                              "--logical-as-number writes it as 1 and 0");
    if (scaled[c]) {
      char range[96];
      std::snprintf(range, sizeof range, "%g to %g", plan.options.scale_lo, plan.options.scale_hi);
      report->ranges.push_back("scaled " + label + ": minimum " + col.min_text + ", maximum " + col.max_text +
                               " -> " + range);
      if (col.min == col.max)
        report->notes.push_back(label + " has the one value " + col.min_text +
                                "; scaled, every record holds " + scaled_text(plan.options.scale_lo));
    }
  }
  for (const DbfFieldDef& f : plan.fields) {
    if (f.type == 'N') ++report->numeric;
    if (f.type == 'L') ++report->logical;
    if (f.type == 'C') ++report->text;
  }
  return true;
}

// The texts of one record, one per field of the plan.
void record_values(const ImportPlan& plan, const CsvRow& row, std::vector<std::string>& rec) {
  rec.clear();
  for (const OutField& o : plan.out) {
    const std::string& cell = row.cells[o.column];
    const ColumnStats& col = plan.columns[o.column];
    const bool blank = is_na(plan, cell);
    if (o.role == Role::OneHot) {
      rec.push_back(!blank && csv_trim(cell) == o.value ? "1" : "0");
      continue;
    }
    // A missing value is blank in a text field too, as the summary counts it.
    if ((col.kind == Kind::Text || col.kind == Kind::None) && !blank) {
      rec.push_back(cell);
      continue;
    }
    if (blank) {
      rec.emplace_back();
      continue;
    }
    if (col.kind == Kind::Logical) {
      bool v = false;
      csv_boolean(cell, v);
      rec.push_back(plan.options.logical_as_number ? (v ? "1" : "0") : (v ? "T" : "F"));
      continue;
    }
    NumberShape shape;
    std::string plain;
    csv_number(cell, shape, &plain, plan.options.decimal_comma);
    if (o.role == Role::Plain) {
      rec.push_back(plain);
      continue;
    }
    const long double v = std::strtold(plain.c_str(), nullptr);
    const long double lo = plan.options.scale_lo, hi = plan.options.scale_hi;
    long double s = col.max > col.min ? lo + (v - col.min) / (col.max - col.min) * (hi - lo) : lo;
    s = std::clamp(s, std::min(lo, hi), std::max(lo, hi));
    rec.push_back(scaled_text(s));
  }
}

bool observe_row(ImportPlan& plan, const CsvRow& row, CsvError& error) {
  if (!check_cell_count(plan, row, error)) return false;
  for (size_t c = 0; c < row.cells.size(); ++c) observe_cell(plan, plan.columns[c], row, row.cells[c]);
  ++plan.records;
  return true;
}

}  // namespace

bool csv_to_table(const std::vector<CsvRow>& rows, std::vector<DbfFieldDef>& fields,
                  std::vector<std::vector<std::string>>& records, CsvError& error,
                  const CsvImportOptions& options, CsvImportReport* report) {
  fields.clear();
  records.clear();
  if (rows.empty()) {
    error = {0, "no header row: the file is empty"};
    return false;
  }
  ImportPlan plan;
  if (!start_plan(plan, rows[0], options, error) || !mark_one_hot_columns(plan, error)) return false;
  for (size_t r = 1; r < rows.size(); ++r)
    if (!observe_row(plan, rows[r], error)) return false;
  if (!plan_fields(plan, error, report)) return false;
  fields = plan.fields;
  for (size_t r = 1; r < rows.size(); ++r) {
    records.emplace_back();
    record_values(plan, rows[r], records.back());
  }
  return true;
}

char csv_guess_delimiter(std::string_view first_line) {
  bool quoted = false;
  int commas = 0, semicolons = 0;
  for (char c : first_line) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    commas += c == ',';
    semicolons += c == ';';
  }
  return semicolons > 0 && commas == 0 ? ';' : ',';
}

namespace {
// Where the CSV comes from, opened afresh for each pass: a file by its path,
// or a descriptor read again from its start.
struct CsvSource {
  std::string path;
  int fd = -1;

  std::FILE* open(std::string& why) const {
    if (fd < 0) {
      std::FILE* f = fopen_regular(path.c_str(), &why);
      if (f == nullptr) why = "cannot open: " + why;
      return f;
    }
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    std::FILE* f = copy >= 0 && lseek(copy, 0, SEEK_SET) == 0 ? fdopen(copy, "rb") : nullptr;
    if (f == nullptr) {
      why = std::string("cannot read: ") + file_error_text(errno);
      if (copy >= 0) close(copy);
    }
    return f;
  }
};

// The first line of the CSV, as far as 64 KiB go.
std::string first_line_of(const CsvSource& source) {
  std::string line, why;
  if (std::FILE* in = source.open(why)) {
    int c;
    while (line.size() < 65536 && (c = std::fgetc(in)) != EOF && c != '\n') line += static_cast<char>(c);
    std::fclose(in);
  }
  return line;
}

// One pass over the CSV's rows; row_fn returns false to stop with an error.
template <typename RowFn>
bool each_row(const CsvSource& source, char delimiter, CsvError& error, RowFn row_fn) {
  CsvReader reader;
  std::string why;
  std::FILE* file = source.open(why);
  if (file == nullptr) {
    error = {0, why};
    return false;
  }
  csv_open_stream(reader, file, delimiter);
  CsvRow row;
  int got;
  bool ok = true;
  while (ok && (got = csv_next_row(reader, row, error)) == 1) ok = row_fn(row);
  csv_close(reader);
  return ok && got == 0;
}

bool import_from(const CsvSource& source, const std::string& csv_name, const std::string& table_path,
                 const CsvImportOptions& given, DbfDate date, CsvError& error, CsvImportReport* report) {
  CsvImportOptions options = given;
  std::string why;
  // A table that could not be written is refused before the CSV is read.
  if (!check_replaceable(table_path, &why)) {
    error = {0, why};
    return false;
  }
  if (options.delimiter == '\0') options.delimiter = csv_guess_delimiter(first_line_of(source));
  if (options.delimiter == ';' && !options.decimal_comma) {
    options.decimal_comma = true;
    if (report != nullptr)
      report->notes.push_back("semicolons delimit the cells: commas in numbers are read as decimal points");
  }
  ImportPlan plan;
  bool have_header = false;
  const bool read = each_row(source, options.delimiter, error, [&](const CsvRow& row) {
    if (have_header) return observe_row(plan, row, error);
    have_header = true;
    return start_plan(plan, row, options, error) && mark_one_hot_columns(plan, error);
  });
  if (read && !have_header) error = {0, "no header row: the file is empty"};
  if (!read || !have_header || !plan_fields(plan, error, report)) {
    if (error.line == 0) error.message = csv_name + ": " + error.message;
    return false;
  }
  if (plan.records > 0xFFFFFFFFll) {
    error = {0, csv_name + ": too many records for one table"};
    return false;
  }
  DbfStreamWriter writer;
  if (!dbf_stream_begin(writer, table_path, plan.fields, static_cast<uint32_t>(plan.records), date, why)) {
    error = {0, why, true};
    return false;
  }
  bool header_seen = false;
  bool writer_failed = false;
  std::vector<std::string> rec;
  const bool wrote = each_row(source, options.delimiter, error, [&](const CsvRow& row) {
    if (!header_seen) return header_seen = true;
    // The file changed between the passes when a row no longer fits.
    if (!check_cell_count(plan, row, error)) return false;
    record_values(plan, row, rec);
    if (dbf_stream_record(writer, rec, why)) return true;
    error = {0, why, true};
    writer_failed = true;
    return false;
  });
  if (!wrote) {
    dbf_stream_abort(writer);
    if (error.line == 0 && !writer_failed) error.message = csv_name + ": " + error.message;
    return false;
  }
  if (!dbf_stream_finish(writer, why)) {
    error = {0, why, true};
    return false;
  }
  return true;
}
}  // namespace

bool import_csv(const std::string& csv_path, const std::string& table_path, const CsvImportOptions& options,
                DbfDate date, CsvError& error, CsvImportReport* report) {
  return import_from(CsvSource{csv_path, -1}, csv_path, table_path, options, date, error, report);
}

bool import_csv_fd(int fd, const std::string& csv_name, const std::string& table_path,
                   const CsvImportOptions& options, DbfDate date, CsvError& error, CsvImportReport* report) {
  return import_from(CsvSource{"", fd}, csv_name, table_path, options, date, error, report);
}
