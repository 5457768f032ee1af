// A back-error-propagation net, with the workspace's cell texts and masks
// that its file stores beside the weights.
#pragma once

#include <array>
#include <cstdint>

#include "core/io_cell.h"

constexpr int kBepRows = 22;
constexpr int kBepLayers = 4;
constexpr int kBepCols = 12;

struct BepPe {
  IdText id{};
  float out = 0.0f;
  float err = 0.0f;
  std::array<float, kBepRows> w{};
};

// Fields in the order the net file stores them.
struct BepNet {
  std::array<IoCell, kBepRows> inputs{};
  std::array<IoCell, kBepRows> targets{};
  std::array<std::array<BepPe, kBepLayers>, kBepRows> pes{};  // [row][layer]
  std::array<std::array<CellText, kBepCols>, kBepRows> cell_text{};
  std::array<std::array<int16_t, kBepCols>, kBepRows> cell_mask{};
  std::array<int16_t, kBepCols> sel_row{};
  std::array<int16_t, kBepLayers> layer_off{};
  int16_t batch_cycle = 0;
  int16_t batch_dbase = 0;
  float sig_gain = 0.0f;
  float eta = 0.0f;
  float rnd_ratio = 0.0f;
  int16_t sig_range = 0;
  int16_t auto_norm = 0;
  int16_t last_layer = 0;
  int16_t step_layer = 0;
  int16_t step_dir = 0;
  int16_t step_at_last = 0;
  int16_t step_turned = 0;
};

// Weight column and ID column of layer index L.
constexpr int weight_col(int layer) { return 2 * layer + 2; }
constexpr int id_col(int layer) { return 2 * layer + 3; }

// The net as the defaults leave it (the simulator's bep_defaults adds the
// record number and the workspace's words).
void bep_net_defaults(BepNet& net);
// Inputs and targets get the IDs "1" to "22".
void bep_number_io_ids(BepNet& net);
