// brevilon-train test: every record of the open table presented once to the
// loaded net without learning, and what the net answers.
#pragma once

#include <cstdint>
#include <string>

#include "tools/brevilon-train/train_files.h"

// Prints a report on standard output: per record the inputs, outputs and
// targets of the unmasked rows with the squared error (BEP), or the winner
// and its distance (Kohonen); then the totals, the accuracy and confusion
// matrix for one-of-N targets, or the hit map. With csv_path set the
// per-record rows also go to that file as CSV. Nothing is written to the net.
void test_net(TrainState& state, const std::string& csv_path);

// The totals of that report, made without printing anything: the records
// presented; the mean squared error per record and output and, for one-of-N
// targets, the accuracy (BEP); the mean distance to the winner (Kohonen).
struct TestTotals {
  uint32_t presented = 0;
  bool has_error = false;  // some target was tested (BEP), a record was presented (Kohonen)
  double mse = 0.0;
  bool has_accuracy = false;
  double accuracy = 0.0;
  double mean_distance = 0.0;
};
TestTotals test_totals(TrainState& state);
