#include "kohonen/koh_runs.h"

#include "dbase/dbf_reader.h"
#include "kohonen/koh_engine.h"
#include "kohonen/koh_record_loader.h"

namespace {

bool polled_stop(const KohRunHooks& h) { return h.stop != nullptr && h.stop(h.ctx); }

void call(void (*hook)(void*), void* ctx) {
  if (hook != nullptr) hook(ctx);
}

void learn(KohRun& run, const KohRunHooks& h, bool show) {
  run.respond();
  call(h.responded, h.ctx);
  run.update(show);
}

// The presentations of one record; true when a poll stopped them.
bool present_record(KohRun& run, const KohRunHooks& h, int32_t pass) {
  const int cycles = run.net().cycles;
  if (h.presenting != nullptr) h.presenting(h.ctx, pass, 1);
  learn(run, h, true);
  call(h.first_done, h.ctx);
  bool stop = polled_stop(h);
  for (int n = 2; n <= cycles && !stop; ++n) {
    if (h.presenting != nullptr) h.presenting(h.ctx, pass, n);
    learn(run, h, false);
    call(h.presented, h.ctx);
    stop = polled_stop(h);
  }
  // A key pressed during the last presentation is caught as well.
  if (!stop) stop = polled_stop(h);
  return stop;
}
}  // namespace

void koh_learn(KohNet& net, const KohRunHooks& h, bool show) {
  koh_respond(net);
  call(h.responded, h.ctx);
  koh_update(net, show);
}

int koh_run_cycle(KohNet& net, const KohRunHooks& h) {
  KohRun run(net);
  const int cycles = net.cycles;
  if (h.presenting != nullptr) h.presenting(h.ctx, 0, 1);
  learn(run, h, true);
  call(h.first_done, h.ctx);
  // The first presentation is not polled, so a run of one cannot be stopped.
  bool stop = false;
  for (int n = 2; n <= cycles && !stop; ++n) {
    if (h.presenting != nullptr) h.presenting(h.ctx, 0, n);
    learn(run, h, false);
    call(h.presented, h.ctx);
    stop = polled_stop(h);
  }
  if (stop) return 1;
  // The winner then matches the final weights.
  run.respond();
  call(h.finished, h.ctx);
  return 0;
}

int koh_run_batch(KohNet& net, TableCursor records, const KohRunHooks& h, std::size_t record_cache_bytes) {
  KohRun run(net);
  const int32_t count = table_record_count(records.table);
  const int64_t total = static_cast<int64_t>(net.dbase_batches) * count;
  bool stop = false;
  records.record = 0;
  {
    // One pass reads every record once: nothing to keep.
    KohRunLoads loads(net.dbase_batches > 1 ? record_cache_bytes : 0);
    DbfReadAhead ahead(records.table);
    for (int64_t i = 0; i < total && !stop; ++i) {
      int32_t pass = static_cast<int32_t>(i / count + 1);
      if (table_step(records, 1) == 0) continue;
      loads.load(net, records);
      if (h.record_loaded != nullptr) h.record_loaded(h.ctx, i);
      stop = present_record(run, h, pass);
      if (h.record_done != nullptr) h.record_done(h.ctx, i);
    }
    // The table's buffer holds the cursor's record, as after a pass read.
    if (loads.from_memory()) table_read_record(records);
  }
  if (stop) return 1;
  run.respond();
  call(h.finished, h.ctx);
  return 0;
}
