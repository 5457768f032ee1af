// The drawing-free runs: where they poll, what order they present records
// in, and where they leave the step state and the record number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bep/bep_cells.h"
#include "bep/bep_runs.h"
#include "bep/bep_session.h"
#include "core/app_state.h"
#include "dbase/training_db.h"
#include "kohonen/koh_engine.h"
#include "kohonen/koh_runs.h"
#include "kohonen/koh_session.h"
#include "support/dbf_bytes.h"
#include "support/scripted.h"

namespace {
using namespace testing_support;

struct Seen {
  int steps = 0;
  int outputs = 0, wrong_outputs = 0;
  int stop_after = -1;  // poll answers yes once this many steps are done
  std::vector<int> records;
  std::vector<int> counts;
  int finished = 0;
};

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
  s->records.push_back(app.db_record);
  s->counts.push_back(static_cast<int>(n % 3) + 1);
}
void note_finished(void* ctx) { ++static_cast<Seen*>(ctx)->finished; }

BepRunHooks bep_hooks(Seen& s) {
  BepRunHooks h;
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
  return write_table(dir, "large.dbf", dbf_bytes({{"N", 'N', 6}}, numbered_records(100000, 6)));
}

// Every record in file order, each pass, with its own values loaded.
void expect_every_record_twice(const Seen& s) {
  ASSERT_EQ(s.records.size(), 200000u);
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
