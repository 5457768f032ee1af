// brevilon-train test: every record of the open table presented once to the
// loaded net without learning, and what the net answers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dbase/import_sidecar.h"

#include "tools/brevilon-train/train_files.h"

// Prints a report on standard output: per record the inputs, outputs and
// targets of the unmasked rows with the squared error (BEP), or the winner
// and its distance (Kohonen); then the totals, the accuracy and confusion
// matrix for one-of-N targets, or the hit map. With csv_path set the
// per-record rows also go to that file as CSV, or with csv_stream to that
// stream. Nothing is written to the net.
// A BEP test predicts when the table feeds none of its targets (it lacks
// their fields, or they are blank in every record): the outputs are printed
// without targets. out_id_masks are the Out ID masks of the net as loaded,
// before the table's first record masked the rows it lacks.
struct TestOptions {
  std::string csv_path;
  bool predict = false;
  std::vector<int16_t> out_id_masks;
  // The table's description, when it has one: outputs of scaled fields are
  // also given in the data's units, and one-hot targets as their level.
  const TableSidecar* sidecar = nullptr;
  // The CSV rows to this stream instead (flushed and checked, not closed).
  std::FILE* csv_stream = nullptr;
};
void test_net(TrainState& state, const std::string& csv_path, std::FILE* csv_stream = nullptr);
void test_net(TrainState& state, const TestOptions& options);

// The totals of that report, made without printing anything: the records
// presented; the mean squared error per record and output and, for one-of-N
// targets or a single 0/1 target, the accuracy (BEP); the mean distance to
// the winner and the topographic error (Kohonen).
struct TestTotals {
  uint32_t presented = 0;
  bool has_error = false;  // some target was tested (BEP), a record was presented (Kohonen)
  double mse = 0.0;
  bool has_accuracy = false;
  double accuracy = 0.0;
  double mean_distance = 0.0;      // the quantisation error
  double topographic_error = 0.0;  // the share of records whose second-best PE is not next to the winner
};
TestTotals test_totals(TrainState& state);
