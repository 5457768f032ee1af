#include "bep/bep_runs.h"

#include "bep/bep_cells.h"
#include "bep/bep_engine.h"
#include "bep/bep_net.h"
#include "bep/bep_record_loader.h"
#include "core/app_state.h"
#include "dbase/db_record_count.h"
#include "dbase/training_db.h"

namespace {
// One complete sweep, polling after every step; false when a poll stopped it.
bool sweep(const BepRunHooks& h) {
  BepNet& n = bep_net;
  bool stopped = false;
  do {
    bep_next_step(0);
    if (h.step_done != nullptr) h.step_done(h.ctx);
    if (h.output_done != nullptr && n.step_dir > 0 && n.step_layer == n.last_layer) h.output_done(h.ctx);
    if (h.stop != nullptr && h.stop(h.ctx)) stopped = true;
  } while (!(n.step_layer == 0 && n.step_dir == -1) && !stopped);
  // Also after a cut-off sweep: the next step is forward, one layer above.
  n.step_layer = static_cast<int16_t>(n.step_layer - 1);
  n.step_dir = 1;
  return !stopped;
}

// A batch's hold on the table and the cells, let go however the loop ends
// (a hook may leave it by an exception).
struct BatchScope {
  BatchScope() {
    db_read_ahead(true);
    bep_begin_run_recommits();
    bep_begin_run_loads();
  }
  ~BatchScope() {
    bep_end_run_loads();
    bep_end_run_recommits();
    db_read_ahead(false);
  }
  BatchScope(const BatchScope&) = delete;
  BatchScope& operator=(const BatchScope&) = delete;
};

void finish(const BepRunHooks& h, bool stopped) {
  if (!stopped) {
    bep_recommit_ids();
    bep_respond_sweep();
    if (h.finished != nullptr) h.finished(h.ctx);
  }
  bep_run.need_rebuild = 1;
}
}  // namespace

void bep_respond_sweep() {
  BepNet& n = bep_net;
  n.step_dir = 1;
  for (n.step_layer = 0; n.step_layer <= n.last_layer; ++n.step_layer) {
    n.step_at_last = n.step_layer == n.last_layer ? 1 : 0;
    n.step_turned = 0;
    bep_step(n.step_layer, 1, 0, n.step_at_last, 1);
  }
  n.step_layer = -1;
}

int bep_run_cycle(const BepRunHooks& h) {
  BepRun run;
  bool stopped = false;
  for (int pass = 0; pass < bep_net.batch_cycle && !stopped; ++pass) {
    stopped = !sweep(h);
    if (h.sweep_done != nullptr) h.sweep_done(h.ctx, pass + 1);
  }
  finish(h, stopped);
  return stopped ? 1 : 0;
}

int bep_run_batch(const BepRunHooks& h) {
  BepRun run;
  const BepNet& n = bep_net;
  int32_t records = db_record_count();
  int64_t total = static_cast<int64_t>(n.batch_dbase) * records;
  bool stopped = false;
  app.db_record = 0;
  {
    BatchScope scope;
    for (int64_t i = 0; i < total && !stopped; ++i) {
      if (h.record_start != nullptr) h.record_start(h.ctx, i);
      db_step(1);
      bep_load_record();
      for (int c = 0; c < n.batch_cycle && !stopped; ++c) stopped = !sweep(h);
      bep_recommit_io_ids_in_run();
      if (h.record_done != nullptr) h.record_done(h.ctx, i);
    }
  }
  finish(h, stopped);
  return stopped ? 1 : 0;
}
