#include "bep/bep_engine.h"

#include <cmath>

#include "bep/bep_lanes.h"
#include "bep/bep_net.h"
#include "bep/random_unit.h"

void (*Bep_Change_Hook)(int layer) = nullptr;

namespace {
bool valid_layer(int layer) { return layer >= 0 && layer < kBepLayers; }

bool masked(int row, int col) { return bep_net.cell_mask[row][col] != 0; }

// The sources of layer L: the inputs for layer 0, else the outputs below.
void gather_sources(int layer, LaneRow& x) {
  for (int j = 0; j < kBepRows; ++j)
    x[j] = layer == 0 ? bep_net.inputs[j].val : bep_net.pes[j][layer - 1].out;
  x[kBepRows] = x[kBepRows + 1] = 0.0f;
}

// Rows left free by one mask column, in row order.
int free_rows(int col, int8_t* order) {
  int count = 0;
  for (int j = 0; j < kBepRows; ++j)
    if (!masked(j, col)) order[count++] = static_cast<int8_t>(j);
  return count;
}

// The forward pass of a layer whose sources are skipped by src_col.
void forward(int layer, int src_col) {
  BepNet& n = bep_net;
  LaneRow x;
  gather_sources(layer, x);
  int8_t order[kBepRows];
  int count = free_rows(src_col, order);
  // Weight j of every PE side by side, so the PEs sum in parallel lanes.
  LaneRow cols[kBepRows];
  for (int t = 0; t < count; ++t) {
    int j = order[t];
    for (int i = 0; i < kBepRows; ++i) cols[j][i] = n.pes[i][layer].w[j];
    cols[j][kBepRows] = cols[j][kBepRows + 1] = 0.0f;
  }
  LaneRow sums{};
  for (int i = 0; i < kBepRows; ++i) sums[i] = n.pes[i][layer].out;
  lane_sums(cols, x.data(), order, count, sums);
  for (int i = 0; i < kBepRows; ++i)
    n.pes[i][layer].out = masked(i, id_col(layer)) ? 0.0f : bep_sigmoid(sums[i]);
}

// Step 2 of both backward passes: every free PE moves its free weights by
// err * eta * source.
void update_weights(int layer) {
  BepNet& n = bep_net;
  LaneRow x;
  gather_sources(layer, x);
  const int src_col = 2 * layer + 1;
  std::array<int32_t, kLaneRows> keep{};
  for (int j = 0; j < kBepRows; ++j) keep[j] = masked(j, src_col) ? -1 : 0;
  keep[kBepRows] = keep[kBepRows + 1] = -1;
  const double eta = n.eta;
  for (int i = 0; i < kBepRows; ++i) {
    if (masked(i, id_col(layer))) continue;
    BepPe& pe = n.pes[i][layer];
    lane_update(pe.w, pe.err * eta, x, keep);
  }
}

// o * (1 - o) * factor, in double.
float error_term(float o, double factor) {
  double od = o;
  return static_cast<float>(od * (1.0 - od) * factor);
}
}  // namespace

float bep_sigmoid(float x) {
  const double e = std::exp(static_cast<double>(bep_net.sig_gain) * (-1.0) * x);
  switch (bep_net.sig_range) {
    case 1:
      return static_cast<float>(2.0 / (e + 1.0) - 1.0);
    case 2:
      return static_cast<float>(1.0 / (e + 1.0) - 1.0);
    default:
      return static_cast<float>(1.0 / (e + 1.0));
  }
}

void bep_forward_first() { forward(0, 0); }

void bep_forward_layer(int layer) {
  if (layer < 1 || layer >= kBepLayers) return;
  forward(layer, 2 * layer + 1);
}

void bep_backprop_output(int layer) {
  if (!valid_layer(layer)) return;
  BepNet& n = bep_net;
  for (int i = 0; i < kBepRows; ++i) {
    if (masked(i, id_col(layer))) continue;
    BepPe& pe = n.pes[i][layer];
    pe.err = error_term(pe.out, static_cast<double>(n.targets[i].val) - pe.out);
  }
  update_weights(layer);
}

void bep_backprop_hidden(int layer) {
  if (layer < 0 || layer + 1 >= kBepLayers) return;
  BepNet& n = bep_net;
  const int above = layer + 1;
  int8_t order[kBepRows];
  int count = free_rows(2 * layer + 5, order);
  // The weights of the layer above, row by row: weight i of PE k feeds PE i.
  LaneRow cols[kBepRows];
  LaneRow errs{};
  for (int t = 0; t < count; ++t) {
    int k = order[t];
    const BepPe& pe = n.pes[k][above];
    for (int i = 0; i < kBepRows; ++i) cols[k][i] = pe.w[i];
    cols[k][kBepRows] = cols[k][kBepRows + 1] = 0.0f;
    errs[k] = pe.err;
  }
  LaneRow sums{};
  lane_sums(cols, errs.data(), order, count, sums);
  for (int i = 0; i < kBepRows; ++i) {
    if (masked(i, id_col(layer))) continue;
    BepPe& pe = n.pes[i][layer];
    pe.err = error_term(pe.out, sums[i]);
  }
  update_weights(layer);
}

void bep_step(int16_t layer, int16_t dir, int16_t turned, int16_t at_last, int16_t show) {
  (void)at_last;  // kept only so that the stored step state is complete
  if (!valid_layer(layer)) return;
  if (dir > 0) {
    for (auto& row : bep_net.pes) row[layer].out = 0.0f;
    if (layer == 0)
      bep_forward_first();
    else
      bep_forward_layer(layer);
    return;
  }
  if (turned)
    bep_backprop_output(layer);
  else
    bep_backprop_hidden(layer);
  if (show && Bep_Change_Hook) Bep_Change_Hook(layer);
  if (bep_net.auto_norm == 1)
    for (int r = 0; r < kBepRows; ++r) bep_normalize_pe(r, layer);
}

void bep_next_step(int16_t show) {
  BepNet& n = bep_net;
  n.step_layer = static_cast<int16_t>(n.step_dir > 0 ? n.step_layer + 1 : n.step_layer - 1);
  n.step_at_last = n.step_layer == n.last_layer ? 1 : 0;
  if (n.step_layer > n.last_layer) {
    n.step_dir = -1;
    n.step_layer = static_cast<int16_t>(n.step_layer - 1);
    n.step_turned = 1;
  } else {
    n.step_turned = 0;
  }
  bep_step(n.step_layer, n.step_dir, n.step_turned, n.step_at_last, show);
}

void bep_randomize_pe(int row, int layer) {
  if (row < 0 || row >= kBepRows || !valid_layer(layer)) return;
  BepNet& n = bep_net;
  auto& w = n.pes[row][layer].w;
  const double ratio = n.rnd_ratio;
  for (int j = 0; j < kBepRows; ++j) {
    if (masked(j, weight_col(layer))) continue;
    double q = random_unit();
    w[j] = static_cast<float>(q * ratio + w[j] * (1.0 - ratio));
  }
  bep_run.need_rebuild = 1;
}

void bep_normalize_pe(int row, int layer) {
  if (row < 0 || row >= kBepRows || !valid_layer(layer)) return;
  BepNet& n = bep_net;
  auto& w = n.pes[row][layer].w;
  float s = 0.0f;
  for (int j = 0; j < kBepRows; ++j) {
    if (masked(j, weight_col(layer))) continue;
    float square = static_cast<float>(static_cast<double>(w[j]) * w[j]);
    s = static_cast<float>(static_cast<double>(s) + square);
  }
  float len = static_cast<float>(std::sqrt(static_cast<double>(s)));
  if (len > 0.0f)
    for (int j = 0; j < kBepRows; ++j)
      if (!masked(j, weight_col(layer))) w[j] = static_cast<float>(static_cast<double>(w[j]) / len);
  bep_run.need_rebuild = 1;
}
