// What watches a brevilon-train run: Ctrl-C, the progress bar on a terminal,
// and the error measure of every pass with its CSV log.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/pass_errors.h"

// Ctrl-C asks the run to stop after its current step; a second one ends
// the program at once (OUT is only ever replaced whole). Each run starts
// with none seen.
void catch_interrupt();
bool interrupted();
// A Ctrl-C as if typed, safe in a signal handler: for a caller that runs
// the commands in-process and bounds how long a run may take.
void note_interrupt();

// Where the progress line is drawn: on standard error when it is a
// terminal (the default), always (--progress), or never (--quiet, sweeps).
enum class ProgressShow { Terminal, Always, Never };

class PassLog;

class Progress {
 public:
  // total units of the run, named unit ("records", "sweeps", ...).
  Progress(int64_t total, const char* unit, ProgressShow show = ProgressShow::Terminal);
  ~Progress();
  // A batch: per_pass units make a pass, and the line tells the pass, the
  // records, the time taken and left and the last pass's error in log.
  void watch_passes(int64_t per_pass, const PassLog* log) {
    per_pass_ = per_pass;
    log_ = log;
  }
  // One more unit done. The clock is read about once a millisecond's worth
  // of units; a batch's line is drawn at most ten times a second, any
  // other's a few times a second once the run has taken about a second.
  void tick() {
    if (++done_ >= next_check_) check();
  }
  void clear();
  // The line as it would be drawn after done units in seconds.
  std::string batch_line(int64_t done, double seconds) const;

 private:
  void check();
  int64_t total_;
  const char* unit_;
  int64_t done_ = 0;
  int64_t next_check_ = 1;
  int64_t per_check_ = 1;
  int64_t per_pass_ = 0;
  const PassLog* log_ = nullptr;
  bool shown_ = false;
  bool terminal_;
  std::chrono::steady_clock::time_point start_, last_draw_;
};

// The error of each pass, summed (BEP) or averaged (Kohonen) over its items,
// with its CSV log.
class PassLog : public PassErrors {
 public:
  explicit PassLog(bool mean) : PassErrors(mean) {}
  ~PassLog();
  // Ends the current pass; a pass without items leaves no row. A streamed
  // log gets the pass's row at once.
  void end_pass();
  // Writes the rows to path as the run goes, each pass's row flushed as it
  // ends, so that a run stopped or killed leaves every pass it finished;
  // a WriteFailure when path cannot be written.
  void stream_to(const std::string& path);
  // Closes the streamed log; a WriteFailure when a row could not be written.
  void finish();
  // "first pass ..., last pass ..." for standard output.
  std::string summary() const;

 private:
  void write_row(std::size_t pass, double error);

  std::FILE* stream_ = nullptr;
  std::string stream_path_;
};
