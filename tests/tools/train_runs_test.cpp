// The drawing-free runs: where they poll, what order they present records
// in, and where they leave the step state and the record number.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bep/bep_cells.h"
#include "bep/bep_engine.h"
#include "bep/bep_runs.h"
#include "bep/bep_session.h"
#include "core/app_state.h"
#include "core/random_unit.h"
#include "dbase/dbf_reader.h"
#include "dbase/field_assignment.h"
#include "dbase/training_db.h"
#include "kohonen/koh_engine.h"
#include "kohonen/koh_runs.h"
#include "kohonen/koh_session.h"
#include "support/dbf_bytes.h"
#include "support/scripted.h"

namespace {
using namespace testing_support;

// Drives the BEP and Kohonen cycle and batch runs through hooks that take notes, then checks the
// notes and the state left in the globals. A test makes its Scripted, sets up bep_net or koh_net,
// loads a table if it needs one, and passes hooks whose ctx is a Seen. During the run the step
// hook counts, and the stop hook answers from that same count, which is how a test picks the step
// at which a run ends. Tests that load a table release it at the end.
struct Seen {
  int steps = 0;
  int outputs = 0, wrong_outputs = 0;
  int stop_after = -1;  // poll answers yes once this many steps are done
  std::vector<int> records;
  std::vector<int> counts;
  int finished = 0;
};

// With the default of -1 this never asks for a stop; with 0 it says yes from the first poll. The
// >= keeps the answer at yes once the step is reached.
bool stop_after(void* ctx) {
  auto* s = static_cast<Seen*>(ctx);
  return s->stop_after >= 0 && s->steps >= s->stop_after;
}
void count_step(void* ctx) { ++static_cast<Seen*>(ctx)->steps; }
// Counts the output steps, and the output steps that were no forward step onto the output layer.
void count_output(void* ctx) {
  auto* s = static_cast<Seen*>(ctx);
  ++s->outputs;
  if (bep_net.step_dir <= 0 || bep_net.step_layer != bep_net.last_layer) ++s->wrong_outputs;
}
void note_record(void* ctx, int64_t n) {
  auto* s = static_cast<Seen*>(ctx);
  // The record number is read while the hook runs, so the list holds the record current at each
  // call, in order.
  s->records.push_back(app.db_record);
  s->counts.push_back(static_cast<int>(n % 3) + 1);
}
void note_finished(void* ctx) { ++static_cast<Seen*>(ctx)->finished; }

BepRunHooks bep_hooks(Seen& s) {
  BepRunHooks h;
  // The hooks keep a bare pointer to s, so s has to outlive the run they are passed to.
  h.ctx = &s;
  h.stop = stop_after;
  h.step_done = count_step;
  h.output_done = count_output;
  h.record_done = note_record;
  h.finished = note_finished;
  return h;
}

std::string three_records(const TempDir& dir) {
  return write_table(dir, "three.dbf",
                     dbf_bytes({{"A", 'N', 4}, {"B", 'N', 4}}, {"   1   2", "   3   4", "   5   6"}));
}

TEST(BepRuns, CycleSweepsAreTwiceTheLayersAndEndAtASweepStart) {
  Scripted sc;
  Seen s;
  bep_net.batch_cycle = 3;
  EXPECT_EQ(bep_run_cycle(bep_net, bep_hooks(s)), 0);
  EXPECT_EQ(s.steps, 3 * 8);
  EXPECT_EQ(s.outputs, 3);
  EXPECT_EQ(s.wrong_outputs, 0);
  EXPECT_EQ(s.finished, 1);
  EXPECT_EQ(bep_net.step_layer, -1);
  EXPECT_EQ(bep_net.step_dir, 1);
}

TEST(BepRuns, AStopEndsTheRunAfterTheCurrentStepAndTheNextStepIsForward) {
  Scripted sc;
  Seen s;
  s.stop_after = 3;  // during the forward half of the first sweep
  bep_net.batch_cycle = 999;
  EXPECT_EQ(bep_run_cycle(bep_net, bep_hooks(s)), 1);
  EXPECT_EQ(s.steps, 3);
  EXPECT_EQ(s.finished, 0);
  EXPECT_EQ(bep_net.step_layer, 1);  // one below the layer last done
  EXPECT_EQ(bep_net.step_dir, 1);
}

TEST(BepRuns, BatchPresentsTheRecordsInFileOrderEachPass) {
  Scripted sc;
  TempDir dir;
  bep_rebuild_text(bep_net);  // the ID cells name fields 1..22
  ASSERT_EQ(do_load_in(three_records(dir).c_str()), 1);
  app.db_record = 2;
  Seen s;
  bep_net.batch_dbase = 2;
  bep_net.batch_cycle = 2;
  bep_net.last_layer = 0;
  bep_net.layer_off = {0, 1, 1, 1};
  EXPECT_EQ(BepBatch(bep_net, *db_cursor()).run(bep_hooks(s)), 0);
  EXPECT_EQ(s.records, (std::vector<int>{1, 2, 3, 1, 2, 3}));
  EXPECT_EQ(s.steps, 6 * 2 * 2);
  EXPECT_EQ(app.db_record, 3);
  EXPECT_EQ(bep_net.inputs[0].val, 5.0f);
  EXPECT_EQ(bep_net.cell_mask[2][0], 1);  // field 3 does not exist
  db_release();
}

// A table past the 32,767 records a 16-bit number reaches, each record
// holding its own number in field 1.
std::string table_of_100000(const TempDir& dir) {
  // The field is six wide because 100000 needs all six digits.
  return write_table(dir, "large.dbf", dbf_bytes({{"N", 'N', 6}}, numbered_records(100000, 6)));
}

// Every record in file order, each pass, with its own values loaded.
void expect_every_record_twice(const Seen& s) {
  // A failed ASSERT leaves just this helper, so the loop never indexes a short list and the
  // calling test still reaches db_release.
  ASSERT_EQ(s.records.size(), 200000u);
  // Index 99999 expects record 100000, and index 100000 expects record 1 again, the start of the
  // second pass.
  for (size_t i = 0; i < s.records.size(); ++i)
    ASSERT_EQ(s.records[i], static_cast<int>(i % 100000) + 1) << i;
  EXPECT_EQ(app.db_record, 100000);
}

TEST(BepRuns, ATableOf100000RecordsTrainsEveryRecordEachPass) {
  Scripted sc;
  TempDir dir;
  bep_rebuild_text(bep_net);
  ASSERT_EQ(do_load_in(table_of_100000(dir).c_str()), 1);
  bep_net.batch_dbase = 2;
  bep_net.last_layer = 0;
  bep_net.layer_off = {0, 1, 1, 1};
  Seen s;
  BepRunHooks h = bep_hooks(s);
  h.record_done = [](void* ctx, int64_t n) {
    note_record(ctx, n);
    // The record's own number reached input row 0.
    if (bep_net.inputs[0].val != static_cast<float>(app.db_record))
      static_cast<Seen*>(ctx)->records.push_back(-1);
  };
  EXPECT_EQ(BepBatch(bep_net, *db_cursor()).run(h), 0);
  expect_every_record_twice(s);
  EXPECT_EQ(bep_net.inputs[0].val, 100000.0f);
  db_release();
}

KohRunHooks koh_hooks(Seen& s) {
  KohRunHooks h;
  h.ctx = &s;
  h.stop = stop_after;
  // A step here is one response of the net, so steps counts presentations, where the BEP hooks
  // count layers.
  h.responded = count_step;
  h.record_done = note_record;
  h.finished = note_finished;
  return h;
}

TEST(KohRuns, ATableOf100000RecordsTrainsEveryRecordEachPass) {
  Scripted sc;
  TempDir dir;
  ASSERT_EQ(do_load_in(table_of_100000(dir).c_str()), 1);
  koh_net.neighborhood[0] = 0.5f;
  koh_net.rows = koh_net.cols = 2;
  koh_net.dbase_batches = 2;
  Seen s;
  KohRunHooks h = koh_hooks(s);
  h.record_done = [](void* ctx, int64_t n) {
    note_record(ctx, n);
    if (koh_net.inputs[0].val != static_cast<float>(app.db_record))
      static_cast<Seen*>(ctx)->records.push_back(-1);
  };
  EXPECT_EQ(koh_run_batch(koh_net, *db_cursor(), h), 0);
  expect_every_record_twice(s);
  db_release();
}

TEST(KohRuns, ACycleOfOneCannotBeStopped) {
  Scripted sc;
  koh_net.neighborhood[0] = 0.5f;
  koh_net.cycles = 1;
  Seen s;
  s.stop_after = 0;
  EXPECT_EQ(koh_run_cycle(koh_net, koh_hooks(s)), 0);
  EXPECT_EQ(s.steps, 1);
  EXPECT_EQ(s.finished, 1);
}

TEST(KohRuns, ACycleStopsAfterThePresentationThatSawTheKey) {
  Scripted sc;
  koh_net.neighborhood[0] = 0.5f;
  koh_net.cycles = 999;
  Seen s;
  s.stop_after = 4;
  EXPECT_EQ(koh_run_cycle(koh_net, koh_hooks(s)), 1);
  EXPECT_EQ(s.steps, 4);
  EXPECT_EQ(s.finished, 0);
}

TEST(KohRuns, BatchStartsWithRecord1AndEndsOnTheLast) {
  Scripted sc;
  TempDir dir;
  ASSERT_EQ(do_load_in(three_records(dir).c_str()), 1);
  app.db_record = 2;
  koh_net.neighborhood[0] = 0.5f;
  koh_net.dbase_batches = 2;
  koh_net.cycles = 3;
  Seen s;
  EXPECT_EQ(koh_run_batch(koh_net, *db_cursor(), koh_hooks(s)), 0);
  EXPECT_EQ(s.records, (std::vector<int>{1, 2, 3, 1, 2, 3}));
  EXPECT_EQ(s.steps, 18);
  EXPECT_EQ(app.db_record, 3);
  EXPECT_EQ(koh_net.inputs[1].val, 6.0f);
  EXPECT_EQ(koh_net.masked[2], 1);  // field 3 does not exist
  db_release();
}

// 10 records 9999 times over: 99,990 steps, past what a 16-bit count holds;
// the run still starts with record 1 when record 5 was current.
TEST(KohRuns, ABatchOfMoreThan32767StepsRunsToItsEnd) {
  Scripted sc;
  TempDir dir;
  std::vector<std::string> records;
  for (int r = 1; r <= 10; ++r) records.push_back(std::string(3, ' ') + std::to_string(r % 10));
  ASSERT_EQ(do_load_in(write_table(dir, "ten.dbf", dbf_bytes({{"A", 'N', 4}}, records)).c_str()), 1);
  app.db_record = 5;
  koh_net.rows = 1;
  koh_net.cols = 1;
  koh_net.neighborhood[0] = 0.5f;
  koh_net.dbase_batches = 9999;
  koh_net.cycles = 1;
  Seen s;
  EXPECT_EQ(koh_run_batch(koh_net, *db_cursor(), koh_hooks(s)), 0);
  EXPECT_EQ(s.steps, 99990);
  ASSERT_EQ(s.records.size(), 99990u);
  EXPECT_EQ(s.records.front(), 1);
  EXPECT_EQ(s.records.back(), 10);
  EXPECT_EQ(app.db_record, 10);
  EXPECT_EQ(s.finished, 1);
  db_release();
}

TEST(KohRuns, BatchOnAnEmptyTablePresentsNothing) {
  Scripted sc;
  TempDir dir;
  ASSERT_EQ(do_load_in(write_table(dir, "empty.dbf", dbf_bytes({{"A", 'N', 4}}, {})).c_str()), 1);
  koh_net.neighborhood[0] = 0.5f;
  Seen s;
  EXPECT_EQ(koh_run_batch(koh_net, *db_cursor(), koh_hooks(s)), 0);
  EXPECT_EQ(s.steps, 0);
  EXPECT_EQ(app.db_record, 0);
  EXPECT_EQ(s.finished, 1);
  db_release();
}

}  // namespace

namespace {
// 300 records of four numeric fields: most in the plain shape, some that
// take the general conversion (a plus sign, an exponent, blanks, a bad
// text); the table's records need 300 * (4 * 4 + 1) bytes kept as floats.
std::vector<std::string> mixed_records() {
  std::vector<std::string> records;
  const char* odd[] = {"  +0.5", "  1e-1", "      ", " 0.2  ", "  abc "};
  for (int r = 0; r < 300; ++r) {
    std::string text;
    for (int f = 0; f < 4; ++f) {
      char cell[8];
      if ((r * 4 + f) % 37 == 0)
        std::snprintf(cell, sizeof cell, "%s", odd[(r + f) % 5]);
      else
        std::snprintf(cell, sizeof cell, "%6.3f", static_cast<double>(((r * 7 + f * 13) % 41) - 20) / 23.0);
      text += cell;
    }
    records.push_back(text);
  }
  return records;
}

const std::vector<DbfFieldSpec> kMixedFields = {{"A", 'N', 6}, {"B", 'N', 6}, {"C", 'N', 6}, {"D", 'N', 6}};
constexpr std::size_t kMixedBytes = 300 * (4 * sizeof(float) + 1);

// The table's records rewritten: every value another.
void rewrite_records(const std::string& path) {
  std::vector<std::string> records = mixed_records();
  for (std::string& r : records)
    for (char& c : r)
      if (c >= '1' && c <= '8') ++c;
  const std::vector<uint8_t> bytes = dbf_bytes(kMixedFields, records);
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
}

struct Trained {
  std::vector<uint8_t> net;
  float first_field = 0.0f;  // of the record in the table's buffer afterwards
};

// A two-layer net over the table, two passes, with the records kept in at
// most cache_bytes; with rewrite, the table is rewritten before the second
// pass.
Trained bep_batch(const std::string& path, std::size_t cache_bytes, bool rewrite) {
  Scripted sc;
  bep_rebuild_text(bep_net);
  seed_random(program_random(), 7);
  for (int r = 0; r < kBepRows; ++r)
    for (int layer = 0; layer < 2; ++layer) bep_randomize_pe(bep_net, r, layer, program_random());
  bep_net.last_layer = 1;
  bep_net.layer_off = {0, 0, 1, 1};
  bep_net.batch_dbase = 2;
  Trained t;
  EXPECT_EQ(do_load_in(path.c_str()), 1);
  static std::string rewrite_path;
  rewrite_path = rewrite ? path : "";
  BepRunHooks h;
  h.record_start = [](void*, int64_t n) {
    if (n == 300 && !rewrite_path.empty()) rewrite_records(rewrite_path);
  };
  EXPECT_EQ(BepBatch(bep_net, *db_cursor(), cache_bytes).run(h), 0);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&bep_net);
  t.net.assign(bytes, bytes + sizeof bep_net);
  char type = 0;
  t.first_field = field_value(dbf_field_bytes(*app.db_table, 1, type));
  db_release();
  return t;
}
}  // namespace

// A batch keeps its records as floats when the table fits, and streams
// them as before otherwise: the nets are the same, byte for byte, and the
// table's buffer holds the last record either way. The records kept are
// those first read: a table rewritten during the run is not read again.
TEST(BepRuns, BatchesOfKeptAndOfStreamedRecordsTrainTheSameNet) {
  TempDir dir;
  const std::string path = write_table(dir, "mixed.dbf", dbf_bytes(kMixedFields, mixed_records()));
  const Trained kept = bep_batch(path, kMixedBytes, false);
  const Trained streamed = bep_batch(path, kMixedBytes - 1, false);
  const Trained none = bep_batch(path, 0, false);
  EXPECT_EQ(kept.net, streamed.net);
  EXPECT_EQ(kept.net, none.net);
  EXPECT_EQ(kept.first_field, streamed.first_field);
  const float last = field_value(mixed_records().back().substr(0, 6));
  EXPECT_EQ(kept.first_field, last);
  // Rewritten before the second pass: only the streaming batch sees it.
  const Trained kept_rewritten = bep_batch(path, kMixedBytes, true);
  EXPECT_EQ(kept_rewritten.net, kept.net);
  write_table(dir, "mixed.dbf", dbf_bytes(kMixedFields, mixed_records()));
  const Trained streamed_rewritten = bep_batch(path, 0, true);
  EXPECT_NE(streamed_rewritten.net, kept.net);
}

TEST(KohRuns, BatchesOfKeptAndOfStreamedRecordsTrainTheSameMap) {
  TempDir dir;
  const std::string path = write_table(dir, "mixed.dbf", dbf_bytes(kMixedFields, mixed_records()));
  auto train = [&](std::size_t cache_bytes) {
    Scripted sc;
    EXPECT_EQ(do_load_in(path.c_str()), 1);
    koh_net.rows = 4;
    koh_net.cols = 5;
    koh_net.neighborhood[0] = 0.5f;
    koh_net.neighborhood[1] = 0.25f;
    koh_net.dbase_batches = 3;
    koh_net.auto_pe_norm = 1;
    for (int line = 4; line < kKohLines; ++line) koh_net.masked[line] = 1;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 5; ++c)
        for (int k = 0; k < kKohLines; ++k)
          koh_net.grid[r][c].weights[k] = static_cast<float>((r * 5 + c + k) % 7) / 7.0f;
    EXPECT_EQ(koh_run_batch(koh_net, *db_cursor(), KohRunHooks{}, cache_bytes), 0);
    std::vector<float> weights;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 5; ++c)
        weights.insert(weights.end(), koh_net.grid[r][c].weights, koh_net.grid[r][c].weights + kKohLines);
    db_release();
    return weights;
  };
  const std::vector<float> kept = train(kMixedBytes);
  const std::vector<float> streamed = train(kMixedBytes - 1);
  ASSERT_EQ(kept.size(), streamed.size());
  EXPECT_NE(kept[0], 0.0f);  // the map learnt from the records
  EXPECT_EQ(0, std::memcmp(kept.data(), streamed.data(), kept.size() * sizeof(float)));
}
