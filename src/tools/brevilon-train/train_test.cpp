#include "tools/brevilon-train/train_test.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bep/bep_cells.h"
#include "bep/bep_engine.h"
#include "bep/bep_record_loader.h"
#include "bep/bep_runs.h"
#include "bep/bep_workspace_data.h"
#include "core/replace_file.h"
#include "dbase/dbf_reader.h"
#include "dbase/field_assignment.h"
#include "kohonen/koh_engine.h"
#include "kohonen/koh_record_loader.h"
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

// " %10.5f" of a float, printf's digits: v * 1e5 is exact in double (24 +
// 17 bits), and rounding it to an integer (to even) is how printf rounds
// the exact decimal value. Values of 1e10 and more take to_chars.
void append_fixed5(std::string& line, float v) {
  const double scaled = static_cast<double>(v) * 100000.0;
  if (!(std::fabs(scaled) < 1e15)) return append_fixed(line, v, 5, 10);
  auto u = static_cast<uint64_t>(std::llrint(std::fabs(scaled)));
  char text[32];
  int p = sizeof text;
  for (int i = 0; i < 5; ++i) {
    text[--p] = static_cast<char>('0' + u % 10);
    u /= 10;
  }
  text[--p] = '.';
  do {
    text[--p] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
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

// One-of-N targets: at least two, each 0 or 1, one 1 per record; the
// confusion matrix counted as the records go (rows: the target's 1,
// columns: the largest output).
struct Classes {
  bool one_of_n = true;
  std::size_t k = 0;
  std::vector<long> matrix;  // k * k
  long right = 0;
};

void test_bep(TrainState& state, const std::string& csv_path) {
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

  CsvOut csv(csv_path);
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
  classes.k = targeted.size();
  classes.matrix.assign(classes.k * classes.k, 0);
  uint32_t presented = 0;
  std::string line, csv_line;
  const bool csv_on = csv.file != nullptr;
  bool first = true;
  // The records' rows resolved once (a row whose field cannot feed it is
  // masked, at the first record), then the forward sweeps in one run.
  BepRunLoads loads;
  BepRun run(n);
  each_record(table, [&](uint32_t r) {
    run.change([&](BepNet& net) {
      loads.load(net, table);
      // Loading the first record re-commits the In and Out IDs, as a load
      // that masks a row does.
      if (first) bep_recommit_io_ids(net);
    });
    first = false;
    bep_respond_sweep(n, run);
    ++presented;
    char number[16];
    std::snprintf(number, sizeof number, "%8u", r);
    line = number;
    if (csv_on) csv_line = std::to_string(r);
    auto value = [&](float v) {
      append_fixed5(line, v);
      if (csv_on) append_shortest(csv_line, v);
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
      if (csv_on) append_shortest(csv_line, sq);
    }
    if (ones != 1) classes.one_of_n = false;
    if (classes.one_of_n) {
      const auto a = static_cast<std::size_t>(actual), p = static_cast<std::size_t>(predicted);
      ++classes.matrix[a * classes.k + p];
      classes.right += a == p;
    }
    total_error += sq;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    if (csv_on) {
      csv_line += '\n';
      std::fwrite(csv_line.data(), 1, csv_line.size(), csv.file);
    }
  });
  csv.close();

  std::printf("\n%u records presented\n", presented);
  if (targeted.empty() || presented == 0) return;
  std::printf("sum of squared errors %.6f; mean squared error %.6f (per record and output)\n", total_error,
              total_error / (static_cast<double>(presented) * static_cast<double>(targeted.size())));
  if (!classes.one_of_n) return;
  const std::size_t k = classes.k;
  const std::vector<long>& matrix = classes.matrix;
  const long right = classes.right;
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

void test_koh(TrainState& state, const std::string& csv_path) {
  KohNet& k = state.koh.net();
  DbfTable& table = state.table;
  CsvOut csv(csv_path);
  std::printf("  record  winner_row  winner_col    distance\n");
  if (csv.file != nullptr) std::fprintf(csv.file, "record,winner_row,winner_col,distance\n");
  std::vector<long> hits(static_cast<std::size_t>(k.rows * k.cols), 0);
  double total = 0.0;
  uint32_t presented = 0;
  // The lines resolved once, then the responses in one run (its turned
  // copy of the weights is made once: nothing here moves a weight).
  KohRunLoads loads;
  KohRun run(k);
  std::string line;
  each_record(table, [&](uint32_t r) {
    loads.load(k, table);
    run.respond();
    const float* w = k.grid[k.winner_row][k.winner_col].weights;
    double sum = 0.0;
    for (int l = 0; l < kKohLines; ++l) {
      if (k.masked[l] != 0) continue;
      const double d = static_cast<double>(k.inputs[l].val) - w[l];
      sum += d * d;
    }
    const double distance = std::sqrt(sum);
    total += distance;
    ++presented;
    ++hits[static_cast<std::size_t>(k.winner_row * k.cols + k.winner_col)];
    char text[96];
    std::snprintf(text, sizeof text, "%8u  %10d  %10d", r, k.winner_row, k.winner_col);
    line = text;
    line += ' ';  // "  %10.6f"
    append_fixed(line, distance, 6, 10);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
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

void test_net(TrainState& state, const std::string& csv_path) {
  if (state.paradigm == Paradigm::Bep)
    test_bep(state, csv_path);
  else
    test_koh(state, csv_path);
}
