#include "kohonen/koh_modes.h"

#include <cstdint>
#include <cstdio>

#include "kohonen/koh_engine.h"
#include "kohonen/koh_net.h"
#include "kohonen/koh_runs.h"
#include "kohonen/koh_screen.h"
#include "core/app_state.h"
#include "tui/notices.h"
#include "tui/keys.h"
#include "tui/screen.h"

namespace {
struct ModeRun {
  int32_t pass = 0;
  int n = 0;  // the presentation of the current pattern, from 1
};

bool key_waiting(void*) { return key_pending(); }

bool refused() {
  if (koh_radius() != 0) return false;
  message_box("No Neighborhood Defined...", 0);
  return true;
}

void cycle_text(const ModeRun& run) {
  char text[64];
  std::snprintf(text, sizeof text, "  Cycle: %-d -> %-d  ", run.n, koh_net.cycles);
  koh_write_row24(text);
}

void batch_text(const ModeRun& run) {
  char text[96];
  std::snprintf(text, sizeof text, "  Dbase Batch: %-d -> %-d  Cycle: %-d -> %-d  ",
                static_cast<int>(run.pass), koh_net.dbase_batches, run.n, koh_net.cycles);
  koh_write_row24(text);
}

void cycle_presenting(void* ctx, int32_t, int n) {
  auto& run = *static_cast<ModeRun*>(ctx);
  run.n = n;
  if (n == 1) koh_clear_row24();
  cycle_text(run);
}

void batch_presenting(void* ctx, int32_t pass, int n) {
  auto& run = *static_cast<ModeRun*>(ctx);
  run.pass = pass;
  run.n = n;
  batch_text(run);
}

// The first presentation of a pattern shows its winner before the update
// marks the neighbourhood; later ones leave the grid as it is.
void responded(void* ctx) {
  if (static_cast<ModeRun*>(ctx)->n == 1) koh_draw_grid(false);
}

void presented(void*) {
  koh_draw_header();
  koh_draw_column(KohColumn::Weights);
}

void record_loaded(void*, int64_t) {
  koh_draw_column(KohColumn::In);
  koh_draw_status();
}

void record_done(void*, int64_t) { koh_draw_grid(false); }

void done_message(const char* text) {
  koh_clear_row24();
  koh_write_row24(text);
  wait_key_available();
}

void cycle_finished(void*) { done_message("  Cycle Done... "); }

void batch_finished(void*) {
  koh_draw_grid(false);
  done_message("  Dbase Batch Done... ");
}

KohRunHooks mode_hooks(ModeRun& run) {
  KohRunHooks h;
  h.ctx = &run;
  h.stop = key_waiting;
  h.responded = responded;
  h.first_done = presented;
  h.presented = presented;
  return h;
}
}  // namespace

void koh_trace() {
  if (refused()) return;
  koh_clear_row24();
  koh_write_row24("  Trace...");
  // The grid still shows the last winner; the marks go over it.
  koh_learn(KohRunHooks{}, true);
  wait_key_available();
  koh_draw_grid(false);
  koh_draw_key_legend();
}

void koh_cycle() {
  if (refused()) return;
  ModeRun run;
  KohRunHooks h = mode_hooks(run);
  h.presenting = cycle_presenting;
  h.finished = cycle_finished;
  // A key that stopped the run is taken, not acted on.
  if (koh_run_cycle(h) != 0) get_key(1);
  koh_draw_grid(false);
  koh_draw_key_legend();
}

void koh_batch() {
  if (refused()) return;
  if (app.db_open != 1) {
    message_box("No Database File is Loaded", 0);
    return;
  }
  koh_clear_row24();
  ModeRun run;
  KohRunHooks h = mode_hooks(run);
  h.presenting = batch_presenting;
  h.record_loaded = record_loaded;
  h.record_done = record_done;
  h.finished = batch_finished;
  if (koh_run_batch(h) != 0) get_key(1);
  koh_draw_key_legend();
}
