// One record step without its sweeps: the record number moved on with
// wrap-around, the record read from the file, its fields loaded into the
// inputs and targets. The table: 10,000 records of 22 numeric fields.
// batch:1 is the step as a BEP Batch takes it: the table read ahead in
// blocks, the rows resolved at the first load, and after each record the
// re-commit of the In and Out ID columns. batch:0 is stepping with the
// keys: each record read by itself, the rows resolved at every load.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "bep/bep_cells.h"
#include "bep/bep_record_loader.h"
#include "bep/bep_session.h"
#include "core/app_state.h"
#include "dbase/dbf_reader.h"
#include "dbase/training_db.h"

namespace {

std::atomic<long> allocations{0};

constexpr int kRecords = 10000;
constexpr int kFields = 22;
constexpr int kWidth = 9;  // N(9,4)

void put16(std::vector<uint8_t>& b, size_t at, unsigned v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

std::string write_table() {
  size_t header_len = 32 + 32 * kFields + 1;
  size_t record_len = 1 + kFields * kWidth;
  std::vector<uint8_t> b(header_len, 0);
  b[0] = 0x03;
  b[1] = 124;
  b[2] = 5;
  b[3] = 17;
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>((kRecords >> (8 * i)) & 0xFF);
  put16(b, 8, static_cast<unsigned>(header_len));
  put16(b, 10, static_cast<unsigned>(record_len));
  for (int f = 0; f < kFields; ++f) {
    uint8_t* d = &b[32 + 32 * f];
    std::snprintf(reinterpret_cast<char*>(d), 11, "F%d", f + 1);
    d[11] = 'N';
    d[16] = kWidth;
    d[17] = 4;
  }
  b[header_len - 1] = 0x0D;
  char field[kWidth + 1];
  for (int r = 0; r < kRecords; ++r) {
    b.push_back(' ');
    for (int f = 0; f < kFields; ++f) {
      std::snprintf(field, sizeof field, "%9.4f", ((r * 31 + f * 7) % 2000) / 1000.0 - 1.0);
      b.insert(b.end(), field, field + kWidth);
    }
  }
  b.push_back(0x1A);
  std::string path = "/tmp/brevilon-dbase-bench-" + std::to_string(getpid()) + ".dbf";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return "";
  bool written = std::fwrite(b.data(), 1, b.size(), out) == b.size();
  if (std::fclose(out) != 0 || !written) return "";
  return path;
}

void BM_DbRecordStep(benchmark::State& state) {
  std::string path = write_table();
  bep_defaults();
  char id[8];
  for (int r = 0; r < kBepRows; ++r) {
    std::snprintf(id, sizeof id, "%d", r + 1);
    set_text(bep_net.cell_text[r][1], id);
    set_text(bep_net.cell_text[r][11], id);
  }
  if (!do_load_in(path.c_str())) {
    state.SkipWithError("table did not open");
    return;
  }
  const bool batch = state.range(0) != 0;
  // A batch's record steps: read ahead, the rows resolved once and the In
  // and Out columns re-committed after every record.
  DbfTable& table = *app.db_table;
  dbf_set_read_ahead(table, batch);
  std::optional<BepRunLoads> loads;
  std::optional<BepRunCells> cells;
  if (batch) {
    loads.emplace();
    cells.emplace(bep_net);
  }
  long before = allocations.load();
  for (auto _ : state) {
    db_step(1);
    if (!batch) {
      bep_load_record();
    } else {
      if (db_read_current_record()) loads->load(bep_net, table);
      cells->recommit_io_ids();
    }
    benchmark::DoNotOptimize(bep_net.inputs[21].val);
  }
  cells.reset();
  dbf_set_read_ahead(table, false);
  long allocs = allocations.load() - before;
  state.counters["allocs_per_step"] = benchmark::Counter(static_cast<double>(allocs) /
                                                         static_cast<double>(state.iterations()));
  db_release();
  std::remove(path.c_str());
}
BENCHMARK(BM_DbRecordStep)->ArgName("batch")->Arg(0)->Arg(1);

}  // namespace

// Counts every allocation, so that the step can show it makes none.
void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
