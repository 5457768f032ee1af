#include "kohonen/koh_modes.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "core/app_state.h"
#include "core/pass_texts.h"
#include "core/run_text.h"
#include "dbase/db_record_count.h"
#include "dbase/training_db.h"
#include "kohonen/koh_engine.h"
#include "kohonen/koh_map_views.h"
#include "kohonen/koh_net_history.h"
#include "kohonen/koh_runs.h"
#include "kohonen/koh_screen.h"
#include "kohonen/koh_session.h"
#include "platform/pc_keys.h"
#include "tui/notices.h"
#include "tui/screen.h"

namespace {
struct ModeRun {
  int32_t pass = 0;
  int n = 0;  // the presentation of the current pattern, from 1
  // The error history: the passes it held when the run began, and for a
  // batch the records of a pass.
  std::size_t passes_before = koh_pass_errors.passes();
  int32_t records = 0;
  mutable RunFigures figures;  // a cache of the text
};

// The pass under way (a cycle's presentation, a batch's pass over the
// table) and the last finished pass's mean distance, beside the counter.
void write_figures(const ModeRun& run) {
  if (app.figures == 0) return;
  const bool finished = koh_pass_errors.passes() > run.passes_before;
  const double error = finished ? koh_pass_errors.errors().back() : 0.0;
  const int64_t pass = run.records > 0 ? run.pass : run.n;
  // Right of the longest counter, "  Dbase Batch: 9999 -> 9999  Cycle: 999 -> 999  ".
  put_str(50, 24, run.figures.text(pass, finished, error), Attr_Select);
}

// The distance of every learning step to its winner, into the history.
void measure(void*) { koh_pass_errors.add(koh_winner_distance(koh_net)); }

// A batch after its first record draws only when a frame is due or a key
// arrives, and then what drawing at every step would have left: what is
// behind is noted here.
struct BatchRun : ModeRun {
  bool deferred = false;
  bool column_behind = false;  // the In column and the status line
  // The grid: as drawn, as the first presentation of a record left it (its
  // winner, then the marks of its neighbourhood), or as a record's end
  // leaves it (the current winner).
  enum class Grid { Drawn, FirstPresented, RecordDone } grid = Grid::Drawn;
  int won_row = 0, won_col = 0;
  std::array<std::array<int16_t, 2>, kKohGridRows * kKohGridCols> marks{};
  int mark_count = 0;
  bool weights_behind = false;  // the header and the Weights column
};

BatchRun* batch_now = nullptr;  // for the marks, whose hook has no context

bool refused() {
  if (koh_radius(koh_net) != 0) return false;
  message_box("No Neighborhood Defined...", 0);
  return true;
}

void cycle_text(const ModeRun& run) {
  char text[64];
  std::snprintf(text, sizeof text, "  Cycle: %-d -> %-d  ", run.n, koh_net.cycles);
  koh_write_row24(text);
  write_figures(run);
}

// The first presentation of a pattern shows its winner before the update
// marks the neighbourhood; later ones leave the grid as it is.
void responded(void* ctx) {
  measure(ctx);
  if (static_cast<ModeRun*>(ctx)->n == 1) koh_draw_grid(false);
}

void presented(void*) {
  koh_draw_header();
  koh_draw_column(KohColumn::Weights);
}

// A cycle after its first presentation draws its counter and the Weights
// column only when a frame is due or a key arrives, as drawing at every
// presentation would have left them.
struct CycleRun : ModeRun {
  bool text_behind = false;
  bool weights_behind = false;
};

void cycle_catch_up(void* ctx) {
  auto& run = *static_cast<CycleRun*>(ctx);
  if (run.text_behind) cycle_text(run);
  if (run.weights_behind) presented(nullptr);
  run.text_behind = run.weights_behind = false;
}

bool cycle_key_waiting(void* ctx) { return key_pending_then(cycle_catch_up, ctx); }

void cycle_presenting(void* ctx, int32_t, int n) {
  auto& run = *static_cast<CycleRun*>(ctx);
  run.n = n;
  if (n == 1) koh_clear_row24();
  if (n > 1 && frames_only())
    run.text_behind = true;
  else
    cycle_text(run);
}

// Each presentation of a cycle is a pass of its own.
void cycle_first_done(void* ctx) {
  koh_pass_errors.end_pass();
  presented(ctx);
  present_frame();
}

// Drawn when a frame is due.
void cycle_presented(void* ctx) {
  auto& run = *static_cast<CycleRun*>(ctx);
  koh_pass_errors.end_pass();
  if (!frames_only()) {
    presented(ctx);
    present_frame();
    return;
  }
  run.weights_behind = true;
  if (frame_due()) {
    cycle_catch_up(ctx);
    present_frame();
  }
}

void record_loaded(void*, int64_t) {
  koh_draw_column(KohColumn::In);
  koh_draw_status();
}

void done_message(const ModeRun& run, const char* text) {
  koh_clear_row24();
  koh_write_row24(text);
  write_figures(run);
  wait_key_available();
}

void cycle_finished(void* ctx) {
  cycle_catch_up(ctx);
  done_message(*static_cast<ModeRun*>(ctx), "  Cycle Done... ");
}

void batch_text(const BatchRun& run) {
  RunText text;
  text.add("  Dbase Batch: ").add(run.pass).add(" -> ").add(koh_net.dbase_batches);
  text.add("  Cycle: ").add(run.n).add(" -> ").add(koh_net.cycles).add("  ");
  koh_write_row24(text.c_str());
  write_figures(run);
}

void catch_up(void* ctx) {
  auto& run = *static_cast<BatchRun*>(ctx);
  if (run.column_behind) {
    koh_draw_column(KohColumn::In);
    koh_draw_status();
  }
  if (run.grid == BatchRun::Grid::FirstPresented) {
    koh_draw_grid_won(run.won_row, run.won_col);
    for (int i = 0; i < run.mark_count; ++i) koh_mark_pe(run.marks[i][0], run.marks[i][1]);
  } else if (run.grid == BatchRun::Grid::RecordDone) {
    koh_draw_grid(false);
  }
  if (run.weights_behind) presented(nullptr);
  run.column_behind = run.weights_behind = false;
  run.grid = BatchRun::Grid::Drawn;
}

bool batch_key_waiting(void* ctx) { return key_pending_then(catch_up, ctx); }

void batch_mark(int row, int col);

// What a batch changes for its drawing, given back however it ends: the
// marks noted instead of drawn, and frames shown only when the run asks.
struct BatchScreen {
  explicit BatchScreen(BatchRun& run) : marks_before(Koh_Mark_Hook) {
    batch_now = &run;
    // The marks go on the grid only while the workspace shows them.
    if (marks_before != nullptr) Koh_Mark_Hook = batch_mark;
  }
  ~BatchScreen() {
    Koh_Mark_Hook = marks_before;
    batch_now = nullptr;
  }
  BatchScreen(const BatchScreen&) = delete;
  BatchScreen& operator=(const BatchScreen&) = delete;
  void (*marks_before)(int, int);
  FramesHeld held;
};

void batch_mark(int row, int col) {
  BatchRun& run = *batch_now;
  if (!run.deferred) {
    koh_mark_pe(row, col);
  } else if (run.mark_count < static_cast<int>(run.marks.size())) {
    run.marks[run.mark_count++] = {static_cast<int16_t>(row), static_cast<int16_t>(col)};
  }
}

void batch_loaded(void* ctx, int64_t i) {
  auto& run = *static_cast<BatchRun*>(ctx);
  if (i > 0 && i % run.records == 0) koh_pass_errors.end_pass();
  run.deferred = i > 0 && frames_only();
  if (run.deferred)
    run.column_behind = true;
  else
    record_loaded(ctx, i);
}

void batch_presenting_text(void* ctx, int32_t pass, int n) {
  auto& run = *static_cast<BatchRun*>(ctx);
  run.pass = pass;
  run.n = n;
  batch_text(run);
}

void batch_responded(void* ctx) {
  auto& run = *static_cast<BatchRun*>(ctx);
  measure(ctx);
  if (run.n != 1) return;
  if (!run.deferred) {
    koh_draw_grid(false);
    return;
  }
  run.grid = BatchRun::Grid::FirstPresented;
  run.won_row = koh_net.winner_row;
  run.won_col = koh_net.winner_col;
  run.mark_count = 0;
}

void batch_presented(void* ctx) {
  auto& run = *static_cast<BatchRun*>(ctx);
  if (run.deferred)
    run.weights_behind = true;
  else
    presented(ctx);
}

// Drawn when a frame is due, and for the first record at once.
void batch_record_done(void* ctx, int64_t) {
  auto& run = *static_cast<BatchRun*>(ctx);
  if (run.deferred)
    run.grid = BatchRun::Grid::RecordDone;
  else
    koh_draw_grid(false);
  if (!run.deferred || frame_due()) {
    catch_up(ctx);
    present_frame();
  }
}

void batch_finished(void* ctx) {
  koh_pass_errors.end_pass();
  catch_up(ctx);
  koh_draw_grid(false);
  done_message(*static_cast<BatchRun*>(ctx), "  Dbase Batch Done... ");
}

}  // namespace

void koh_trace() {
  if (refused()) return;
  koh_keep_for_undo();
  koh_clear_row24();
  koh_write_row24("  Trace...");
  // The grid still shows the last winner; the marks go over it.
  koh_learn(koh_net, KohRunHooks{}, true);
  wait_key_available();
  koh_draw_grid(false);
  koh_draw_key_legend();
}

void koh_cycle() {
  if (refused()) return;
  koh_keep_for_undo();
  CycleRun run;
  KohRunHooks h;
  h.ctx = &run;
  h.stop = cycle_key_waiting;
  h.responded = responded;
  h.first_done = cycle_first_done;
  h.presented = cycle_presented;
  h.presenting = cycle_presenting;
  h.finished = cycle_finished;
  int stopped;
  {
    FramesHeld held;
    stopped = koh_run_cycle(koh_net, h);
    cycle_catch_up(&run);
  }
  // A key that stopped the run is taken, not acted on.
  if (stopped != 0) get_key(1);
  koh_draw_grid(false);
  koh_draw_key_legend();
}

void koh_batch() {
  if (refused()) return;
  if (app.db_open != 1) {
    message_box("No Database File is Loaded", 0);
    return;
  }
  koh_keep_for_undo();
  koh_clear_row24();
  BatchRun run;
  run.records = db_record_count();
  KohRunHooks h;
  h.ctx = &run;
  h.stop = batch_key_waiting;
  h.presenting = batch_presenting_text;
  h.responded = batch_responded;
  h.first_done = batch_presented;
  h.presented = batch_presented;
  h.record_loaded = batch_loaded;
  h.record_done = batch_record_done;
  h.finished = batch_finished;
  int stopped;
  {
    BatchScreen screen(run);
    stopped = koh_run_batch(koh_net, *db_cursor(), h);
    // A pass a key cut short counts as far as it went, as --log has it.
    koh_pass_errors.end_pass();
    catch_up(&run);
  }
  if (stopped != 0) get_key(1);
  koh_draw_key_legend();
}
