// brevilon-train test: every record of the open table presented once to the
// loaded net without learning, and what the net answers.
#pragma once

#include <cstdio>
#include <string>

#include "tools/brevilon-train/train_files.h"

// Prints a report on standard output: per record the inputs, outputs and
// targets of the unmasked rows with the squared error (BEP), or the winner
// and its distance (Kohonen); then the totals, the accuracy and confusion
// matrix for one-of-N targets, or the hit map. With csv_path set the
// per-record rows also go to that file as CSV, or with csv_stream to that
// stream (flushed and checked, not closed). Nothing is written to the net.
void test_net(TrainState& state, const std::string& csv_path, std::FILE* csv_stream = nullptr);
