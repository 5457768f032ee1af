/*
 * Presents the records of a table to a net and turns the answers into a printed report, optional
 * CSV rows and a TestTotals. test_bep and test_koh share one shape: open a CsvOut, write the
 * headings, pass a print callback and its context to the routine that runs the records, close the
 * CSV, then fill and print the totals. With report false the callback and context are null and the
 * CsvOut has no file, so the same path yields the totals silently. The callbacks must append their
 * cells in the order of the headings. A CSV file given by path is put in place only by
 * CsvOut::close.
 */
#include "tools/brevilon-train/train_test.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bep/bep_test_summary.h"
#include "core/replace_file.h"
#include "dbase/dbf_reader.h"
#include "dbase/field_assignment.h"
#include "kohonen/koh_map_views.h"
#include "tools/brevilon-train/train_args.h"

namespace {
constexpr int kInCol = 1;
constexpr int kOutCol = 11;

// The CSV file beside the report, written as every save is (a new file put
// in place when complete), or a stream given (standard output); closed (and
// checked) at the end.
struct CsvOut {
  // Null means no CSV is wanted; the callbacks test this before they make any CSV text.
  std::FILE* file = nullptr;
  std::string path;
  PendingReplace pending;
  bool owned = true;

  CsvOut(const std::string& p, std::FILE* stream) : path(p) {
    if (stream != nullptr) {
      file = stream;
      owned = false;
      return;
    }
    if (p.empty()) return;
    std::string error;
    if (!begin_replace(pending, p, &error)) throw BadInput(error);
    // The stream gets a descriptor of its own, so fclose ends the stream while the one held by
    // pending stays open for commit_replace.
    const int fd = dup(pending.fd);
    file = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (file == nullptr) {
      // Kept at once, because the calls that clean up may change errno before the message is made.
      const int err = errno;
      if (fd >= 0) ::close(fd);
      abort_replace(pending);
      throw BadInput(p + ": cannot be written: " + file_error_text(err));
    }
  }
  // Finds file still set when close() was not reached, as when an exception ends the test; the
  // rows written so far are then dropped rather than put in place. abort_replace runs here in
  // every case, so it has to accept a pending that was never begun, or is already committed or
  // aborted.
  ~CsvOut() {
    if (file != nullptr && owned) std::fclose(file);
    abort_replace(pending);
  }
  void close() {
    if (file == nullptr) return;
    // ferror reports a failure without setting errno, so a value left by some unrelated call is
    // cleared first.
    errno = 0;
    if (!owned) {
      const bool ok = std::fflush(file) == 0 && std::ferror(file) == 0;
      const int err = errno;
      file = nullptr;
      if (!ok)
        throw WriteFailure("cannot write standard output: " + file_error_text(err) + " (the CSV rows)");
      return;
    }
    // fclose writes out what is still buffered, so a full disk may show only here; its result has
    // to be known before the file is put in place.
    const bool ok = std::ferror(file) == 0 && std::fclose(file) == 0;
    const int err = errno;
    file = nullptr;
    if (!ok) {
      abort_replace(pending);
      throw WriteFailure("cannot write " + path + ": " + file_error_text(err));
    }
    std::string error;
    if (!commit_replace(pending, &error)) throw WriteFailure(error);
  }
};

// " %10.5f" and ",%g" of the shortest text that reads back to the value,
// without printf's cost on every cell of a large table.
template <typename T>
void append_fixed(std::string& line, T v, int decimals, int width) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  const int n = static_cast<int>(r.ptr - buf);
  // One separating blank and then right alignment: with width 10, "0.25000" has 7 characters and
  // gets 4 blanks, 11 in all. A number wider than the column still gets one blank, so cells never
  // run together.
  line.append(static_cast<std::size_t>(std::max(1, width + 1 - n)), ' ');
  line.append(buf, static_cast<std::size_t>(n));
}

// " %10.5f" of a float, without the general conversion's cost: most values
// of a report have few integer digits.
void append_fixed5(std::string& line, float v) {
  // The product is exact, as a float's 24 bits and the 17 of 100000 fit in a double's 53; the only
  // rounding is the one to a whole number below.
  const double scaled = static_cast<double>(v) * 100000.0;
  // Written as a negation so that NaN fails it as well as infinity and large values. The bound
  // keeps llrint within 64 bits and the digits within text.
  if (!(std::fabs(scaled) < 1e15)) return append_fixed(line, v, 5, 10);
  auto u = static_cast<uint64_t>(std::llrint(std::fabs(scaled)));
  char text[32];
  int p = sizeof text;
  // Digits are made from the right. The fixed count of five keeps leading zeros of the fraction,
  // and the do loop gives at least one integer digit: 0.5 becomes 50000, then "0.50000".
  for (int i = 0; i < 5; ++i) {
    text[--p] = static_cast<char>('0' + u % 10);
    u /= 10;
  }
  text[--p] = '.';
  do {
    text[--p] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  // signbit rather than v < 0, so that negative zero keeps its minus as printf would print it.
  if (std::signbit(v)) text[--p] = '-';
  const int n = static_cast<int>(sizeof text) - p;
  line.append(static_cast<std::size_t>(std::max(1, 11 - n)), ' ');
  line.append(text + p, static_cast<std::size_t>(n));
}

template <typename T>
void append_shortest(std::string& line, T v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  line += ',';
  line.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

// Field numbers count from 1 while t.fields counts from 0; a number outside the table gives "?".
std::string field_name_of(const DbfTable& t, std::string_view id) {
  const int n = field_number(id);
  return n >= 1 && n <= t.nfields ? std::string(t.fields[n - 1].name.data()) : "?";
}

// The outputs in the data's units, from the table's description: a scaled
// target field's output descaled, and for the one-hot fields of one column
// the level of the largest output.
struct Units {
  std::vector<std::pair<int, const SidecarColumn*>> scaled;  // output row, its column
  const SidecarColumn* levels = nullptr;                     // the one-hot column of every output
  // Per output, its level as a cell of the report and of the CSV rows,
  // made once rather than at every record.
  std::vector<std::string> level_cells, level_csv;
  std::string levels_name;
};

// A level as its cell of the report, " %10s", and of the CSV rows, where a
// level holding a comma or a quote is quoted, as CSV quotes it.
void add_level_texts(Units& u, const std::string& level) {
  // Room for the blank and 62 characters of the level; a longer one is cut in the report but stays
  // whole in the CSV.
  char cell[64];
  std::snprintf(cell, sizeof cell, " %10s", level.c_str());
  u.level_cells.emplace_back(cell);
  std::string quoted = level;
  if (level.find_first_of(",\"\n") != std::string::npos) {
    quoted.clear();
    // A quote inside is doubled before the whole is wrapped in quotes: a"b,c becomes "a""b,c".
    for (char ch : level) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    quoted = "\"" + quoted + "\"";
  }
  u.level_csv.push_back("," + quoted);
}

// Finds which outputs can be given in the data's units. Scaled fields are gathered one by one, but
// levels are set only when there are at least two outputs and all of them are one-hot fields of
// the same column; one that is not turns the level off for the whole net. Without a sidecar the
// result is empty, and append_units is then not called.
Units units_of(const BepNet& n, const std::vector<int>& out_rows, const TableSidecar* sidecar) {
  Units u;
  if (sidecar == nullptr) return u;
  const SidecarColumn* column = nullptr;
  bool one_column = !out_rows.empty();
  std::vector<std::string> level_of;  // per output, its level
  for (int i : out_rows) {
    const int f = field_number(field_text(n.cell_text[i][kOutCol]));
    // An Out ID that names no field of the description cannot have a level, so it rules out the
    // one-hot reading but leaves the scaled outputs found so far.
    if (f < 1 || f > static_cast<int>(sidecar->fields.size())) {
      one_column = false;
      continue;
    }
    const SidecarField& field = sidecar->fields[static_cast<std::size_t>(f - 1)];
    const SidecarColumn* c = &sidecar->columns[static_cast<std::size_t>(field.source - 1)];
    if (field.role == "scaled") u.scaled.emplace_back(i, c);
    // column is still the one of the output before, or null at the first, so this compares
    // neighbours; once one differs, one_column stays false.
    if (field.role != "one-hot" || (column != nullptr && column != c)) one_column = false;
    column = c;
    level_of.push_back(field.level);
  }
  if (one_column && out_rows.size() >= 2) {
    u.levels = column;
    u.levels_name = column->header.empty() ? "level" : column->header;
    for (const std::string& level : level_of) add_level_texts(u, level);
  }
  return u;
}

// Adds the cells for the data's units to both lines, scaled values first and the level last, as
// the headings have them. The k counted here indexes level_cells, which was filled in the order of
// out_rows, so the rows with mask 0 in the last layer must be those same rows in rising order.
void append_units(const BepNet& n, const Units& u, const TableSidecar& sidecar, std::string& line,
                  std::string& csv_line) {
  for (const auto& [i, c] : u.scaled) {
    const double v = sidecar_descale(sidecar, *c, n.pes[i][n.last_layer].out);
    append_fixed(line, v, 5, 10);
    append_shortest(csv_line, v);
  }
  if (u.levels == nullptr) return;
  std::size_t best = 0;
  int k = 0;
  float most = 0.0f;
  for (int i = 0; i < kBepRows; ++i) {
    if (n.cell_mask[i][id_col(n.last_layer)] != 0) continue;
    const float out = n.pes[i][n.last_layer].out;
    // The first output is taken whatever its value, so outputs that are all negative still have a
    // largest. The strict > gives a tie to the lower row: 0.2, 0.7, 0.7 picks index 1.
    if (k == 0 || out > most) most = out, best = static_cast<std::size_t>(k);
    ++k;
  }
  line += u.level_cells[best];
  csv_line += u.level_csv[best];
}

// Context of print_bep_record. The pointers are borrowed from test_bep, whose locals outlive the
// presentation; the two strings are kept here so that their storage is reused from record to
// record.
struct BepPrint {
  const BepTestRows* rows;
  CsvOut* csv;
  const Units* units;
  const TableSidecar* sidecar;
  std::string line, csv_line;
};

// One record's row of the report: its inputs, outputs and targets.
void print_bep_record(void* ctx, uint32_t r, const BepNet& n, double sq) {
  auto& p = *static_cast<BepPrint*>(ctx);
  const BepTestRows& rows = *p.rows;
  const bool csv_on = p.csv->file != nullptr;
  char number[16];
  std::snprintf(number, sizeof number, "%8u", r);
  p.line = number;
  p.csv_line.clear();
  if (csv_on) p.csv_line = std::to_string(r);
  // The CSV text is made only when a CSV file is written.
  auto value = [&](float v) {
    append_fixed5(p.line, v);
    if (csv_on) append_shortest(p.csv_line, v);
  };
  for (int i : rows.in) value(n.inputs[i].val);
  for (int i : rows.out) value(n.pes[i][n.last_layer].out);
  // targeted holds positions in rows.out, not rows: with out rows 2 and 5 and targeted {1}, the
  // value printed is that of row 5.
  for (int t : rows.targeted) value(n.targets[rows.out[static_cast<std::size_t>(t)]].val);
  if (!rows.targeted.empty()) {
    append_fixed(p.line, sq, 6, 10);
    if (csv_on) append_shortest(p.csv_line, sq);
  }
  // This test also guards the dereference of sidecar, since units_of leaves both members empty
  // when there is none.
  if (!p.units->scaled.empty() || p.units->levels != nullptr)
    append_units(n, *p.units, *p.sidecar, p.line, p.csv_line);
  p.line += '\n';
  std::fwrite(p.line.data(), 1, p.line.size(), stdout);
  if (csv_on) {
    p.csv_line += '\n';
    std::fwrite(p.csv_line.data(), 1, p.csv_line.size(), p.csv->file);
  }
}

// The test of a BEP net; with report false nothing is printed or written
// and only the totals are made.
TestTotals test_bep(TrainState& state, const TestOptions& options, bool report) {
  BepNet& n = state.bep;
  DbfTable& table = state.table;
  // A prediction presents the targets not at all: the Out IDs stay as the
  // net has them, and so do their output PEs.
  if (options.predict)
    for (std::size_t i = 0; i < options.out_id_masks.size() && i < kBepRows; ++i)
      n.cell_mask[i][kOutCol] = options.out_id_masks[i];
  // The rows found here decide the headings, the cells of each record and the labels of the matrix
  // alike.
  const BepTestRows rows = bep_test_prepare(n, state.bep_ws, options.predict);
  const std::vector<int>& targeted = rows.targeted;
  const Units units = report ? units_of(n, rows.out, options.sidecar) : Units{};

  if (report) {
    std::printf("Rows: ");
    for (int i : rows.in)
      std::printf("in%d = field %d %s; ", i, field_number(field_text(n.cell_text[i][kInCol])),
                  field_name_of(table, field_text(n.cell_text[i][kInCol])).c_str());
    for (int t : targeted) {
      const int i = rows.out[static_cast<std::size_t>(t)];
      std::printf("target%d = field %d %s; ", i, field_number(field_text(n.cell_text[i][kOutCol])),
                  field_name_of(table, field_text(n.cell_text[i][kOutCol])).c_str());
    }
    std::printf("out = Layer%d\n", n.last_layer + 1);
    if (options.predict)
      std::printf("(prediction: the table feeds none of the targets, so only the outputs are shown)\n");
    if (!units.scaled.empty() || units.levels != nullptr)
      std::printf("(the columns named after a field or a CSV column are the outputs in the data's units)\n");
    if (rows.out.empty())
      std::printf("(no PE of Layer%d is in use: a target row the table does not feed masks its output PE)\n",
                  n.last_layer + 1);
    std::printf("\n");
  }

  CsvOut csv(report ? options.csv_path : "", report ? options.csv_stream : nullptr);
  if (report) {
    std::string head = "  record", csv_head = "record";
    // Adds one heading to both outputs, which keeps their columns the same. The order of the calls
    // below has to match print_bep_record followed by append_units.
    auto column = [&](const std::string& name) {
      char cell[32];
      // A name longer than 30 characters is cut in the report heading only; the CSV heading keeps
      // it whole.
      std::snprintf(cell, sizeof cell, " %10s", name.c_str());
      head += cell;
      csv_head += "," + name;
    };
    for (int i : rows.in) column("in" + std::to_string(i));
    for (std::size_t k = 0; k < rows.out.size(); ++k) column("out" + std::to_string(rows.out[k]));
    for (int k : targeted) column("target" + std::to_string(rows.out[static_cast<std::size_t>(k)]));
    if (!targeted.empty()) column("sq_error");
    for (const auto& [i, c] : units.scaled) column(field_name_of(table, field_text(n.cell_text[i][kOutCol])));
    if (units.levels != nullptr) column(units.levels_name);
    std::printf("%s\n", head.c_str());
    if (csv.file != nullptr) std::fprintf(csv.file, "%s\n", csv_head.c_str());
  }

  BepPrint print{&rows, &csv, &units, options.sidecar, {}, {}};
  const BepTestSummary s = bep_test_present(n, rows, table, report ? print_bep_record : nullptr,
                                            report ? &print : nullptr, options.predict);
  // Closed before the totals are printed, so a failed CSV write throws WriteFailure instead of
  // ending in a report that looks complete.
  csv.close();

  TestTotals totals;
  totals.presented = s.presented;
  if (report) std::printf("\n%u records presented\n", s.presented);
  // Leaves has_error false, which tells a caller that the zeros in the totals are not a measured
  // error.
  if (targeted.empty() || s.presented == 0) return totals;
  totals.has_error = true;
  totals.mse = s.mean_squared_error();
  totals.has_accuracy = s.classes != BepClasses::None;
  totals.accuracy = s.accuracy();
  if (!report) return totals;
  std::printf("sum of squared errors %.6f; mean squared error %.6f (per record and output)\n", s.total_error,
              s.mean_squared_error());
  if (s.classes == BepClasses::None) return totals;
  // The matrix has k rows of k counts, target a and answer c at a * k + c; labels and answers must
  // each hold at least k names.
  const std::size_t k = s.side;
  std::vector<std::string> labels, answers;
  if (s.classes == BepClasses::OneOfN) {
    std::printf("accuracy %.4f (%ld of %u records: the largest output is the target's 1)\n", s.accuracy(),
                s.right, s.presented);
    for (std::size_t a = 0; a < k; ++a) {
      const int i = rows.out[static_cast<std::size_t>(targeted[a])];
      labels.push_back("target" + std::to_string(i) + " " +
                       field_name_of(table, field_text(n.cell_text[i][kOutCol])));
      answers.push_back("out" + std::to_string(i));
    }
  } else {
    if (targeted.size() == 1) {
      std::printf("accuracy %.4f (%ld of %u records: the output is 1 from 0.5 on, else 0)\n", s.accuracy(),
                  s.right, s.presented);
      const int i = rows.out[static_cast<std::size_t>(targeted[0])];
      const std::string target = "target" + std::to_string(i) + " " +
                                 field_name_of(table, field_text(n.cell_text[i][kOutCol]));
      labels = {target + " 0", target + " 1"};
    } else {
      // Judged per output, as one record can give several answers; the share is therefore of
      // s.judged and not of s.presented.
      std::printf("accuracy %.4f (%ld of %ld outputs: each output is 1 from 0.5 on, else 0)\n", s.accuracy(),
                  s.right, s.judged);
      labels = {"target 0", "target 1"};
    }
    answers = {"out 0", "out 1"};
  }
  std::size_t width = 0;
  for (const std::string& l : labels) width = std::max(width, l.size());
  const int w = static_cast<int>(width);
  // The empty string padded to w leaves blanks above the row labels, so the answers stand over
  // their counts.
  std::printf("\nconfusion matrix (rows: target, columns: %s)\n%-*s",
              s.classes == BepClasses::OneOfN ? "largest output" : "output at 0.5", w, "");
  for (std::size_t c = 0; c < k; ++c) std::printf(" %10s", answers[c].c_str());
  std::printf("\n");
  for (std::size_t a = 0; a < k; ++a) {
    std::printf("%-*s", w, labels[a].c_str());
    for (std::size_t c = 0; c < k; ++c) std::printf(" %10ld", s.matrix[a * k + c]);
    std::printf("\n");
  }
  return totals;
}

struct KohPrint {
  CsvOut* csv;
  std::string line;
};

// Prints one record's winner and distance. The report rounds the distance to 6 decimals, while the
// CSV row keeps 9 significant digits.
void print_koh_record(void* ctx, uint32_t r, const KohNet& k, double distance) {
  auto& p = *static_cast<KohPrint*>(ctx);
  char text[96];
  std::snprintf(text, sizeof text, "%8u  %10d  %10d", r, k.winner_row, k.winner_col);
  p.line = text;
  // This blank and the 11 characters of append_fixed make the 12 that "    distance" takes in the
  // heading.
  p.line += ' ';  // "  %10.6f", without printf's cost
  append_fixed(p.line, distance, 6, 10);
  p.line += '\n';
  std::fwrite(p.line.data(), 1, p.line.size(), stdout);
  if (p.csv->file != nullptr)
    std::fprintf(p.csv->file, "%u,%d,%d,%.9g\n", r, k.winner_row, k.winner_col, distance);
}

// Runs the Kohonen test in the same order as test_bep; the hit map and U-matrix are made only for
// a report.
TestTotals test_koh(TrainState& state, const std::string& csv_path, std::FILE* csv_stream, bool report) {
  KohNet& k = state.koh.net();
  DbfTable& table = state.table;
  CsvOut csv(report ? csv_path : "", report ? csv_stream : nullptr);
  if (report) std::printf("  record  winner_row  winner_col    distance\n");
  if (csv.file != nullptr) std::fprintf(csv.file, "record,winner_row,winner_col,distance\n");
  KohPrint print{&csv, {}};
  const KohTestSummary s = koh_test_table(k, table, 0, report ? print_koh_record : nullptr,
                                          report ? &print : nullptr);
  csv.close();
  TestTotals totals;
  totals.presented = s.presented;
  // With no record presented the means are not asked for, and has_error stays false.
  if (s.presented > 0) {
    totals.has_error = true;
    totals.mean_distance = s.mean_distance();
    totals.topographic_error = s.topographic_error();
  }
  if (!report) return totals;
  const uint32_t presented = s.presented;
  std::printf("\n%u records presented", presented);
  if (presented > 0) {
    std::printf("; mean distance to the winner %.6f", s.mean_distance());
    std::printf(
        "\nquantisation error %.6f (the mean distance to the winner); topographic error %.4f (%ld of %u "
        "records: the second-best PE is not next to the winner)",
        s.mean_distance(), s.topographic_error(), s.apart, presented);
  }
  std::printf("\n\nHits (winners per PE, rows 0..%d down, columns 0..%d across)\n", k.rows - 1, k.cols - 1);
  // The digits of the largest count set the width of every cell: a most of 137 gives 3, so the
  // columns line up.
  const int width = static_cast<int>(std::to_string(s.most_hits()).size());
  for (int r = 0; r < k.rows; ++r) {
    std::printf(" ");
    for (int c = 0; c < k.cols; ++c)
      std::printf(" %*ld", width, s.hits[static_cast<std::size_t>(r * k.cols + c)]);
    std::printf("\n");
  }
  // One value per PE, row by row, indexed r * k.cols + c as the hits are.
  const std::vector<double> u = koh_u_matrix(k);
  std::printf("\nU-matrix (mean distance of each PE's weights to its neighbours' on the wrapped grid)\n");
  for (int r = 0; r < k.rows; ++r) {
    std::printf(" ");
    for (int c = 0; c < k.cols; ++c) std::printf(" %7.4f", u[static_cast<std::size_t>(r * k.cols + c)]);
    std::printf("\n");
  }
  return totals;
}
}  // namespace

void test_net(TrainState& state, const TestOptions& options) {
  if (state.paradigm == Paradigm::Bep)
    test_bep(state, options, true);
  else
    test_koh(state, options.csv_path, options.csv_stream, true);
}

// Leaves the other options at their defaults: no prediction, and no outputs in the data's units.
void test_net(TrainState& state, const std::string& csv_path, std::FILE* csv_stream) {
  TestOptions options;
  options.csv_path = csv_path;
  options.csv_stream = csv_stream;
  test_net(state, options);
}

// Fills only the members of the net's own paradigm: mse and accuracy for BEP, mean_distance and
// topographic_error for Kohonen. The others stay 0, so a caller must pick by state.paradigm and
// check has_error first.
TestTotals test_totals(TrainState& state) {
  return state.paradigm == Paradigm::Bep ? test_bep(state, TestOptions{}, false)
                                         : test_koh(state, "", nullptr, false);
}
