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
// the program at once (OUT is only ever replaced whole).
void catch_interrupt();
bool interrupted();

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

// The error of each pass, summed (BEP) or averaged (Kohonen) over its items,
// with its CSV log.
class PassLog : public PassErrors {
 public:
  explicit PassLog(bool mean) : PassErrors(mean) {}
  // Writes "pass,error" rows to path; BadInput when it cannot.
  void write_csv(const std::string& path) const;
  // "first pass ..., last pass ..." for standard output.
  std::string summary() const;
};
