/*
 * Runs respond, cycle and batch on a loaded net by replaying the workspace steps around each run.
 * A BEP session opens the workspace, runs and then closes it, with the key of the mode passed to
 * both ends; a Kohonen session responds once first and then runs. The engines call back into the
 * hooks here with a Watch as their context, and through it the hooks feed errors to the PassLog
 * and units to the Progress. The stop hook polls the interrupt flag, and the count kept in the
 * Watch becomes the result's done.
 */
#include "tools/brevilon-train/train_sessions.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "bep/bep_runs.h"
#include "bep/bep_workspace_data.h"
#include "kohonen/koh_engine.h"
#include "kohonen/koh_runs.h"
#include "platform/pc_keys.h"
#include "tools/brevilon-train/train_args.h"

namespace {
// The context handed to the hooks as void*. It owns nothing: log, progress and net must outlive
// the run, and only the net pointer of the paradigm being run is set.
struct Watch {
  PassLog* log;
  Progress* progress;
  int32_t records;  // per pass, for a batch
  const BepNet* bep = nullptr;
  const KohNet* koh = nullptr;
  int64_t done = 0;
  // The output PEs in use, made at the first measure of a Cycle or of each
  // record of a batch (a record's load and the re-commit before it may
  // mask some); -1 until then.
  int outputs = -1;
  std::array<uint8_t, kBepRows> output_rows{};
};

bool stop_hook(void*) { return interrupted(); }

// The squared output error of the forward step just made on the output layer.
void bep_output_error(void* ctx) {
  auto* w = static_cast<Watch*>(ctx);
  const BepNet& n = *w->bep;
  int layer = n.last_layer;
  // Collects the unmasked rows of the output layer once, so later measures skip the mask scan.
  // With rows 0, 1 and 4 in use, output_rows starts 0, 1, 4 and outputs is 3.
  if (w->outputs < 0) {
    w->outputs = 0;
    for (int i = 0; i < kBepRows; ++i)
      if (n.cell_mask[i][id_col(layer)] == 0)
        w->output_rows[static_cast<size_t>(w->outputs++)] = static_cast<uint8_t>(i);
  }
  double sum = 0.0;
  for (int k = 0; k < w->outputs; ++k) {
    const int i = w->output_rows[static_cast<size_t>(k)];
    double d = static_cast<double>(n.targets[i].val) - n.pes[i][layer].out;
    sum += d * d;
  }
  w->log->add(sum);
}

// In a Cycle each sweep is a pass of its own, so every sweep ends one in the log.
void bep_sweep_hook(void* ctx, int) {
  auto* w = static_cast<Watch*>(ctx);
  w->log->end_pass();
  ++w->done;
  w->progress->tick();
}

// A pass ends when the first record of the next one starts: with 150 records, n = 150 closes the
// first pass. n = 0 is left out because nothing has been measured yet. The last pass has no
// following record, so batch_session ends it after the run.
void bep_record_start(void* ctx, int64_t n) {
  auto* w = static_cast<Watch*>(ctx);
  // Loading a record may change which output PEs are masked, so the row list is made afresh at the
  // next measure.
  w->outputs = -1;
  if (n > 0 && n % w->records == 0) w->log->end_pass();
}

void record_tick(void* ctx, int64_t) {
  auto* w = static_cast<Watch*>(ctx);
  ++w->done;
  w->progress->tick();
}

// The distance between the inputs and the winner's weights.
void koh_responded(void* ctx) {
  auto* w = static_cast<Watch*>(ctx);
  const KohNet& k = *w->koh;
  const float* weights = k.grid[k.winner_row][k.winner_col].weights;
  double sum = 0.0;
  for (int line = 0; line < kKohLines; ++line) {
    // Masked lines take no part in the distance; unmasked differences of 3 and 4 give 5.
    if (k.masked[line] != 0) continue;
    double d = static_cast<double>(k.inputs[line].val) - weights[line];
    sum += d * d;
  }
  w->log->add(std::sqrt(sum));
}

void koh_presentation_done(void* ctx) {
  auto* w = static_cast<Watch*>(ctx);
  w->log->end_pass();
  ++w->done;
  w->progress->tick();
}

void koh_record_loaded(void* ctx, int64_t i) {
  auto* w = static_cast<Watch*>(ctx);
  if (i > 0 && i % w->records == 0) w->log->end_pass();
}

// Runs after the opening respond and before any hook is set up, so a map with a radius of 0 is
// refused before training starts.
void require_neighbourhood(const KohNet& k) {
  if (koh_radius(k) == 0)
    throw BadInput("the Kohonen net has no neighbourhood defined (its Self rate is 0), so it cannot learn");
}

// The workspace opened on the net, and its cursor cell left by mode_key
// with nothing typed: the net as the mode finds it.
void bep_open_for(TrainState& s, uint16_t mode_key) {
  bep_workspace_opening(s.bep, s.bep_ws);
  bep_workspace_refresh(s.bep, s.bep_ws, 0);
  bep_leave_cursor_cell(s.bep, s.bep_ws, mode_key);
}

// The turn of the loop after the mode, then Esc leaves the workspace.
void bep_close_after(TrainState& s, uint16_t mode_key) {
  bep_workspace_refresh(s.bep, s.bep_ws, mode_key);
  bep_leave_cursor_cell(s.bep, s.bep_ws, key::Esc);
}
}  // namespace

void respond_session(TrainState& s) {
  // The map responds twice because opening the workspace and F2 each make it do so.
  if (s.paradigm == Paradigm::Koh) {
    koh_respond(s.koh.net());  // opening the workspace
    koh_respond(s.koh.net());  // F2
    return;
  }
  bep_open_for(s, key::F2);
  bep_respond_sweep(s.bep);
  bep_close_after(s, key::F2);
}

SessionResult cycle_session(TrainState& s, PassLog& log) {
  SessionResult result;
  if (s.paradigm == Paradigm::Koh) {
    KohNet& k = s.koh.net();
    koh_respond(k);
    require_neighbourhood(k);
    result.total = k.cycles;
    result.unit = "presentations";
    Progress progress(result.total, result.unit);
    // Records per pass stays 0: the hooks set for a cycle do not read it, while the batch hooks
    // divide by it.
    Watch watch{&log, &progress, 0};
    watch.koh = &k;
    KohRunHooks h;
    h.ctx = &watch;
    h.stop = stop_hook;
    h.responded = koh_responded;
    // The first presentation is reported through a separate hook, and both hooks point to the same
    // function so that it is counted and logged like the others.
    h.first_done = koh_presentation_done;
    h.presented = koh_presentation_done;
    result.stopped = koh_run_cycle(k, h) != 0;
    result.done = watch.done;
    return result;
  }
  result.total = s.bep.batch_cycle;
  result.unit = "sweeps";
  bep_open_for(s, key::F8);
  s.bep_ws.need_rebuild = 1;
  {
    // The inner scope ends the Progress, and so wipes its line, before the workspace is closed.
    Progress progress(result.total, result.unit);
    Watch watch{&log, &progress, 0};
    watch.bep = &s.bep;
    BepRunHooks h;
    h.ctx = &watch;
    h.stop = stop_hook;
    h.output_done = bep_output_error;
    h.sweep_done = bep_sweep_hook;
    result.stopped = bep_run_cycle(s.bep, h) != 0;
    result.done = watch.done;
  }
  s.bep_ws.need_rebuild = 1;
  bep_close_after(s, key::F8);
  return result;
}

SessionResult batch_session(TrainState& s, PassLog& log) {
  SessionResult result;
  int32_t records = table_record_count(s.table);
  if (s.paradigm == Paradigm::Koh) {
    KohNet& k = s.koh.net();
    koh_respond(k);
    require_neighbourhood(k);
    // Widened before multiplying, since 9999 passes over 300000 records are 2999700000, more than
    // 32 bits signed can hold.
    result.total = static_cast<int64_t>(k.dbase_batches) * records;
    result.unit = "records";
    result.records = records;
    result.passes = k.dbase_batches;
    Progress progress(result.total, result.unit);
    Watch watch{&log, &progress, records};
    watch.koh = &k;
    KohRunHooks h;
    h.ctx = &watch;
    h.stop = stop_hook;
    h.responded = koh_responded;
    h.record_loaded = koh_record_loaded;
    h.record_done = record_tick;
    result.stopped = koh_run_batch(k, s.cursor(), h) != 0;
    log.end_pass();
    result.done = watch.done;
    return result;
  }
  result.total = static_cast<int64_t>(s.bep.batch_dbase) * records;
  result.unit = "records";
  result.records = records;
  result.passes = s.bep.batch_dbase;
  bep_open_for(s, key::F9);
  {
    Progress progress(result.total, result.unit);
    Watch watch{&log, &progress, records};
    watch.bep = &s.bep;
    BepRunHooks h;
    h.ctx = &watch;
    h.stop = stop_hook;
    h.output_done = bep_output_error;
    h.record_start = bep_record_start;
    h.record_done = record_tick;
    BepBatch batch(s.bep, s.cursor());
    result.stopped = batch.run(h) != 0;
    // The refresh of the inputs and outputs is asked for only if a record was loaded; a run
    // stopped before its first record leaves the flag as it was.
    if (batch.records_loaded() > 0) s.bep_ws.io_refresh = 1;
    s.bep_ws.need_rebuild = 1;
    log.end_pass();
    result.done = watch.done;
  }
  bep_close_after(s, key::F9);
  return result;
}
