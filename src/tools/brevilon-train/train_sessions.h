// The sessions brevilon-train stands in for: what the interactive program
// does to the net from start-up to Save Net for respond, cycle and batch,
// done on the nets of the state.
#pragma once

#include <string>

#include "tools/brevilon-train/train_files.h"
#include "tools/brevilon-train/train_monitor.h"

struct SessionResult {
  bool stopped = false;  // a Ctrl-C ended the run early
  int64_t done = 0;      // sweeps or records presented
  int64_t total = 0;
  const char* unit = "";  // what done and total count
  int32_t records = 0;    // batch: the records of the table each pass presents
  int32_t passes = 0;     // batch: the passes asked for
};

// BadInput for a Kohonen map without a neighbourhood, which no run teaches;
// checked again by the sessions.
void require_learnable(const TrainState& state);
// Workspace, F2, Esc.
void respond_session(TrainState& state);
// Workspace, F8, the run, Esc. BadInput for a Kohonen map without a
// neighbourhood.
SessionResult cycle_session(TrainState& state, PassLog& log);
// With the table open since start-up: workspace, F9, the run, Esc. The
// progress line is drawn as show says. A run stopped by Ctrl-C logs only
// the passes it finished.
SessionResult batch_session(TrainState& state, PassLog& log, ProgressShow show = ProgressShow::Terminal);
