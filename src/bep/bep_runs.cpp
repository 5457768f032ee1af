#include "bep/bep_runs.h"

#include "bep/bep_cells.h"
#include "bep/bep_engine.h"
#include "bep/bep_record_loader.h"
#include "dbase/dbf_reader.h"

namespace {
// One complete sweep of run, polling after every step; false when a poll
// stopped it.
bool sweep(BepRun& run, BepNet& n, const BepRunHooks& h) {
  bool stopped = false;
  do {
    run.next_step(0);
    if (h.step_done != nullptr) h.step_done(h.ctx);
    if (h.output_done != nullptr && n.step_dir > 0 && n.step_layer == n.last_layer) h.output_done(h.ctx);
    if (h.stop != nullptr && h.stop(h.ctx)) stopped = true;
  } while (!(n.step_layer == 0 && n.step_dir == -1) && !stopped);
  // Also after a cut-off sweep: the next step is forward, one layer above.
  n.step_layer = static_cast<int16_t>(n.step_layer - 1);
  n.step_dir = 1;
  return !stopped;
}

// A run that went to its end: every ID column re-committed, then the final
// response.
void finish(BepNet& net, const BepRunHooks& h, bool stopped) {
  if (stopped) return;
  bep_recommit_ids(net);
  bep_respond_sweep(net);
  if (h.finished != nullptr) h.finished(h.ctx);
}
}  // namespace

// In a run of its own, so that the lanes of the layers are made once for
// the sweep.
void bep_respond_sweep(BepNet& n) {
  BepRun run(n);
  bep_respond_sweep(n, run);
}

void bep_respond_sweep(BepNet& n, BepRun& run) {
  n.step_dir = 1;
  for (n.step_layer = 0; n.step_layer <= n.last_layer; ++n.step_layer) {
    n.step_at_last = n.step_layer == n.last_layer ? 1 : 0;
    n.step_turned = 0;
    run.step(n.step_layer, 1, 0, n.step_at_last, 1);
  }
  n.step_layer = -1;
}

int bep_run_cycle(BepNet& net, const BepRunHooks& h) {
  bool stopped = false;
  {
    BepRun run(net);
    for (int pass = 0; pass < net.batch_cycle && !stopped; ++pass) {
      stopped = !sweep(run, net, h);
      if (h.sweep_done != nullptr) h.sweep_done(h.ctx, pass + 1);
    }
  }
  finish(net, h, stopped);
  return stopped ? 1 : 0;
}

int BepBatch::run(const BepRunHooks& h) {
  const BepNet& n = net_;
  const int32_t records = table_record_count(records_.table);
  const int64_t total = static_cast<int64_t>(n.batch_dbase) * records;
  bool stopped = false;
  records_.record = 0;
  {
    BepRun run(net_);
    // One pass reads every record once: nothing to keep.
    BepRunLoads loads(n.batch_dbase > 1 ? cache_bytes_ : 0);
    BepRunCells cells(net_);
    DbfReadAhead ahead(records_.table);
    cells_ = &cells;
    // Once the rows are resolved and re-committed, a load and its re-commit
    // change values only.
    bool settled = false;
    for (int64_t i = 0; i < total && !stopped; ++i) {
      if (h.record_start != nullptr) h.record_start(h.ctx, i);
      table_step(records_, 1);
      ++loaded_;
      if (settled) {
        run.change_values([&](BepNet& net) { loads.load(net, records_); });
      } else {
        run.change([&](BepNet& net) { loads.load(net, records_); });
      }
      for (int c = 0; c < n.batch_cycle && !stopped; ++c) stopped = !sweep(run, net_, h);
      if (settled) {
        run.change_values([&](BepNet&) { cells.recommit_values(); });
      } else {
        run.change([&](BepNet&) { cells.recommit_io_ids(); });
        settled = loads.resolved();
      }
      if (h.record_done != nullptr) h.record_done(h.ctx, i);
    }
    // The table's buffer holds the cursor's record, as after a pass read.
    if (loads.from_memory()) table_read_record(records_);
    cells_ = nullptr;
  }
  finish(net_, h, stopped);
  return stopped ? 1 : 0;
}

void BepBatch::settle_texts() {
  if (cells_ != nullptr) cells_->settle_texts();
}
