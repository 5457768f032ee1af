/*
 * Changes a net's inputs, targets, weights and IDs in place, and builds the whole-net commands
 * from the steps for single groups. Randomize and normalize skip masked inputs and targets and
 * disabled layers, while the ID functions write to them all. The generator is passed by reference
 * through each step, so the order of calls decides which cell gets which value.
 */
#include "bep/bep_operations.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "bep/bep_engine.h"

namespace {
using Cells = std::array<IoCell, kBepRows>;

void randomize_cells(const BepNet& net, Cells& cells, int mask_col, RandomState& random) {
  const double ratio = net.rnd_ratio;
  for (int i = 0; i < kBepRows; ++i) {
    // Skipped before the draw, so masking a cell shifts the random values of those after it.
    if (net.cell_mask[i][mask_col]) continue;
    double q = random_unit(random);
    // With ratio 0.25, a draw of 0.8 and an old value of 0.4 the cell becomes 0.2 + 0.3 = 0.5;
    // ratio 1 replaces the value, ratio 0 keeps it.
    cells[i].val = static_cast<float>(q * ratio + cells[i].val * (1.0 - ratio));
  }
}

void normalize_cells(const BepNet& net, Cells& cells, int mask_col) {
  float s = 0.0f;
  for (int i = 0; i < kBepRows; ++i) {
    if (net.cell_mask[i][mask_col]) continue;
    float square = static_cast<float>(static_cast<double>(cells[i].val) * cells[i].val);
    // Rounded to float after every addition; a sum kept in double could differ in the last bits.
    s = static_cast<float>(static_cast<double>(s) + square);
  }
  float len = static_cast<float>(std::sqrt(static_cast<double>(s)));
  // Length 0, from cells all zero or all masked, leaves them alone and avoids dividing by zero.
  // Values 3 and 4 have length 5 and become 0.6 and 0.8.
  if (len > 0.0f)
    for (int i = 0; i < kBepRows; ++i)
      if (!net.cell_mask[i][mask_col])
        cells[i].val = static_cast<float>(static_cast<double>(cells[i].val) / len);
}

bool valid_layer(int layer) { return layer >= 0 && layer < kBepLayers; }

template <class Each>
bool per_pe(BepNet& net, int layer, Each each) {
  // The range test must come first, as it guards the index into layer_off.
  if (!valid_layer(layer) || net.layer_off[layer]) return false;
  for (int r = 0; r < kBepRows; ++r) each(r);
  return true;
}

void every_layer_ids(BepNet& net, bool letters) {
  for (int layer = 0; layer < kBepLayers; ++layer) bep_op_layer_ids(net, layer, letters);
}
}  // namespace

void bep_op_randomize_inputs(BepNet& net, RandomState& random) {
  randomize_cells(net, net.inputs, 0, random);
}
void bep_op_randomize_targets(BepNet& net, RandomState& random) {
  randomize_cells(net, net.targets, 10, random);
}
void bep_op_normalize_inputs(BepNet& net) { normalize_cells(net, net.inputs, 0); }
void bep_op_normalize_targets(BepNet& net) { normalize_cells(net, net.targets, 10); }

bool bep_op_randomize_layer(BepNet& net, int layer, RandomState& random) {
  return per_pe(net, layer, [&](int r) { bep_randomize_pe(net, r, layer, random); });
}

bool bep_op_normalize_layer(BepNet& net, int layer) {
  return per_pe(net, layer, [&](int r) { bep_normalize_pe(net, r, layer); });
}

void bep_op_layer_ids(BepNet& net, int layer, bool letters) {
  if (!valid_layer(layer)) return;
  char text[8];
  for (int r = 0; r < kBepRows; ++r) {
    if (letters)
      std::snprintf(text, sizeof text, "%c", 'A' + r);
    else
      std::snprintf(text, sizeof text, "%d", r + 1);
    set_text(net.pes[r][layer].id, text);
  }
}

// The enabled layers stay one unbroken run from 0 to last_layer. With all four on, layer 2 cannot
// go off until layer 3 has; then last_layer falls to 2, and to 1 after layer 2. The caller must
// pass 0..3.
LayerToggle bep_op_toggle_layer(BepNet& n, int layer) {
  if (layer == 0) return LayerToggle::FirstLayer;
  if (n.layer_off[layer]) {
    if (n.layer_off[layer - 1]) return LayerToggle::CannotEnable;
    n.last_layer = static_cast<int16_t>(layer);
    n.layer_off[layer] = 0;
    return LayerToggle::Enabled;
  }
  // The test for the top layer comes first so that layer + 1 stays inside layer_off.
  if (layer != kBepLayers - 1 && !n.layer_off[layer + 1]) return LayerToggle::CannotDisable;
  n.last_layer = static_cast<int16_t>(layer - 1);
  n.layer_off[layer] = 1;
  return LayerToggle::Disabled;
}

bool layer_toggled(LayerToggle outcome) {
  return outcome == LayerToggle::Enabled || outcome == LayerToggle::Disabled;
}

const char* layer_toggle_message(LayerToggle outcome) {
  switch (outcome) {
    case LayerToggle::FirstLayer: return "First Layer Cannot be Disabled";
    case LayerToggle::Enabled: return "Layer Enabled";
    case LayerToggle::CannotEnable: return "Layer Cannot be Enabled";
    case LayerToggle::Disabled: return "Layer Disabled";
    case LayerToggle::CannotDisable: return "Layer Cannot be Disabled";
  }
  return "";
}

void bep_op_randomize_all(BepNet& net, RandomState& random) {
  bep_op_randomize_inputs(net, random);
  for (int layer = 0; layer < kBepLayers; ++layer) bep_op_randomize_layer(net, layer, random);
  bep_op_randomize_targets(net, random);
}

void bep_op_normalize_all(BepNet& net) {
  bep_op_normalize_inputs(net);
  for (int layer = 0; layer < kBepLayers; ++layer) bep_op_normalize_layer(net, layer);
  bep_op_normalize_targets(net);
}

void bep_op_alphabet_ids(BepNet& net) { every_layer_ids(net, true); }

void bep_op_number_ids(BepNet& net) {
  bep_number_io_ids(net);
  every_layer_ids(net, false);
}

void bep_op_standard_ids(BepNet& net) {
  bep_number_io_ids(net);
  every_layer_ids(net, true);
}

void bep_op_standard_net(BepNet& net, RandomState& random) {
  // The defaults go first: they clear the masks and layer_off, so nothing is skipped below, and
  // set rnd_ratio to 1.
  bep_net_defaults(net);
  bep_op_randomize_all(net, random);
  bep_op_normalize_all(net);
  bep_op_standard_ids(net);
}
