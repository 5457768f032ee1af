#include "kohonen/koh_runs.h"

#include "core/app_state.h"
#include "dbase/db_record_count.h"
#include "dbase/training_db.h"
#include "kohonen/koh_engine.h"
#include "kohonen/koh_net.h"
#include "kohonen/koh_record_loader.h"

namespace {
// The table read ahead for the batch, however its loop ends.
struct ReadAhead {
  ReadAhead() { db_read_ahead(true); }
  ~ReadAhead() { db_read_ahead(false); }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
};

bool polled_stop(const KohRunHooks& h) { return h.stop != nullptr && h.stop(h.ctx); }

void call(void (*hook)(void*), void* ctx) {
  if (hook != nullptr) hook(ctx);
}

// The presentations of one record; true when a poll stopped them.
bool present_record(const KohRunHooks& h, int32_t pass) {
  const int cycles = koh_net.cycles;
  if (h.presenting != nullptr) h.presenting(h.ctx, pass, 1);
  koh_learn(h, true);
  call(h.first_done, h.ctx);
  bool stop = polled_stop(h);
  for (int n = 2; n <= cycles && !stop; ++n) {
    if (h.presenting != nullptr) h.presenting(h.ctx, pass, n);
    koh_learn(h, false);
    call(h.presented, h.ctx);
    stop = polled_stop(h);
  }
  // A key pressed during the last presentation is caught as well.
  if (!stop) stop = polled_stop(h);
  return stop;
}
}  // namespace

void koh_learn(const KohRunHooks& h, bool show) {
  koh_respond();
  call(h.responded, h.ctx);
  koh_update(show);
}

int koh_run_cycle(const KohRunHooks& h) {
  KohRun run;
  const int cycles = koh_net.cycles;
  if (h.presenting != nullptr) h.presenting(h.ctx, 0, 1);
  koh_learn(h, true);
  call(h.first_done, h.ctx);
  // The first presentation is not polled, so a run of one cannot be stopped.
  bool stop = false;
  for (int n = 2; n <= cycles && !stop; ++n) {
    if (h.presenting != nullptr) h.presenting(h.ctx, 0, n);
    koh_learn(h, false);
    call(h.presented, h.ctx);
    stop = polled_stop(h);
  }
  if (stop) return 1;
  // The winner then matches the final weights.
  koh_respond();
  call(h.finished, h.ctx);
  return 0;
}

int koh_run_batch(const KohRunHooks& h) {
  KohRun run;
  int32_t records = db_record_count();
  int64_t total = static_cast<int64_t>(koh_net.dbase_batches) * records;
  bool stop = false;
  app.db_record = 0;
  {
    ReadAhead scope;
    for (int64_t i = 0; i < total && !stop; ++i) {
      int32_t pass = static_cast<int32_t>(i / records + 1);
      if (db_step(1) == 0) continue;
      koh_load_record();
      if (h.record_loaded != nullptr) h.record_loaded(h.ctx, i);
      stop = present_record(h, pass);
      if (h.record_done != nullptr) h.record_done(h.ctx, i);
    }
  }
  if (stop) return 1;
  koh_respond();
  call(h.finished, h.ctx);
  return 0;
}
