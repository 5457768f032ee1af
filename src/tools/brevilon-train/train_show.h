// brevilon-train show: a net printed readably, and a Kohonen map as text.
#pragma once

#include <string>

#include "tools/brevilon-train/train_files.h"

// Prints the loaded net; with a table open, a Kohonen map also shows how
// often each PE wins over the table's records.
void show_net(TrainState& state, const std::string& tag, bool with_table);
