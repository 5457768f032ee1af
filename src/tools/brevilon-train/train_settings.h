// The settings a training run can be given on top of its net's own: the
// counts of its passes, a fresh randomisation from a seed, and the
// parameters of each paradigm. batch takes one of each, sweep lists of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/brevilon-train/train_args.h"
#include "tools/brevilon-train/train_files.h"

struct RunSettings {
  std::optional<int16_t> cycles, passes;  // Batch Cycle / Cycle, Batch Dbase / Dbase Bat
  // The generator seeded with it, then Randomize All and Normalize All on
  // the net as it stands (the operations new runs).
  std::optional<uint32_t> seed;
  // BEP.
  std::optional<double> eta, gain;
  std::optional<std::vector<int>> hidden;  // PEs in use per hidden layer; one value for all
  // Kohonen.
  std::optional<int> rows, cols;
  std::optional<double> rate_scale;  // every neighbourhood rate times it
  std::optional<double> alpha;
  std::optional<int16_t> auto_pe_norm;
};

// The options of batch and sweep that name settings, and those of them
// that belong to one paradigm only.
const std::vector<std::string>& setting_options();
bool is_bep_option(const std::string& option);
bool is_koh_option(const std::string& option);

// The setting of one option from its text; BadInput for a value out of its
// range. The grid of --grid is ROWSxCOLS.
void parse_setting(const std::string& option, const std::string& text, RunSettings& settings);
// BadInput when an option of args names a setting of the other paradigm.
void check_paradigm(const TrainArgs& args, Paradigm paradigm);

// The settings on the state's net of its paradigm, as the program would
// make them before the run: the seed's randomisation first, then the hidden
// PEs past their count masked (their ID cells, as F3 in the workspace
// masks them), then the parameters as the dialogs store them.
void apply_settings(TrainState& state, const RunSettings& settings);
// Masks the PEs of each hidden layer past its count (a single count serves
// every hidden layer); BadInput for a count outside 1..22 or more counts
// than hidden layers.
void mask_hidden_pes(BepNet& net, const std::vector<int>& counts);
