// brevilon-train new: fresh nets, fitted to a table by options.
#pragma once

#include "tools/brevilon-train/train_args.h"
#include "tools/brevilon-train/train_files.h"

// Builds the net in memory (BadInput for bad options); the caller writes it.
void make_new_bep(TrainState& state, const TrainArgs& args);
void make_new_kohonen(TrainState& state, const TrainArgs& args);
