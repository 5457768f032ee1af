// What brevilon-train refuses before a run on a table: a table that feeds
// the net nothing to learn from, and the warning that a target the sigmoid
// cannot reach will never be learnt.
#pragma once

#include <string>

#include "tools/brevilon-train/train_files.h"

// BadInput when the open table feeds no input row (either net), no target
// row (BEP, when targets are wanted) or has no records.
void check_table_feeds(const TrainState& state, const std::string& table_path, bool targets_wanted);
// One line on standard error for each BEP target row whose values in the
// table lie outside the sigmoid's range.
void warn_targets_out_of_range(TrainState& state, const std::string& table_path);
