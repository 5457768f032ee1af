#include "tools/brevilon-train/train_test.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bep/bep_cells.h"
#include "bep/bep_runs.h"
#include "bep/bep_workspace_data.h"
#include "core/replace_file.h"
#include "dbase/dbf_reader.h"
#include "dbase/field_assignment.h"
#include "kohonen/koh_engine.h"
#include "tools/brevilon-train/train_args.h"

namespace {
constexpr int kInCol = 1;
constexpr int kOutCol = 11;

// The CSV file beside the report, written as every save is (a new file put
// in place when complete); closed (and checked) at the end.
struct CsvOut {
  std::FILE* file = nullptr;
  std::string path;
  PendingReplace pending;

  explicit CsvOut(const std::string& p) : path(p) {
    if (p.empty()) return;
    std::string error;
    if (!begin_replace(pending, p, &error)) throw BadInput(error);
    const int fd = dup(pending.fd);
    file = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (file == nullptr) {
      const int err = errno;
      if (fd >= 0) ::close(fd);
      abort_replace(pending);
      throw BadInput(p + ": cannot be written: " + file_error_text(err));
    }
  }
  ~CsvOut() {
    if (file != nullptr) std::fclose(file);
    abort_replace(pending);
  }
  void close() {
    if (file == nullptr) return;
    const bool ok = std::ferror(file) == 0 && std::fclose(file) == 0;
    const int err = errno;
    file = nullptr;
    if (!ok) {
      abort_replace(pending);
      throw BadInput(path + ": cannot be written: " + file_error_text(err));
    }
    std::string error;
    if (!commit_replace(pending, &error)) throw BadInput(error);
  }
};

// " %10.5f" and ",%g" of the shortest text that reads back to the value,
// without printf's cost on every cell of a large table.
template <typename T>
void append_fixed(std::string& line, T v, int decimals, int width) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  const int n = static_cast<int>(r.ptr - buf);
  line.append(static_cast<std::size_t>(std::max(1, width + 1 - n)), ' ');
  line.append(buf, static_cast<std::size_t>(n));
}

template <typename T>
void append_shortest(std::string& line, T v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  line += ',';
  line.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

std::string field_name_of(const DbfTable& t, std::string_view id) {
  const int n = field_number(id);
  return n >= 1 && n <= t.nfields ? std::string(t.fields[n - 1].name.data()) : "?";
}

// Every record of the table, read ahead in blocks.
template <typename Fn>
void each_record(DbfTable& table, Fn fn) {
  dbf_set_read_ahead(table, true);
  for (uint32_t r = 1; r <= table.hdr.records; ++r) {
    if (dbf_read_record(table, r) != kDbfOk) break;
    fn(r);
  }
  dbf_set_read_ahead(table, false);
}

struct BepRows {
  std::vector<int> in, out;  // rows in use
  std::vector<bool> has_target;
};

// Rows as the workspace leaves them after loading record 1 and spreading
// the masks to the partner cells.
BepRows bep_rows(const BepNet& n) {
  BepRows rows;
  for (int i = 0; i < kBepRows; ++i) {
    if (n.cell_mask[i][kInCol] == 0) rows.in.push_back(i);
    if (n.cell_mask[i][id_col(n.last_layer)] == 0) {
      rows.out.push_back(i);
      rows.has_target.push_back(n.cell_mask[i][kOutCol] == 0);
    }
  }
  return rows;
}

// One-of-N targets: at least two, each 0 or 1, one 1 per record; or one
// target, 0 or 1 in every record, the output read as 1 from 0.5 on.
struct Classes {
  bool one_of_n = true;
  bool binary = false;
  std::vector<int> actual, predicted;  // per record, an index into the target rows (binary: 0 or 1)
};

// The squared error of the record just presented and its classes, as the
// report's line makes them.
double record_error(const BepNet& n, const BepRows& rows, const std::vector<int>& targeted, Classes& classes,
                    double& total_error) {
  double sq = 0.0;
  int ones = 0, actual = -1, predicted = -1;
  float best = 0.0f;
  for (std::size_t t = 0; t < targeted.size(); ++t) {
    const int i = rows.out[static_cast<std::size_t>(targeted[t])];
    const float target = n.targets[i].val, out = n.pes[i][n.last_layer].out;
    const double d = static_cast<double>(target) - out;
    sq += d * d;
    if (target == 1.0f)
      ++ones, actual = static_cast<int>(t);
    else if (target != 0.0f)
      classes.one_of_n = false;
    if (predicted < 0 || out > best) best = out, predicted = static_cast<int>(t);
  }
  if (ones != 1) classes.one_of_n = false;
  if (classes.binary && targeted.size() == 1) {
    const int i = rows.out[static_cast<std::size_t>(targeted[0])];
    const float target = n.targets[i].val;
    if (target != 0.0f && target != 1.0f) classes.binary = false;
    actual = target == 1.0f ? 1 : 0;
    predicted = n.pes[i][n.last_layer].out >= 0.5f ? 1 : 0;
  }
  classes.actual.push_back(actual);
  classes.predicted.push_back(predicted);
  total_error += sq;
  return sq;
}

// The outputs in the data's units, from the table's description: a scaled
// target field's output descaled, and for the one-hot fields of one column
// the level of the largest output.
struct Units {
  std::vector<std::pair<int, const SidecarColumn*>> scaled;  // output row, its column
  const SidecarColumn* levels = nullptr;                     // the one-hot column of every output
  std::vector<std::string> level_of;                         // per output, its level
  std::string levels_name;
};

Units units_of(const BepNet& n, const std::vector<int>& out_rows, const TableSidecar* sidecar) {
  Units u;
  if (sidecar == nullptr) return u;
  const SidecarColumn* column = nullptr;
  bool one_column = !out_rows.empty();
  for (int i : out_rows) {
    const int f = field_number(field_text(n.cell_text[i][kOutCol]));
    if (f < 1 || f > static_cast<int>(sidecar->fields.size())) {
      one_column = false;
      continue;
    }
    const SidecarField& field = sidecar->fields[static_cast<std::size_t>(f - 1)];
    const SidecarColumn* c = &sidecar->columns[static_cast<std::size_t>(field.source - 1)];
    if (field.role == "scaled") u.scaled.emplace_back(i, c);
    if (field.role != "one-hot" || (column != nullptr && column != c)) one_column = false;
    column = c;
    u.level_of.push_back(field.level);
  }
  if (one_column && out_rows.size() >= 2) {
    u.levels = column;
    u.levels_name = column->header.empty() ? "level" : column->header;
  }
  return u;
}

// A single 0/1 target: the accuracy at 0.5 and the 2 x 2 confusion matrix.
TestTotals binary_accuracy(const BepNet& n, const DbfTable& table, const BepRows& rows,
                           const std::vector<int>& targeted, const Classes& classes, TestTotals totals,
                           bool report) {
  long matrix[2][2] = {};
  long right = 0;
  for (std::size_t r = 0; r < classes.actual.size(); ++r) {
    ++matrix[classes.actual[r]][classes.predicted[r]];
    right += classes.actual[r] == classes.predicted[r];
  }
  totals.has_accuracy = true;
  totals.accuracy = static_cast<double>(right) / totals.presented;
  if (!report) return totals;
  const int i = rows.out[static_cast<std::size_t>(targeted[0])];
  std::printf("accuracy %.4f (%ld of %u records: the output is 1 from 0.5 on, else 0)\n", totals.accuracy,
              right, totals.presented);
  const std::string label = "target" + std::to_string(i) + " " +
                            field_name_of(table, field_text(n.cell_text[i][kOutCol]));
  const int w = static_cast<int>(label.size() + 2);
  std::printf("\nconfusion matrix (rows: target, columns: output at 0.5)\n%-*s %10s %10s\n", w, "", "out 0",
              "out 1");
  for (int a = 0; a < 2; ++a)
    std::printf("%-*s %10ld %10ld\n", w, (label + " " + std::to_string(a)).c_str(), matrix[a][0],
                matrix[a][1]);
  return totals;
}

void append_units(const BepNet& n, const Units& u, const TestOptions& options, std::string& line,
                  std::string& csv_line) {
  for (const auto& [i, c] : u.scaled) {
    const double v = sidecar_descale(*options.sidecar, *c, n.pes[i][n.last_layer].out);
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
    if (k == 0 || out > most) most = out, best = static_cast<std::size_t>(k);
    ++k;
  }
  const std::string& level = u.level_of[best];
  char cell[64];
  std::snprintf(cell, sizeof cell, " %10s", level.c_str());
  line += cell;
  // A level holding a comma or a quote is quoted, as CSV quotes it.
  std::string quoted = level;
  if (level.find_first_of(",\"\n") != std::string::npos) {
    quoted.clear();
    for (char ch : level) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    quoted = "\"" + quoted + "\"";
  }
  csv_line += "," + quoted;
}

// The test of a BEP net; with report false nothing is printed or written
// and only the totals are made.
TestTotals test_bep(TrainState& state, const TestOptions& options, bool report) {
  const std::string& csv_path = options.csv_path;
  BepNet& n = state.bep;
  DbfTable& table = state.table;
  // A prediction presents the targets not at all: the Out IDs stay as the
  // net has them, and so do their output PEs.
  if (options.predict)
    for (std::size_t i = 0; i < options.out_id_masks.size() && i < kBepRows; ++i)
      n.cell_mask[i][kOutCol] = options.out_id_masks[i];
  bep_workspace_opening(n, state.bep_ws);
  bep_workspace_refresh(n, state.bep_ws, 0);
  const BepRows rows = bep_rows(n);
  std::vector<int> targeted;  // indexes into rows.out
  for (std::size_t k = 0; k < rows.out.size(); ++k)
    if (rows.has_target[k] && !options.predict) targeted.push_back(static_cast<int>(k));
  const Units units = report ? units_of(n, rows.out, options.sidecar) : Units{};

  if (report) std::printf("Rows: ");
  for (int i : rows.in)
    if (report)
      std::printf("in%d = field %d %s; ", i, field_number(field_text(n.cell_text[i][kInCol])),
                  field_name_of(table, field_text(n.cell_text[i][kInCol])).c_str());
  for (std::size_t k = 0; k < rows.out.size(); ++k) {
    const int i = rows.out[k];
    if (report && rows.has_target[k] && !options.predict)
      std::printf("target%d = field %d %s; ", i, field_number(field_text(n.cell_text[i][kOutCol])),
                  field_name_of(table, field_text(n.cell_text[i][kOutCol])).c_str());
  }
  if (report) std::printf("out = Layer%d\n", n.last_layer + 1);
  if (report && options.predict)
    std::printf("(prediction: the table feeds none of the targets, so only the outputs are shown)\n");
  if (report && (!units.scaled.empty() || units.levels != nullptr))
    std::printf("(the columns named after a field or a CSV column are the outputs in the data's units)\n");
  if (report && rows.out.empty())
    std::printf("(no PE of Layer%d is in use: a target row the table does not feed masks its output PE)\n",
                n.last_layer + 1);
  if (report) std::printf("\n");

  CsvOut csv(report ? csv_path : "");
  std::string head = "  record", csv_head = "record";
  auto column = [&](const std::string& name) {
    char cell[32];
    std::snprintf(cell, sizeof cell, " %10s", name.c_str());
    head += cell;
    csv_head += "," + name;
  };
  for (int i : rows.in) column("in" + std::to_string(i));
  for (std::size_t k = 0; k < rows.out.size(); ++k) column("out" + std::to_string(rows.out[k]));
  for (int k : targeted) column("target" + std::to_string(rows.out[k]));
  if (!targeted.empty()) column("sq_error");
  for (const auto& [i, c] : units.scaled) column(field_name_of(table, field_text(n.cell_text[i][kOutCol])));
  if (units.levels != nullptr) column(units.levels_name);
  if (report) std::printf("%s\n", head.c_str());
  if (csv.file != nullptr) std::fprintf(csv.file, "%s\n", csv_head.c_str());

  double total_error = 0.0;
  Classes classes;
  classes.one_of_n = targeted.size() >= 2;
  classes.binary = targeted.size() == 1;
  uint32_t presented = 0;
  std::string line, csv_line;
  bool first = true;
  each_record(table, [&](uint32_t r) {
    int16_t masks_before[kBepRows][2];
    for (int i = 0; i < kBepRows; ++i)
      masks_before[i][0] = n.cell_mask[i][kInCol], masks_before[i][1] = n.cell_mask[i][kOutCol];
    for (int i = 0; i < kBepRows; ++i)
      load_row(table, field_text(n.cell_text[i][kInCol]), n.cell_mask[i][kInCol], n.inputs[i].val);
    for (int i = 0; i < kBepRows && !options.predict; ++i)
      load_row(table, field_text(n.cell_text[i][kOutCol]), n.cell_mask[i][kOutCol], n.targets[i].val);
    // A loaded record re-commits the In and Out IDs, which only changes
    // anything when the load masked a row.
    bool masked = first;
    for (int i = 0; i < kBepRows; ++i)
      masked = masked || masks_before[i][0] != n.cell_mask[i][kInCol] ||
               masks_before[i][1] != n.cell_mask[i][kOutCol];
    if (masked) bep_recommit_io_ids(n);
    first = false;
    bep_respond_sweep(n);
    ++presented;
    const double sq = record_error(n, rows, targeted, classes, total_error);
    if (!report) return;
    char number[16];
    std::snprintf(number, sizeof number, "%8u", r);
    line = number;
    csv_line = std::to_string(r);
    auto value = [&](float v) {
      append_fixed(line, v, 5, 10);
      append_shortest(csv_line, v);
    };
    for (int i : rows.in) value(n.inputs[i].val);
    for (int i : rows.out) value(n.pes[i][n.last_layer].out);
    for (int t : targeted) value(n.targets[rows.out[static_cast<std::size_t>(t)]].val);
    if (!targeted.empty()) {
      append_fixed(line, sq, 6, 10);
      append_shortest(csv_line, sq);
    }
    if (!units.scaled.empty() || units.levels != nullptr) append_units(n, units, options, line, csv_line);
    std::printf("%s\n", line.c_str());
    if (csv.file != nullptr) std::fprintf(csv.file, "%s\n", csv_line.c_str());
  });
  csv.close();

  TestTotals totals;
  totals.presented = presented;
  if (report) std::printf("\n%u records presented\n", presented);
  if (targeted.empty() || presented == 0) return totals;
  totals.has_error = true;
  totals.mse = total_error / (static_cast<double>(presented) * static_cast<double>(targeted.size()));
  if (report)
    std::printf("sum of squared errors %.6f; mean squared error %.6f (per record and output)\n", total_error,
                totals.mse);
  if (classes.binary) return binary_accuracy(n, table, rows, targeted, classes, totals, report);
  if (!classes.one_of_n) return totals;
  const std::size_t k = targeted.size();
  std::vector<long> matrix(k * k, 0);
  long right = 0;
  for (std::size_t r = 0; r < classes.actual.size(); ++r) {
    const auto a = static_cast<std::size_t>(classes.actual[r]),
               p = static_cast<std::size_t>(classes.predicted[r]);
    ++matrix[a * k + p];
    right += a == p;
  }
  totals.has_accuracy = true;
  totals.accuracy = static_cast<double>(right) / presented;
  if (!report) return totals;
  std::printf("accuracy %.4f (%ld of %u records: the largest output is the target's 1)\n", totals.accuracy,
              right, presented);
  std::vector<std::string> labels;
  std::size_t width = 0;
  for (std::size_t a = 0; a < k; ++a) {
    const int i = rows.out[static_cast<std::size_t>(targeted[a])];
    labels.push_back("target" + std::to_string(i) + " " +
                     field_name_of(table, field_text(n.cell_text[i][kOutCol])));
    width = std::max(width, labels.back().size());
  }
  const int w = static_cast<int>(width);
  std::printf("\nconfusion matrix (rows: target, columns: largest output)\n%-*s", w, "");
  for (std::size_t c = 0; c < k; ++c)
    std::printf(" %10s", ("out" + std::to_string(rows.out[static_cast<std::size_t>(targeted[c])])).c_str());
  std::printf("\n");
  for (std::size_t a = 0; a < k; ++a) {
    std::printf("%-*s", w, labels[a].c_str());
    for (std::size_t c = 0; c < k; ++c) std::printf(" %10ld", matrix[a * k + c]);
    std::printf("\n");
  }
  return totals;
}

// The second-best PE of the grid by the winner search's rule (the largest
// response, the first in row-major order of equals), the winner aside.
std::pair<int, int> second_best(const KohNet& k) {
  int br = -1, bc = -1;
  float best = 0.0f;
  for (int r = 0; r < k.rows; ++r)
    for (int c = 0; c < k.cols; ++c) {
      if (r == k.winner_row && c == k.winner_col) continue;
      const float v = k.grid[r][c].response;
      if (br < 0 || v > best) best = v, br = r, bc = c;
    }
  return {br, bc};
}

// Whether two PEs touch on the grid, which wraps at its edges as the
// neighbourhood does (ring 1: the eight around a PE).
bool next_to(const KohNet& k, std::pair<int, int> a, int row, int col) {
  if (a.first < 0) return true;  // a grid of one PE has no second
  int dr = std::abs(a.first - row), dc = std::abs(a.second - col);
  dr = std::min(dr, k.rows - dr);
  dc = std::min(dc, k.cols - dc);
  return std::max(dr, dc) <= 1;
}

TestTotals test_koh(TrainState& state, const std::string& csv_path, bool report) {
  KohNet& k = state.koh.net();
  DbfTable& table = state.table;
  CsvOut csv(report ? csv_path : "");
  if (report) std::printf("  record  winner_row  winner_col    distance\n");
  if (csv.file != nullptr) std::fprintf(csv.file, "record,winner_row,winner_col,distance\n");
  std::vector<long> hits(static_cast<std::size_t>(k.rows * k.cols), 0);
  double total = 0.0;
  uint32_t presented = 0;
  long apart = 0;  // records whose second-best PE is not next to the winner
  each_record(table, [&](uint32_t r) {
    for (int i = 0; i < kKohLines; ++i)
      load_row(table, field_text(k.inputs[i].id), k.masked[i], k.inputs[i].val);
    koh_respond(k);
    const float* w = k.grid[k.winner_row][k.winner_col].weights;
    double sum = 0.0;
    for (int line = 0; line < kKohLines; ++line) {
      if (k.masked[line] != 0) continue;
      const double d = static_cast<double>(k.inputs[line].val) - w[line];
      sum += d * d;
    }
    const double distance = std::sqrt(sum);
    total += distance;
    ++presented;
    apart += next_to(k, second_best(k), k.winner_row, k.winner_col) ? 0 : 1;
    ++hits[static_cast<std::size_t>(k.winner_row * k.cols + k.winner_col)];
    if (!report) return;
    std::printf("%8u  %10d  %10d  %10.6f\n", r, k.winner_row, k.winner_col, distance);
    if (csv.file != nullptr)
      std::fprintf(csv.file, "%u,%d,%d,%.9g\n", r, k.winner_row, k.winner_col, distance);
  });
  csv.close();
  TestTotals totals;
  totals.presented = presented;
  if (presented > 0) {
    totals.has_error = true;
    totals.mean_distance = total / presented;
    totals.topographic_error = static_cast<double>(apart) / presented;
  }
  if (!report) return totals;
  std::printf("\n%u records presented", presented);
  if (presented > 0) std::printf("; mean distance to the winner %.6f", total / presented);
  if (presented > 0)
    std::printf(
        "\nquantisation error %.6f (the mean distance to the winner); topographic error %.4f (%ld of %u "
        "records: the second-best PE is not next to the winner)",
        totals.mean_distance, totals.topographic_error, apart, presented);
  std::printf("\n\nHits (winners per PE, rows 0..%d down, columns 0..%d across)\n", k.rows - 1, k.cols - 1);
  const long most = *std::max_element(hits.begin(), hits.end());
  const int width = static_cast<int>(std::to_string(most).size());
  for (int r = 0; r < k.rows; ++r) {
    std::printf(" ");
    for (int c = 0; c < k.cols; ++c)
      std::printf(" %*ld", width, hits[static_cast<std::size_t>(r * k.cols + c)]);
    std::printf("\n");
  }
  return totals;
}
}  // namespace

void test_net(TrainState& state, const TestOptions& options) {
  if (state.paradigm == Paradigm::Bep)
    test_bep(state, options, true);
  else
    test_koh(state, options.csv_path, true);
}

void test_net(TrainState& state, const std::string& csv_path) {
  TestOptions options;
  options.csv_path = csv_path;
  test_net(state, options);
}

TestTotals test_totals(TrainState& state) {
  return state.paradigm == Paradigm::Bep ? test_bep(state, TestOptions{}, false) : test_koh(state, "", false);
}
