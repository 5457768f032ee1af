// brevilon-train test: every record of the open table presented once to the
// loaded net without learning, and what the net answers.
#pragma once

#include <string>

#include "tools/brevilon-train/train_files.h"

// Prints a report on standard output: per record the inputs, outputs and
// targets of the unmasked rows with the squared error (BEP), or the winner
// and its distance (Kohonen); then the totals, the accuracy and confusion
// matrix for one-of-N or 0/1 targets, or the hit map and the U-matrix. With csv_path set the
// per-record rows also go to that file as CSV. Nothing is written to the net.
void test_net(TrainState& state, const std::string& csv_path);
