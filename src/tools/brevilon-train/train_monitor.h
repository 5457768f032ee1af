// What watches a brevilon-train run: Ctrl-C, the progress bar on a terminal,
// and the error measure of every pass with its CSV log.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Ctrl-C asks the run to stop after its current step; a second one ends
// the program at once (OUT is only ever replaced whole). Each run starts
// with none seen.
void catch_interrupt();
bool interrupted();
// A Ctrl-C as if typed, safe in a signal handler: for a caller that runs
// the commands in-process and bounds how long a run may take.
void note_interrupt();

class Progress {
 public:
  // total units of the run, named unit ("records", "sweeps", ...).
  Progress(int64_t total, const char* unit);
  ~Progress();
  // One more unit done; draws at most a few times a second, and only on a
  // terminal once the run has taken about a second.
  void tick() {
    if (++done_ >= next_check_) check();
  }
  void clear();

 private:
  void check();
  int64_t total_;
  const char* unit_;
  int64_t done_ = 0;
  int64_t next_check_ = 1;
  int64_t per_check_ = 1;
  bool shown_ = false;
  bool terminal_;
  std::chrono::steady_clock::time_point start_, last_draw_;
};

// The error of each pass, summed (BEP) or averaged (Kohonen) over its items.
class PassLog {
 public:
  explicit PassLog(bool mean) : mean_(mean) {}
  void add(double error) {
    sum_ += error;
    ++items_;
  }
  // Ends the current pass; a pass without items leaves no row.
  void end_pass();
  // Writes "pass,error" rows to path ("-": standard output); a WriteFailure
  // when it cannot.
  void write_csv(const std::string& path) const;
  // "first pass ..., last pass ..." for standard output.
  std::string summary() const;
  std::size_t passes() const { return errors_.size(); }

 private:
  bool mean_;
  double sum_ = 0.0;
  int64_t items_ = 0;
  std::vector<double> errors_;
};
