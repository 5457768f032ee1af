// The grid of a sweep: the lists of settings it tries, every combination
// of them a run, numbered from 0 with the last list varying fastest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/brevilon-train/train_args.h"
#include "tools/brevilon-train/train_files.h"
#include "tools/brevilon-train/train_settings.h"

struct SweepAxis {
  std::string option;               // the batch option it sets ("--seed", "--eta")
  std::vector<std::string> values;  // each as batch takes it
};

struct SweepGrid {
  std::vector<SweepAxis> axes;

  int64_t runs() const;
  // The value of each axis in run, and the settings they make.
  std::vector<std::string> values_of(int64_t run) const;
  RunSettings settings_of(int64_t run) const;
};

// The sweep options that list settings, in the order they vary (the last
// fastest): "--seeds" lists seeds, every other one the values of the batch
// option of its own name.
const std::vector<std::string>& sweep_list_options();

// The grid args lists for a net of paradigm; BadInput for a list without
// values, a value out of its range, a setting of the other paradigm, no
// list at all, or more runs than a sweep takes.
SweepGrid sweep_grid(const TrainArgs& args, Paradigm paradigm);

// "I/N": I of the shards 0..N-1; BadInput otherwise.
struct Shard {
  int64_t index = 0, count = 1;
  bool of(int64_t run) const { return run % count == index; }
};
Shard parse_shard(const std::string& text);
