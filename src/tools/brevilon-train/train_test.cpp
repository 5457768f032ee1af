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
// in place when complete), or a stream given (standard output); closed (and
// checked) at the end.
struct CsvOut {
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
    if (file != nullptr && owned) std::fclose(file);
    abort_replace(pending);
  }
  void close() {
    if (file == nullptr) return;
    errno = 0;
    if (!owned) {
      const bool ok = std::fflush(file) == 0 && std::ferror(file) == 0;
      const int err = errno;
      file = nullptr;
      if (!ok)
        throw WriteFailure("cannot write standard output: " + file_error_text(err) + " (the CSV rows)");
      return;
    }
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

// One-of-N targets: at least two, each 0 or 1, one 1 per record.
struct Classes {
  bool one_of_n = true;
  std::vector<int> actual, predicted;  // per record, an index into the target rows
};

void test_bep(TrainState& state, const std::string& csv_path, std::FILE* csv_stream) {
  BepNet& n = state.bep;
  DbfTable& table = state.table;
  bep_workspace_opening(n, state.bep_ws);
  bep_workspace_refresh(n, state.bep_ws, 0);
  const BepRows rows = bep_rows(n);
  std::vector<int> targeted;  // indexes into rows.out
  for (std::size_t k = 0; k < rows.out.size(); ++k)
    if (rows.has_target[k]) targeted.push_back(static_cast<int>(k));

  std::printf("Rows: ");
  for (int i : rows.in)
    std::printf("in%d = field %d %s; ", i, field_number(field_text(n.cell_text[i][kInCol])),
                field_name_of(table, field_text(n.cell_text[i][kInCol])).c_str());
  for (std::size_t k = 0; k < rows.out.size(); ++k) {
    const int i = rows.out[k];
    if (rows.has_target[k])
      std::printf("target%d = field %d %s; ", i, field_number(field_text(n.cell_text[i][kOutCol])),
                  field_name_of(table, field_text(n.cell_text[i][kOutCol])).c_str());
  }
  std::printf("out = Layer%d\n", n.last_layer + 1);
  if (rows.out.empty())
    std::printf("(no PE of Layer%d is in use: a target row the table does not feed masks its output PE)\n",
                n.last_layer + 1);
  std::printf("\n");

  CsvOut csv(csv_path, csv_stream);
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
  std::printf("%s\n", head.c_str());
  if (csv.file != nullptr) std::fprintf(csv.file, "%s\n", csv_head.c_str());

  double total_error = 0.0;
  Classes classes;
  classes.one_of_n = targeted.size() >= 2;
  uint32_t presented = 0;
  std::string line, csv_line;
  bool first = true;
  each_record(table, [&](uint32_t r) {
    int16_t masks_before[kBepRows][2];
    for (int i = 0; i < kBepRows; ++i)
      masks_before[i][0] = n.cell_mask[i][kInCol], masks_before[i][1] = n.cell_mask[i][kOutCol];
    for (int i = 0; i < kBepRows; ++i)
      load_row(table, field_text(n.cell_text[i][kInCol]), n.cell_mask[i][kInCol], n.inputs[i].val);
    for (int i = 0; i < kBepRows; ++i)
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
    double sq = 0.0;
    int ones = 0, actual = -1, predicted = -1;
    float best = 0.0f;
    for (std::size_t t = 0; t < targeted.size(); ++t) {
      const int i = rows.out[static_cast<std::size_t>(targeted[t])];
      const float target = n.targets[i].val, out = n.pes[i][n.last_layer].out;
      value(target);
      const double d = static_cast<double>(target) - out;
      sq += d * d;
      if (target == 1.0f)
        ++ones, actual = static_cast<int>(t);
      else if (target != 0.0f)
        classes.one_of_n = false;
      if (predicted < 0 || out > best) best = out, predicted = static_cast<int>(t);
    }
    if (!targeted.empty()) {
      append_fixed(line, sq, 6, 10);
      append_shortest(csv_line, sq);
    }
    if (ones != 1) classes.one_of_n = false;
    classes.actual.push_back(actual);
    classes.predicted.push_back(predicted);
    total_error += sq;
    std::printf("%s\n", line.c_str());
    if (csv.file != nullptr) std::fprintf(csv.file, "%s\n", csv_line.c_str());
  });
  csv.close();

  std::printf("\n%u records presented\n", presented);
  if (targeted.empty() || presented == 0) return;
  std::printf("sum of squared errors %.6f; mean squared error %.6f (per record and output)\n", total_error,
              total_error / (static_cast<double>(presented) * static_cast<double>(targeted.size())));
  if (!classes.one_of_n) return;
  const std::size_t k = targeted.size();
  std::vector<long> matrix(k * k, 0);
  long right = 0;
  for (std::size_t r = 0; r < classes.actual.size(); ++r) {
    const auto a = static_cast<std::size_t>(classes.actual[r]),
               p = static_cast<std::size_t>(classes.predicted[r]);
    ++matrix[a * k + p];
    right += a == p;
  }
  std::printf("accuracy %.4f (%ld of %u records: the largest output is the target's 1)\n",
              static_cast<double>(right) / presented, right, presented);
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
}

void test_koh(TrainState& state, const std::string& csv_path, std::FILE* csv_stream) {
  KohNet& k = state.koh.net();
  DbfTable& table = state.table;
  CsvOut csv(csv_path, csv_stream);
  std::printf("  record  winner_row  winner_col    distance\n");
  if (csv.file != nullptr) std::fprintf(csv.file, "record,winner_row,winner_col,distance\n");
  std::vector<long> hits(static_cast<std::size_t>(k.rows * k.cols), 0);
  double total = 0.0;
  uint32_t presented = 0;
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
    ++hits[static_cast<std::size_t>(k.winner_row * k.cols + k.winner_col)];
    std::printf("%8u  %10d  %10d  %10.6f\n", r, k.winner_row, k.winner_col, distance);
    if (csv.file != nullptr)
      std::fprintf(csv.file, "%u,%d,%d,%.9g\n", r, k.winner_row, k.winner_col, distance);
  });
  csv.close();
  std::printf("\n%u records presented", presented);
  if (presented > 0) std::printf("; mean distance to the winner %.6f", total / presented);
  std::printf("\n\nHits (winners per PE, rows 0..%d down, columns 0..%d across)\n", k.rows - 1, k.cols - 1);
  const long most = *std::max_element(hits.begin(), hits.end());
  const int width = static_cast<int>(std::to_string(most).size());
  for (int r = 0; r < k.rows; ++r) {
    std::printf(" ");
    for (int c = 0; c < k.cols; ++c)
      std::printf(" %*ld", width, hits[static_cast<std::size_t>(r * k.cols + c)]);
    std::printf("\n");
  }
}
}  // namespace

void test_net(TrainState& state, const std::string& csv_path, std::FILE* csv_stream) {
  if (state.paradigm == Paradigm::Bep)
    test_bep(state, csv_path, csv_stream);
  else
    test_koh(state, csv_path, csv_stream);
}
