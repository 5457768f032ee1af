/*
 * Changes the values, IDs and enabled layers of the global net in place, and flags the workspace
 * for a rebuild instead of drawing. Inputs and targets are handled here, while the weights of a
 * layer go PE by PE through the engine's functions. The whole-net commands are built from the
 * single ones, in a fixed order.
 */
#include "bep/bep_operations.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "bep/bep_engine.h"
#include "bep/bep_net.h"
#include "core/random_unit.h"

namespace {
using Cells = std::array<IoCell, kBepRows>;

// Blends by rnd_ratio: at 0.25, a draw of 0.4 turns 0.8 into 0.4 * 0.25 + 0.8 * 0.75 = 0.7. Masked
// cells consume no random number, so the masks affect which draw each later cell gets.
void randomize_cells(Cells& cells, int mask_col) {
  const double ratio = bep_net.rnd_ratio;
  for (int i = 0; i < kBepRows; ++i) {
    if (bep_net.cell_mask[i][mask_col]) continue;
    double q = random_unit();
    cells[i].val = static_cast<float>(q * ratio + cells[i].val * (1.0 - ratio));
  }
  bep_run.need_rebuild = 1;
}

// Unmasked values 3 and 4 give s = 25 and len = 5, and become 0.6 and 0.8. If all are zero they
// stay as they are, which avoids dividing by zero.
void normalize_cells(Cells& cells, int mask_col) {
  float s = 0.0f;
  for (int i = 0; i < kBepRows; ++i) {
    if (bep_net.cell_mask[i][mask_col]) continue;
    // The square and the running sum are each rounded to float, so reordering the steps can change
    // the last bits.
    float square = static_cast<float>(static_cast<double>(cells[i].val) * cells[i].val);
    s = static_cast<float>(static_cast<double>(s) + square);
  }
  float len = static_cast<float>(std::sqrt(static_cast<double>(s)));
  if (len > 0.0f)
    for (int i = 0; i < kBepRows; ++i)
      if (!bep_net.cell_mask[i][mask_col])
        cells[i].val = static_cast<float>(static_cast<double>(cells[i].val) / len);
  bep_run.need_rebuild = 1;
}

bool valid_layer(int layer) { return layer >= 0 && layer < kBepLayers; }

bool per_pe(int layer, void (*each)(int row, int layer)) {
  if (!valid_layer(layer) || bep_net.layer_off[layer]) return false;
  for (int r = 0; r < kBepRows; ++r) each(r, layer);
  bep_run.need_rebuild = 1;
  return true;
}

void every_layer_ids(bool letters) {
  for (int layer = 0; layer < kBepLayers; ++layer) bep_op_layer_ids(layer, letters);
}
}  // namespace

void bep_op_randomize_inputs() { randomize_cells(bep_net.inputs, 0); }
void bep_op_randomize_targets() { randomize_cells(bep_net.targets, 10); }
void bep_op_normalize_inputs() { normalize_cells(bep_net.inputs, 0); }
void bep_op_normalize_targets() { normalize_cells(bep_net.targets, 10); }

bool bep_op_randomize_layer(int layer) { return per_pe(layer, bep_randomize_pe); }
bool bep_op_normalize_layer(int layer) { return per_pe(layer, bep_normalize_pe); }

void bep_op_layer_ids(int layer, bool letters) {
  if (!valid_layer(layer)) return;
  char text[8];
  for (int r = 0; r < kBepRows; ++r) {
    if (letters)
      std::snprintf(text, sizeof text, "%c", 'A' + r);
    else
      std::snprintf(text, sizeof text, "%d", r + 1);
    set_text(bep_net.pes[r][layer].id, text);
  }
  bep_run.need_rebuild = 1;
}

// Enabled layers stay an unbroken run from layer 0 up to last_layer. With all four on, only layer
// 3 can go off, which makes last_layer 2. The layer must be 0 to 3, as it is not checked here.
LayerToggle bep_op_toggle_layer(int layer) {
  BepNet& n = bep_net;
  if (layer == 0) return LayerToggle::FirstLayer;
  if (n.layer_off[layer]) {
    if (n.layer_off[layer - 1]) return LayerToggle::CannotEnable;
    n.last_layer = static_cast<int16_t>(layer);
    n.layer_off[layer] = 0;
    bep_run.need_rebuild = 1;
    return LayerToggle::Enabled;
  }
  // The test for the top layer comes first, so that layer_off is not read past its end.
  if (layer != kBepLayers - 1 && !n.layer_off[layer + 1]) return LayerToggle::CannotDisable;
  n.last_layer = static_cast<int16_t>(layer - 1);
  n.layer_off[layer] = 1;
  bep_run.need_rebuild = 1;
  return LayerToggle::Disabled;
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

// The order decides which random numbers each part receives; changing it gives another net from
// the same generator state.
void bep_op_randomize_all() {
  bep_op_randomize_inputs();
  for (int layer = 0; layer < kBepLayers; ++layer) bep_op_randomize_layer(layer);
  bep_op_randomize_targets();
}

void bep_op_normalize_all() {
  bep_op_normalize_inputs();
  for (int layer = 0; layer < kBepLayers; ++layer) bep_op_normalize_layer(layer);
  bep_op_normalize_targets();
}

void bep_op_alphabet_ids() { every_layer_ids(true); }

void bep_op_number_ids() {
  bep_number_io_ids();
  every_layer_ids(false);
}

void bep_op_standard_ids() {
  bep_number_io_ids();
  every_layer_ids(true);
}

void bep_op_standard_net() {
  // Must come first: it enables all layers, clears the masks and sets rnd_ratio to 1, so the draws
  // replace the old values entirely.
  bep_defaults();
  bep_op_randomize_all();
  bep_op_normalize_all();
  bep_op_standard_ids();
}
