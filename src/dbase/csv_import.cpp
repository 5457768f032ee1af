#include "dbase/csv_import.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "core/regular_file.h"
#include "core/replace_file.h"
#include "dbase/csv_cells.h"
#include "dbase/dbf_rows.h"
#include "dbase/decimal_fit.h"
#include "dbase/table_shuffle.h"

namespace {

constexpr int kScaleDecimals = 8;  // a float's precision and a little more
// The distinct values of a one-hot column counted, so that a refusal can
// say how many fields the table would have; beyond this only "more than".
constexpr size_t kCountedValues = 1 << 16;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A column starts at None and takes the kind of its first cell that is not missing. A cell of
// another kind turns it into Text, and it never leaves Text again.
enum class Kind { None, Number, Logical, Text };

// What one pass down a column finds.
struct ColumnStats {
  Kind kind = Kind::None;
  int text_line = 0;  // the first line whose cell made it text
  std::string text_cell;
  int int_len = 1;  // room for a leading digit even when ".5" is the widest
  int decimals = 0;
  int num_width = 1;
  int num_blame = 0;  // first line whose integer part is too wide for any field
  int num_blame_len = 0;
  int text_width = 1;
  int text_blame = 0;  // first line whose text is too wide
  long double min = 0, max = 0;
  std::string min_text, max_text;
  int64_t blanks = 0;
  bool collect_values = false;
  std::vector<std::string> values;                   // the one-hot levels, in the order of their fields
  std::set<std::string> seen;                        // distinct values, for one-hot
  const std::vector<std::string>* levels = nullptr;  // levels given: any other value is refused
  // Scaling: the range the values are scaled from, and for a range taken
  // from another table the values beyond it.
  bool scale_given = false;
  long double scale_min = 0, scale_max = 0;
  int64_t beyond = 0;
  int64_t rounded = 0;  // numbers rounded to the field's decimals
};

enum class Role { Plain, Scaled, OneHot };

constexpr size_t kNoColumn = static_cast<size_t>(-1);  // a column --like wants and the CSV lacks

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
  int64_t dropped = 0;
  // --drop-blank: the columns whose blank cells leave their row out.
  std::vector<bool> drop_if_blank;
  // --like: the CSV column of each column of the other table's description.
  std::vector<size_t> like_columns;
  std::vector<std::vector<std::string>> given_levels;  // per column, --levels
};

// The trimmed cell is compared with each marker exactly, case included. An empty cell is missing
// even when no marker is given.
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

// Runs at most once per column, since observe_cell skips this step for a text column; the line and
// cell kept are therefore the first that forced text, which the report quotes.
void make_text(ColumnStats& col, const CsvRow& row, const std::string& cell) {
  col.kind = Kind::Text;
  col.text_line = row.line;
  col.text_cell = cell;
}

long double observe_number(ColumnStats& col, const std::string& plain, const NumberShape& shape, int line) {
  col.int_len = std::max(col.int_len, shape.int_len);
  col.decimals = std::max(col.decimals, shape.decimals);
  // "5." has its point but no decimals; the written length keeps room for it.
  const int width = std::max(col.int_len + (col.decimals > 0 ? col.decimals + 1 : 0),
                             static_cast<int>(plain.size()));
  col.num_width = std::max(col.num_width, width);
  // Decimals past a field's room are rounded; an integer part is never cut.
  if (shape.int_len > kDbfMaxNumWidth && col.num_blame == 0)
    col.num_blame = line, col.num_blame_len = shape.int_len;
  const long double v = std::strtold(plain.c_str(), nullptr);
  if (col.min_text.empty() || v < col.min) col.min = v, col.min_text = plain;
  if (col.max_text.empty() || v > col.max) col.max = v, col.max_text = plain;
  return v;
}

std::string scaled_text(long double v);

// The range is kept as doubles (as the description holds it), and so is
// the value, so that a value at an end of the range scales to it exactly.
long double scale_value(const ImportPlan& plan, const ColumnStats& col, long double given) {
  const long double lo = plan.options.scale_lo, hi = plan.options.scale_hi;
  const long double v = static_cast<double>(given);
  return col.scale_max > col.scale_min
             ? lo + (v - col.scale_min) / (col.scale_max - col.scale_min) * (hi - lo)
             : lo;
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
  // Up to the count a message can name exactly; beyond it no table fits.
  if (col.collect_values && col.seen.size() < kCountedValues) col.seen.insert(std::string(csv_trim(cell)));
  if (col.kind == Kind::Text) return;
  NumberShape shape;
  std::string plain;
  bool flag;
  const Kind kind = csv_number(cell, shape, &plain, plan.options.decimal_comma) ? Kind::Number
                    : csv_boolean(cell, flag)                                   ? Kind::Logical
                                                                                : Kind::Text;
  if (kind == Kind::Text || (col.kind != Kind::None && col.kind != kind)) return make_text(col, row, cell);
  col.kind = kind;
  if (kind != Kind::Number) return;
  const long double v = observe_number(col, plain, shape, row.line);
  // A range from another table: values beyond it scale beyond LO..HI.
  if (col.scale_given && (v < col.scale_min || v > col.scale_max)) ++col.beyond;
}

// A value of a column whose levels are given must be one of them.
bool check_level(const ImportPlan& plan, const ColumnStats& col, size_t c, const CsvRow& row,
                 CsvError& error) {
  if (col.levels == nullptr || is_na(plan, row.cells[c])) return true;
  const std::string v(csv_trim(row.cells[c]));
  if (std::find(col.levels->begin(), col.levels->end(), v) != col.levels->end()) return true;
  std::string list;
  for (const std::string& l : *col.levels) list += (list.empty() ? "" : ",") + l;
  const std::string from = plan.options.like != nullptr ? "the levels of " + plan.options.like_name
                                                        : "--levels";
  error = {row.line,
           column_label(plan, c) + " holds \"" + v + "\", which is not one of " + from + " (" + list + ")"};
  return false;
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
  // One fresh entry per header cell; the cell count check in observe_row keeps later indexing
  // within it.
  plan.columns.assign(ncols, ColumnStats{});
  return true;
}

// A column named on the command line: its 1-based number, its header text in
// any case, or the field name it gets.
bool find_column(const ImportPlan& plan, const std::string& name, const char* option, size_t& column,
                 CsvError& error) {
  // These names come from the header alone, before any one-hot fields are added, so they can
  // differ from the names in the finished table.
  const std::vector<std::string> names = dbf_field_names(plan.header);
  const bool number = !name.empty() && std::all_of(name.begin(), name.end(), is_digit);
  // The first column that matches in any of the three ways wins. If column 1 has the header "2",
  // the name "2" selects column 1, not column 2.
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

bool like_columns(ImportPlan& plan, CsvError& error);

bool mark_one_hot_columns(ImportPlan& plan, CsvError& error) {
  for (const std::string& name : plan.options.one_hot) {
    size_t c;
    if (!find_column(plan, name, "--one-hot", c, error)) return false;
    plan.columns[c].collect_values = true;
  }
  plan.given_levels.assign(plan.header.size(), {});
  for (const auto& [name, levels] : plan.options.levels) {
    size_t c;
    if (!find_column(plan, name, "--levels", c, error)) return false;
    if (levels.empty() || std::set<std::string>(levels.begin(), levels.end()).size() != levels.size()) {
      error = {0, "--levels: " + column_label(plan, c) + " takes distinct levels, separated by commas"};
      return false;
    }
    plan.given_levels[c] = levels;
    plan.columns[c].collect_values = true;
    plan.columns[c].levels = &plan.given_levels[c];
  }
  return plan.options.like == nullptr || like_columns(plan, error);
}

// --like: each column of the other table's description found in this CSV
// by its header (the n-th of a repeated header is the n-th here), with its
// levels and scaling range.
bool like_columns(ImportPlan& plan, CsvError& error) {
  const TableSidecar& like = *plan.options.like;
  std::map<std::string, int> seen;
  for (const SidecarColumn& col : like.columns) {
    int nth = seen[col.header]++;
    size_t found = kNoColumn;
    // The header as written, then in any case, then as a field name (a
    // table imported from a table has the field names as its headers).
    const std::string name = dbf_field_names({col.header})[0];
    for (int pass = 0; pass < 3 && found == kNoColumn; ++pass) {
      int k = nth;
      for (size_t c = 0; c < plan.header.size(); ++c) {
        const std::string_view h = csv_trim(plan.header[c]);
        const bool same = pass == 0   ? h == col.header
                          : pass == 1 ? csv_same_letters(h, col.header)
                                      : dbf_field_names({std::string(h)})[0] == name;
        if (same && k-- == 0) {
          found = c;
          break;
        }
      }
    }
    plan.like_columns.push_back(found);
    if (found == kNoColumn) continue;
    ColumnStats& stats = plan.columns[found];
    if (col.one_hot) {
      plan.given_levels[found] = col.levels;
      stats.collect_values = true;
      stats.levels = &plan.given_levels[found];
    }
    if (col.scaled) {
      stats.scale_given = true;
      stats.scale_min = col.min;
      stats.scale_max = col.max;
    }
  }
  (void)error;
  return true;
}

std::string scaled_text(long double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*Lf", kScaleDecimals, v + 0.0L);
  // A value a hair below zero is written as zero, not "-0.00000000".
  const std::string text = buf;
  if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-') return text.substr(1);
  return text;
}

// A column's one-hot levels: those given, else its values in sorted order
// (by value when every one is a number), so that any order of the rows
// gives the same fields.
std::vector<std::string> sorted_levels(const ImportPlan& plan, const ColumnStats& col) {
  if (col.levels != nullptr) return *col.levels;
  std::vector<std::string> values(col.seen.begin(), col.seen.end());
  NumberShape shape;
  std::string plain;
  const bool numbers = std::all_of(values.begin(), values.end(), [&](const std::string& v) {
    return csv_number(v, shape, &plain, plan.options.decimal_comma);
  });
  if (numbers)
    std::stable_sort(values.begin(), values.end(), [&](const std::string& a, const std::string& b) {
      csv_number(a, shape, &plain, plan.options.decimal_comma);
      const long double x = std::strtold(plain.c_str(), nullptr);
      csv_number(b, shape, &plain, plan.options.decimal_comma);
      return x < std::strtold(plain.c_str(), nullptr);
    });
  return values;
}

std::string integer_too_wide(const ImportPlan& plan, size_t c, const std::string& name) {
  const ColumnStats& col = plan.columns[c];
  return "value in column " + std::to_string(c + 1) + " (" + name + ") has " +
         std::to_string(col.num_blame_len) + " characters before its point: a number field holds at most " +
         std::to_string(kDbfMaxNumWidth) + " (--scale writes the column scaled to 0..1)";
}

// The field of a column that is neither scaled nor one-hot.
bool plain_field(const ImportPlan& plan, size_t c, const std::string& name, DbfFieldDef& f, CsvError& error) {
  const ColumnStats& col = plan.columns[c];
  if (col.kind == Kind::Number) {
    if (col.num_blame != 0) {
      error = {col.num_blame, integer_too_wide(plan, c, name)};
      return false;
    }
    const DecimalFit fit = decimal_fit(col.int_len, col.decimals, col.num_width);
    f = {name, 'N', fit.width, fit.decimals};
  } else if (col.kind == Kind::Logical) {
    f = {name, plan.options.logical_as_number ? 'N' : 'L', 1, 0};
  } else {
    if (col.text_blame != 0) {
      error = {col.text_blame, "value in column " + std::to_string(c + 1) + " (" + name +
                                   ") is too wide: a text field holds at most " +
                                   std::to_string(kDbfMaxCharWidth) + " characters"};
      return false;
    }
    f = {name, 'C', col.text_width, 0};
  }
  return true;
}
}  // namespace

bool csv_scale_bound_fits(double v) {
  return std::isfinite(v) && scaled_text(v).size() <= static_cast<size_t>(kDbfMaxNumWidth);
}

namespace {

// The fields in order: each column's own, then the one-hot fields of its values.
bool own_fields(ImportPlan& plan, CsvError& error) {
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
    // The range as its description keeps it, so that data imported like
    // this table scales the same.
    ColumnStats& col = plan.columns[c];
    col.scale_min = static_cast<double>(col.min);
    col.scale_max = static_cast<double>(col.max);
  }
  for (size_t c = 0; c < ncols; ++c) one_hot[c] = plan.columns[c].collect_values;
  std::vector<std::string> raw_names;
  for (size_t c = 0; c < ncols; ++c) {
    plan.out.push_back({c, scaled[c] ? Role::Scaled : Role::Plain, ""});
    raw_names.push_back(plan.header[c]);
    if (!one_hot[c]) continue;
    plan.columns[c].values = sorted_levels(plan, plan.columns[c]);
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
    DbfFieldDef f;
    if (o.role == Role::OneHot) {
      f = {names[i], 'N', 1, 0};
    } else if (o.role == Role::Scaled) {
      const int width = static_cast<int>(
          std::max(scaled_text(plan.options.scale_lo).size(), scaled_text(plan.options.scale_hi).size()));
      f = {names[i], 'N', width, kScaleDecimals};
    } else if (!plain_field(plan, o.column, names[i], f, error)) {
      return false;
    }
    plan.fields.push_back(f);
  }
  return true;
}

const char* kind_word(Kind k) {
  switch (k) {
    case Kind::Number: return "number";
    case Kind::Logical: return "logical";
    case Kind::Text: return "text";
    case Kind::None: break;
  }
  return "empty";
}

// --like: the other table's fields in its order, each from the column of
// the same header here; a field keeps its name, type and decimals, and
// grows only where a value here needs more room.
bool like_fields(ImportPlan& plan, CsvError& error, CsvImportReport* report) {
  const TableSidecar& like = *plan.options.like;
  const std::string& other = plan.options.like_name;
  auto note = [&](const std::string& text) {
    if (report != nullptr) report->notes.push_back(text);
  };
  for (size_t k = 0; k < like.columns.size(); ++k) {
    const SidecarColumn& want = like.columns[k];
    const size_t c = plan.like_columns[k];
    if (c == kNoColumn) continue;
    const ColumnStats& col = plan.columns[c];
    const bool fits = col.kind == Kind::None || want.kind == "text" || want.kind == "empty" ||
                      kind_word(col.kind) == want.kind;
    if (!fits) {
      const int line = col.kind == Kind::Text ? col.text_line : 0;
      error = {line, column_label(plan, c) +
                         (col.kind == Kind::Text ? " holds \"" + col.text_cell + "\""
                                                 : " is " + std::string(kind_word(col.kind))) +
                         ", but in " + other + " it is a column of " +
                         (want.kind == "logical" ? "logical values" : "numbers")};
      return false;
    }
  }
  for (size_t c = 0; c < plan.header.size(); ++c)
    if (std::find(plan.like_columns.begin(), plan.like_columns.end(), c) == plan.like_columns.end())
      note(column_label(plan, c) + " is not a column of " + other + "; it is left out");
  for (const SidecarField& want : like.fields) {
    const size_t k = static_cast<size_t>(want.source - 1);
    const size_t c = plan.like_columns[k];
    const Role role = want.role == "scaled"    ? Role::Scaled
                      : want.role == "one-hot" ? Role::OneHot
                                               : Role::Plain;
    plan.out.push_back({c, role, want.level});
    DbfFieldDef f{want.name, want.type, want.width, want.decimals};
    if (c != kNoColumn && role != Role::OneHot) {
      const ColumnStats& col = plan.columns[c];
      int needed = 0;
      if (want.type == 'C') {
        if (col.text_blame != 0) {
          error = {col.text_blame, "value in " + column_label(plan, c) +
                                       " is too wide: a text field holds at most " +
                                       std::to_string(kDbfMaxCharWidth) + " characters"};
          return false;
        }
        needed = col.kind == Kind::None ? 1 : col.text_width;
      } else if (role == Role::Scaled && col.kind == Kind::Number) {
        // Scaling keeps the order of the values: the widest text is that
        // of the least or the greatest.
        needed = static_cast<int>(std::max(scaled_text(scale_value(plan, col, col.min)).size(),
                                           scaled_text(scale_value(plan, col, col.max)).size()));
      } else if (col.kind == Kind::Number) {
        if (col.num_blame != 0) {
          error = {col.num_blame, integer_too_wide(plan, c, want.name)};
          return false;
        }
        // The decimals stay; rounding into them may carry one digit more.
        const bool rounds = col.decimals > want.decimals;
        needed = col.int_len + (rounds ? 1 : 0) + (want.decimals > 0 ? want.decimals + 1 : 0);
      }
      if (needed > f.length) {
        const int most = want.type == 'C' ? kDbfMaxCharWidth : kDbfMaxNumWidth;
        if (needed > most) {
          error = {0, column_label(plan, c) + " needs " + std::to_string(needed) + " characters in field " +
                          want.name + ", more than a field holds"};
          return false;
        }
        note("field " + want.name + " is " + std::to_string(needed) + " characters wide here, " +
             std::to_string(f.length) + " in " + other + ", for the widest value of " +
             column_label(plan, c));
        f.length = needed;
      }
      if (role == Role::Scaled && col.beyond > 0) {
        char range[96];
        std::snprintf(range, sizeof range, "%g to %g", plan.options.scale_lo, plan.options.scale_hi);
        note(column_label(plan, c) + ": " + std::to_string(col.beyond) + " value" +
             (col.beyond == 1 ? "" : "s") + " beyond the range of " + other + " scale" +
             (col.beyond == 1 ? "s" : "") + " beyond " + range);
      }
    }
    plan.fields.push_back(f);
  }
  for (size_t k = 0; k < like.columns.size(); ++k) {
    if (plan.like_columns[k] != kNoColumn) continue;
    std::string fields;
    for (size_t i = 0; i < like.fields.size(); ++i)
      if (static_cast<size_t>(like.fields[i].source - 1) == k)
        fields += (fields.empty() ? "" : ", ") + std::to_string(i + 1) + " " + like.fields[i].name;
    note("column \"" + like.columns[k].header + "\" of " + other + " is not in this CSV: field" +
         (fields.find(',') != std::string::npos ? "s " + fields + " are blank" : " " + fields + " is blank"));
  }
  return true;
}

bool plan_fields(ImportPlan& plan, CsvError& error, CsvImportReport* report) {
  const bool planned = plan.options.like != nullptr ? like_fields(plan, error, report)
                                                    : own_fields(plan, error);
  if (!planned) return false;
  if (report == nullptr) return true;
  const size_t ncols = plan.header.size();
  report->records = plan.records;
  report->dropped_rows = plan.dropped;
  report->blank_cells = 0;
  std::string blanks;
  for (size_t c = 0; c < ncols; ++c) {
    const ColumnStats& col = plan.columns[c];
    report->blank_cells += col.blanks;
    const std::string label = column_label(plan, c);
    if (col.blanks > 0)
      blanks += (blanks.empty() ? "" : ", ") + std::string(csv_trim(plan.header[c])) + " " +
                std::to_string(col.blanks);
    if (col.kind == Kind::Text)
      report->notes.push_back(label + " is text from line " + std::to_string(col.text_line) + ": \"" +
                              col.text_cell + "\"");
    else if (col.kind == Kind::None)
      report->notes.push_back(label + " has no values; it is written as text");
    else if (col.kind == Kind::Logical && !plan.options.logical_as_number)
      report->notes.push_back(label +
                              " is logical (T/F): the nets read a logical field as 0; "
                              "--logical-as-number writes it as 1 and 0");
    const bool scaled = std::any_of(plan.out.begin(), plan.out.end(), [&](const OutField& o) {
      return o.column == c && o.role == Role::Scaled;
    });
    if (scaled && plan.options.like == nullptr) {
      char range[96];
      std::snprintf(range, sizeof range, "%g to %g", plan.options.scale_lo, plan.options.scale_hi);
      report->ranges.push_back("scaled " + label + ": minimum " + col.min_text + ", maximum " + col.max_text +
                               " -> " + range);
      if (col.min == col.max)
        report->notes.push_back(label + " has the one value " + col.min_text +
                                "; scaled, every record holds " + scaled_text(plan.options.scale_lo));
    }
  }
  if (!blanks.empty())
    report->blanks.push_back("blank cells (read as 0 by the nets in number fields): " + blanks +
                             (plan.options.drop_blank ? "" : "; --drop-blank leaves their rows out"));
  for (const DbfFieldDef& f : plan.fields) {
    if (f.type == 'N') ++report->numeric;
    if (f.type == 'L') ++report->logical;
    if (f.type == 'C') ++report->text;
  }
  return true;
}

// The texts of one record, one per field of the plan; false when a
// rounded number no longer fits its field.
bool record_values(ImportPlan& plan, const CsvRow& row, std::vector<std::string>& rec, CsvError& error) {
  rec.clear();
  for (size_t i = 0; i < plan.out.size(); ++i) {
    const OutField& o = plan.out[i];
    // A column that the CSV lacks leaves its fields blank.
    if (o.column == kNoColumn) {
      rec.emplace_back();
      continue;
    }
    const std::string& cell = row.cells[o.column];
    ColumnStats& col = plan.columns[o.column];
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
    const DbfFieldDef& f = plan.fields[i];
    // A value the field holds exactly may still be written wider than it,
    // with leading zeros or a bare point ("0005."): it is written plainly.
    const bool rounds = shape.decimals > f.decimals;
    if (o.role == Role::Plain && f.type == 'N' && (rounds || plain.size() > static_cast<size_t>(f.length))) {
      plain = round_decimal(plain, f.decimals);
      if (rounds) ++col.rounded;
      if (plain.size() > static_cast<size_t>(f.length)) {
        error = {row.line, "value in " + column_label(plan, o.column) + " rounds to " + plain +
                               ", wider than its field's " + std::to_string(f.length) + " characters"};
        return false;
      }
    }
    if (o.role == Role::Plain) {
      rec.push_back(plain);
      continue;
    }
    long double s = scale_value(plan, col, std::strtold(plain.c_str(), nullptr));
    // Within the table's own range only rounding can step outside LO..HI.
    const long double lo = plan.options.scale_lo, hi = plan.options.scale_hi;
    if (!col.scale_given) s = std::clamp(s, std::min(lo, hi), std::max(lo, hi));
    rec.push_back(scaled_text(s));
  }
  return true;
}

bool observe_row(ImportPlan& plan, const CsvRow& row, CsvError& error) {
  if (!check_cell_count(plan, row, error)) return false;
  for (size_t c = 0; c < row.cells.size(); ++c) {
    if (!check_level(plan, plan.columns[c], c, row, error)) return false;
    observe_cell(plan, plan.columns[c], row, row.cells[c]);
  }
  ++plan.records;
  return true;
}

// --drop-blank: the columns the nets read (numbers and logical values),
// whose blank cells leave their row out, and the columns observed afresh
// over the rows kept, each keeping the type the whole file gave it.
void start_dropping(ImportPlan& plan) {
  plan.drop_if_blank.assign(plan.columns.size(), false);
  for (size_t c = 0; c < plan.columns.size(); ++c) {
    ColumnStats& col = plan.columns[c];
    plan.drop_if_blank[c] = col.kind == Kind::Number || col.kind == Kind::Logical;
    ColumnStats fresh;
    fresh.collect_values = col.collect_values;
    fresh.levels = col.levels;
    fresh.scale_given = col.scale_given;
    fresh.scale_min = col.scale_min;
    fresh.scale_max = col.scale_max;
    fresh.kind = col.kind == Kind::Text ? Kind::Text : Kind::None;
    fresh.text_line = col.text_line;
    fresh.text_cell = col.text_cell;
    col = fresh;
  }
  plan.records = 0;
  plan.dropped = 0;
}

bool kept_row(const ImportPlan& plan, const CsvRow& row) {
  if (plan.drop_if_blank.empty()) return true;
  for (size_t c = 0; c < row.cells.size() && c < plan.drop_if_blank.size(); ++c)
    if (plan.drop_if_blank[c] && is_na(plan, row.cells[c])) return false;
  return true;
}

// The second look at a row when rows are dropped.
bool observe_kept_row(ImportPlan& plan, const CsvRow& row, CsvError& error) {
  if (!check_cell_count(plan, row, error)) return false;
  if (!kept_row(plan, row)) {
    ++plan.dropped;
    return true;
  }
  return observe_row(plan, row, error);
}

// What the import did, for TABLE.dbf.json.
TableSidecar describe(const ImportPlan& plan, const std::string& source) {
  TableSidecar d;
  d.source = source;
  d.records = plan.records;
  d.dropped_rows = plan.dropped;
  d.shuffle_seed = plan.options.shuffle_seed;
  d.scale_lo = plan.options.scale_lo;
  d.scale_hi = plan.options.scale_hi;
  d.logical_as_number = plan.options.logical_as_number;
  const TableSidecar* like = plan.options.like;
  std::vector<int> index(plan.header.size(), 0);  // column -> 1-based index into d.columns
  if (like != nullptr) {
    d.like = plan.options.like_name;
    for (size_t k = 0; k < like->columns.size(); ++k) {
      SidecarColumn c = like->columns[k];
      const size_t at = plan.like_columns[k];
      c.column = at == kNoColumn ? 0 : static_cast<int>(at + 1);
      c.blanks = at == kNoColumn ? plan.records : plan.columns[at].blanks;
      c.rounded = at == kNoColumn ? 0 : plan.columns[at].rounded;
      d.columns.push_back(c);
    }
  } else {
    for (size_t c = 0; c < plan.header.size(); ++c) {
      const ColumnStats& col = plan.columns[c];
      SidecarColumn sc;
      sc.column = static_cast<int>(c + 1);
      sc.header = std::string(csv_trim(plan.header[c]));
      sc.kind = kind_word(col.kind);
      sc.blanks = col.blanks;
      sc.rounded = col.rounded;
      sc.one_hot = col.collect_values;
      sc.levels = col.values;
      d.columns.push_back(sc);
      index[c] = static_cast<int>(c + 1);
    }
  }
  for (size_t i = 0; i < plan.out.size(); ++i) {
    const OutField& o = plan.out[i];
    const DbfFieldDef& f = plan.fields[i];
    SidecarField sf{f.name, f.type, f.length, f.decimals, 0, "value", ""};
    sf.source = like != nullptr ? like->fields[i].source : index[o.column];
    if (o.role == Role::Scaled) {
      sf.role = "scaled";
      SidecarColumn& c = d.columns[static_cast<size_t>(sf.source - 1)];
      if (like == nullptr) {
        c.scaled = true;
        c.min = static_cast<double>(plan.columns[o.column].scale_min);
        c.max = static_cast<double>(plan.columns[o.column].scale_max);
      }
    } else if (o.role == Role::OneHot) {
      sf.role = "one-hot";
      sf.level = o.value;
    }
    d.fields.push_back(sf);
  }
  return d;
}

// The notes of numbers rounded, once every record is written.
void note_rounding(const ImportPlan& plan, CsvImportReport* report) {
  if (report == nullptr) return;
  for (size_t i = 0; i < plan.out.size(); ++i) {
    const OutField& o = plan.out[i];
    if (o.column == kNoColumn || o.role != Role::Plain) continue;
    const ColumnStats& col = plan.columns[o.column];
    if (col.rounded == 0) continue;
    report->rounded_cells += col.rounded;
    report->notes.push_back(column_label(plan, o.column) + ": " + std::to_string(col.rounded) + " number" +
                            (col.rounded == 1 ? "" : "s") + " rounded to " +
                            std::to_string(plan.fields[i].decimals) + " decimals (a number field holds " +
                            std::to_string(kDbfMaxNumWidth) + " characters, " +
                            std::to_string(kDbfMaxDecimals) + " decimals at most)");
  }
}

std::string file_name(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The options an import --like takes from the other table.
CsvImportOptions with_like(const CsvImportOptions& given) {
  CsvImportOptions o = given;
  if (o.like == nullptr) return o;
  o.scale_lo = o.like->scale_lo;
  o.scale_hi = o.like->scale_hi;
  o.logical_as_number = o.like->logical_as_number;
  return o;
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
  if (!start_plan(plan, rows[0], with_like(options), error) || !mark_one_hot_columns(plan, error))
    return false;
  for (size_t r = 1; r < rows.size(); ++r)
    if (!observe_row(plan, rows[r], error)) return false;
  if (options.drop_blank) {
    start_dropping(plan);
    for (size_t r = 1; r < rows.size(); ++r)
      if (!observe_kept_row(plan, rows[r], error)) return false;
  }
  if (!plan_fields(plan, error, report)) return false;
  fields = plan.fields;
  for (size_t r = 1; r < rows.size(); ++r) {
    if (!kept_row(plan, rows[r])) continue;
    records.emplace_back();
    if (!record_values(plan, rows[r], records.back(), error)) return false;
  }
  if (options.shuffle_seed) {
    const std::vector<uint32_t> order = shuffled_order(static_cast<uint32_t>(records.size()),
                                                       *options.shuffle_seed);
    std::vector<std::vector<std::string>> shuffled;
    for (uint32_t r : order) shuffled.push_back(std::move(records[r]));
    records = std::move(shuffled);
  }
  note_rounding(plan, report);
  if (report != nullptr) report->sidecar = describe(plan, "");
  return true;
}

char csv_guess_delimiter(std::string_view first_line) {
  bool quoted = false;
  int commas = 0, semicolons = 0;
  for (char c : first_line) {
    // A doubled quote inside a quoted cell toggles twice and changes nothing. In a;"b,c";d the
    // comma is skipped, so the semicolon wins; with both outside quotes the comma does.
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
  if (source.fd < 0 && is_dbf_file(source.path)) return each_dbf_row(source.path, error, row_fn);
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
  CsvImportReport own_report;
  if (report == nullptr) report = &own_report;
  CsvImportOptions options = with_like(given);
  std::string why;
  // A table that could not be written is refused before the CSV is read.
  if (!check_replaceable(table_path, &why) ||
      (sidecar_fits(table_path) && !check_replaceable(sidecar_path(table_path), &why))) {
    error = {0, why};
    return false;
  }
  if (options.delimiter == '\0') options.delimiter = csv_guess_delimiter(first_line_of(source));
  if (options.delimiter == ';' && !options.decimal_comma) {
    options.decimal_comma = true;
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
  bool looked_again = read && have_header;
  if (looked_again && options.drop_blank) {
    // A pass over the rows kept: the fields fit what is written.
    start_dropping(plan);
    bool header_passed = false;
    looked_again = each_row(source, options.delimiter, error, [&](const CsvRow& row) {
      if (!header_passed) return header_passed = true;
      return observe_kept_row(plan, row, error);
    });
  }
  if (!looked_again || !plan_fields(plan, error, report)) {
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
  // A shuffled import writes each record at its place: only the places
  // are held.
  std::vector<uint32_t> places;
  if (options.shuffle_seed)
    places = order_places(shuffled_order(static_cast<uint32_t>(plan.records), *options.shuffle_seed));
  uint32_t written = 0;
  bool header_seen = false;
  bool writer_failed = false;
  std::vector<std::string> rec;
  const bool wrote = each_row(source, options.delimiter, error, [&](const CsvRow& row) {
    if (!header_seen) return header_seen = true;
    // The file changed between the passes when a row no longer fits.
    if (!check_cell_count(plan, row, error)) return false;
    if (!kept_row(plan, row)) return true;
    if (written >= plan.records) {
      error = {0, "it changed while it was read"};
      return false;
    }
    if (!record_values(plan, row, rec, error)) return false;
    const bool put = places.empty() ? dbf_stream_record(writer, rec, why)
                                    : dbf_stream_record_at(writer, places[written], rec, why);
    ++written;
    if (put) return true;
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
  note_rounding(plan, report);
  report->sidecar = describe(plan, file_name(csv_name));
  if (!sidecar_fits(table_path))
    report->notes.push_back("the description of " + table_path + " is not written: " +
                            sidecar_path(table_path) + " would be a longer name than the system allows");
  if (!write_sidecar(table_path, report->sidecar, why)) {
    error = {0, table_path + " is written, but not its description: " + why};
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
