// brevilon-train new: fresh nets, fitted to a table by options.
#pragma once

#include <cstdint>
#include <optional>

#include "tools/brevilon-train/train_args.h"
#include "tools/brevilon-train/train_files.h"

// Build the net in memory (BadInput for bad options; warnings of settings
// no net learns with on standard error); the caller writes it. Without
// --seed the generator is seeded from the system's entropy source, and the
// seed is returned when the net drew from it, so that it can be said.
std::optional<uint32_t> make_new_bep(TrainState& state, const TrainArgs& args);
std::optional<uint32_t> make_new_kohonen(TrainState& state, const TrainArgs& args);
