// Respond, Trace, Cycle and Dbase Batch on the workspace screen: the runs
// themselves are those of bep_runs, drawn around through their hooks.
#include "bep/bep_modes.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "bep/bep_cells.h"
#include "bep/bep_engine.h"
#include "bep/bep_mode_windows.h"
#include "bep/bep_net_history.h"
#include "bep/bep_pass_error.h"
#include "bep/bep_runs.h"
#include "bep/bep_screen.h"
#include "bep/bep_session.h"
#include "core/app_state.h"
#include "core/pass_texts.h"
#include "core/run_text.h"
#include "dbase/db_record_count.h"
#include "dbase/training_db.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace {
struct ModeRun {
  int shift = 0;
  bool window_open = false;
  const char* done_message = "";
  // Batch: the record number, In and Out columns and outputs the last record
  // left, not drawn until a frame is due or a key arrives.
  bool behind = false;
  int32_t record = 0;
  BepPeOuts outs;
  // Cycle: the last pass, whose outputs and counter wait the same way.
  bool pass_behind = false;
  int pass = 0;
  // Batch: the counter line of the record under way, likewise.
  bool counter_behind = false;
  int64_t counter = 0;
  BepBatch* batch = nullptr;  // whose noted texts are settled before drawing
  // The error history: passes it held when the run began, and for a batch
  // the records of a pass and the pass under way.
  std::size_t passes_before = 0;
  int32_t records = 0;
  int64_t batch_pass = 0;
  int figures_col = -1;        // where the figures go on row 24; -1 where they find no room
  mutable RunFigures figures;  // a cache of the text
};

void write_status(const char* text) { put_str(0, 24, text, bep_attr_highlight()); }

// The pass under way and the last finished pass's error, beside the counter.
void write_figures(const ModeRun& run) {
  if (app.figures == 0) return;
  const bool finished = bep_pass_errors.passes() > run.passes_before;
  const double error = finished ? bep_pass_errors.errors().back() : 0.0;
  const int64_t pass = run.batch != nullptr ? run.batch_pass : run.pass;
  if (run.figures_col >= 0)
    put_str(run.figures_col, 24, run.figures.text(pass, finished, error), bep_attr_highlight());
}

// The run window's frame lies on row 24 too: the figures go right of it,
// or else between the counter (ending at counter_end) and the window.
int figures_col(int shift, int counter_end) {
  const int left = bep_col_x(2 * (bep_net.last_layer + shift) + 2);
  const int right = left + 11;
  if (right + 2 + kFiguresWidth <= 80) return right + 2;
  const int col = left - 1 - kFiguresWidth;
  return col > counter_end ? col : -1;
}

int digits(long n) { return static_cast<int>(std::to_string(n).size()); }

void show_outputs(ModeRun& run) { bep_show_pe_out(2, bep_net.last_layer, run.shift); }

void close_window(ModeRun& run) {
  if (!run.window_open) return;
  close_win(1);
  run.window_open = false;
}

// "  Dbase Batch: n -> passes  ".
void write_counter(int64_t n) {
  RunText text;
  text.add("  Dbase Batch: ").add(n % db_record_count() + 1).add(" -> ").add(bep_net.batch_dbase).add("  ");
  write_status(text.c_str());
}

void write_pass(int pass) {
  char text[48];
  std::snprintf(text, sizeof text, "  Pass: %-d -> %-d  ", pass, bep_net.batch_cycle);
  write_status(text);
}

// The screen as drawing after every record or pass would leave it.
void catch_up(void* ctx) {
  auto& run = *static_cast<ModeRun*>(ctx);
  if (run.counter_behind) {
    run.counter_behind = false;
    write_counter(run.counter);
    write_figures(run);
  }
  if (run.pass_behind) {
    run.pass_behind = false;
    show_outputs(run);
    write_pass(run.pass);
    write_figures(run);
  }
  if (!run.behind) return;
  run.behind = false;
  if (run.batch != nullptr) run.batch->settle_texts();
  bep_draw_title_at(run.record);
  bep_draw_io_columns();
  bep_fill_pe_out(bep_net.last_layer, run.shift, run.outs);
}

bool key_waiting_in_run(void* ctx) { return key_pending_then(catch_up, ctx); }

// A run that went to its end: the window closes, the re-committed cells are
// shown, then the message and the final response.
void run_finished(void* ctx) {
  auto& run = *static_cast<ModeRun*>(ctx);
  bep_pass_errors.end_pass();
  catch_up(&run);
  close_window(run);
  bep_draw_cells();
  bep_highlight_selected();
  bep_status_message(run.done_message);
  write_figures(run);
  bep_show_pe_out(0, bep_net.last_layer, run.shift);
  bep_draw_key_line();
}

// Drawn when a frame is due, and for the first pass at once.
void sweep_done(void* ctx, int sweep) {
  auto& run = *static_cast<ModeRun*>(ctx);
  bep_pass_errors.end_pass();
  run.pass = sweep;
  run.pass_behind = true;
  if (sweep == 1 || !frames_only() || frame_due()) {
    catch_up(&run);
    present_frame();
  }
}

// Before every record: written at once for the first, else for a frame.
void record_start(void* ctx, int64_t n) {
  auto& run = *static_cast<ModeRun*>(ctx);
  if (n > 0 && n % run.records == 0) bep_pass_errors.end_pass();
  run.batch_pass = n / run.records + 1;
  if (n == 0 || !frames_only()) {
    write_counter(n);
    write_figures(run);
    return;
  }
  run.counter = n;
  run.counter_behind = true;
}

// Drawn when a frame is due, and for the first record at once.
void record_done(void* ctx, int64_t n) {
  auto& run = *static_cast<ModeRun*>(ctx);
  run.record = app.db_record;
  bep_pe_outs(bep_net.last_layer, run.outs);
  run.behind = true;
  if (n == 0 || !frames_only() || frame_due()) {
    catch_up(&run);
    present_frame();
  }
}

// The squared output error of each sweep, into the net's history.
void output_done(void*) { bep_pass_errors.add(bep_output_error(bep_net)); }

ModeRun open_run(const char* done_message, int counter_end) {
  ModeRun run;
  run.passes_before = bep_pass_errors.passes();
  run.shift = bep_out_shift();
  run.figures_col = figures_col(run.shift, counter_end);
  run.done_message = done_message;
  bep_clear_status();
  bep_show_pe_out(1, bep_net.last_layer, run.shift);
  run.window_open = true;
  return run;
}

// A key stopped the run: it is taken, not acted on.
void close_run(ModeRun& run, int stopped) {
  close_window(run);
  if (stopped != 0) get_key(1);
}
}  // namespace

void bep_respond() {
  bep_respond_sweep(bep_net);
  bep_show_pe_out(0, bep_net.last_layer, bep_out_shift());
  bep_draw_key_line();
}

void bep_trace() {
  BepNet& n = bep_net;
  bep_keep_for_undo();
  bep_status_message("  Trace...");
  Bep_Change_Hook = bep_show_change;
  // A backward step shows its change window from inside the engine.
  bep_next_step(bep_net, 1);
  if (n.step_dir <= 0) {
    if (n.step_layer == 0) {
      n.step_layer = -1;
      n.step_dir = 1;
    }
  } else {
    bep_show_pe_out(0, n.step_layer, 1);
  }
  bep_draw_key_line();
}

void bep_cycle() {
  bep_keep_for_undo();
  // "  Pass: n -> N  " with the longest n.
  ModeRun run = open_run("  Cycle Done... ", 14 + 2 * digits(bep_net.batch_cycle));
  BepRunHooks h;
  h.ctx = &run;
  h.stop = key_waiting_in_run;
  h.output_done = output_done;
  h.sweep_done = sweep_done;
  h.finished = run_finished;
  int stopped;
  {
    FramesHeld held;
    stopped = bep_run_cycle(bep_net, h);
    catch_up(&run);
  }
  bep_run.need_rebuild = 1;
  close_run(run, stopped);
}

void bep_batch() {
  bep_keep_for_undo();
  // "  Dbase Batch: n -> N  " with the longest n.
  ModeRun run = open_run("  Dbase Batch Done... ",
                         21 + digits(db_record_count()) + digits(bep_net.batch_dbase));
  run.records = db_record_count();
  BepRunHooks h;
  h.ctx = &run;
  h.stop = key_waiting_in_run;
  h.output_done = output_done;
  h.record_start = record_start;
  h.record_done = record_done;
  h.finished = run_finished;
  BepBatch batch(bep_net, *db_cursor());
  run.batch = &batch;
  int stopped;
  {
    FramesHeld held;
    stopped = batch.run(h);
    // A pass a key cut short counts as far as it went, as --log has it.
    bep_pass_errors.end_pass();
    catch_up(&run);
  }
  // The records loaded moved the title's record number.
  if (batch.records_loaded() > 0) bep_run.io_refresh = 1;
  bep_run.need_rebuild = 1;
  close_run(run, stopped);
}
