#include "bep/bep_engine.h"

#include <array>
#include <cmath>

#include "bep/bep_net.h"
#include "core/random_unit.h"
#include "kernels/bep_kernels.h"
#include "kernels/sigmoid.h"

void (*Bep_Change_Hook)(int layer) = nullptr;

namespace {
static_assert(kBepRows == kKernelRows, "the kernels work on whole layers");

bool valid_layer(int layer) { return layer >= 0 && layer < kBepLayers; }

bool masked(int row, int col) { return bep_net.cell_mask[row][col] != 0; }

// Inside a run a backward step leaves the error sums of the layer below,
// made in the same pass as its own update; only the step right after it
// takes them, and any other step or weight change lets them go.
struct RunSums {
  bool run = false;
  int layer = -1;  // the layer whose error sums are ready, -1 for none
  LaneRow sums;
};
RunSums ahead;

// The sources of layer L: the inputs for layer 0, else the outputs below.
void gather_sources(int layer, LaneRow& x) {
  for (int j = 0; j < kBepRows; ++j)
    x[j] = layer == 0 ? bep_net.inputs[j].val : bep_net.pes[j][layer - 1].out;
  x[kBepRows] = x[kBepRows + 1] = 0.0f;
}

// The forward pass of a layer whose sources are skipped by src_col. The
// sums start from the outputs, or from 0.0 when a step has just cleared them.
void forward(int layer, int src_col, bool from_zero) {
  BepNet& n = bep_net;
  LaneRow x;
  gather_sources(layer, x);
  const float* w[kBepRows];
  uint8_t on[kBepRows];
  for (int i = 0; i < kBepRows; ++i) {
    w[i] = n.pes[i][layer].w.data();
    on[i] = masked(i, src_col) ? 0 : 1;
  }
  LaneRow sums{};
  if (!from_zero)
    for (int i = 0; i < kBepRows; ++i) sums[i] = n.pes[i][layer].out;
  lane_sums_across(w, on, x.data(), sums);
  LaneRow outs;
  lane_sigmoid(sums, n.sig_gain, n.sig_range, outs);
  for (int i = 0; i < kBepRows; ++i)
    n.pes[i][layer].out = masked(i, id_col(layer)) ? 0.0f : outs[i];
}

// o * (1 - o) * factor, in double.
float error_term(float o, double factor) {
  double od = o;
  return static_cast<float>(od * (1.0 - od) * factor);
}

// The free PEs of a layer with their new error terms, in one pass: the
// rows the update moves, err * eta for each, and err for the sums below.
struct Movers {
  int count = 0;
  float* rows[kBepRows];
  double coef[kBepRows];
  float errs[kBepRows];
};

template <class Factor>
void error_terms(int layer, Factor factor, Movers& m) {
  const double eta = bep_net.eta;
  for (int i = 0; i < kBepRows; ++i) {
    if (masked(i, id_col(layer))) continue;
    BepPe& pe = bep_net.pes[i][layer];
    pe.err = error_term(pe.out, factor(i, pe));
    m.rows[m.count] = pe.w.data();
    m.coef[m.count] = pe.err * eta;
    m.errs[m.count++] = pe.err;
  }
}

// Step 2 of both backward passes: every free PE moves its free weights by
// err * eta * source. With sums_ahead, the error sums of the layer below
// (row k of the weights of PE k here feeds PE i below) are made in the same
// pass and kept for its step.
void update_weights(int layer, const Movers& m, bool sums_ahead) {
  LaneRow x;
  gather_sources(layer, x);
  const int src_col = 2 * layer + 1;
  LaneKeep keep;
  LaneCoef lanes;
  for (int j = 0; j < kLaneRows; ++j) {
    keep[j] = j >= kBepRows || masked(j, src_col) ? -1 : 0;
    lanes[j] = x[j];
  }
  if (!sums_ahead || layer == 0) {
    lane_update(m.rows, m.coef, m.count, lanes, keep);
    return;
  }
  ahead.sums.fill(0.0f);
  lane_update_sums(m.rows, m.coef, m.count, lanes, keep, m.errs, ahead.sums);
  ahead.layer = layer - 1;
}

// The error terms of a hidden layer from the error sums over the layer
// above, then its update.
void hidden_step(int layer, const LaneRow& sums, bool sums_ahead) {
  Movers m;
  error_terms(layer, [&](int i, const BepPe&) { return static_cast<double>(sums[i]); }, m);
  update_weights(layer, m, sums_ahead);
}

void output_step(int layer, bool sums_ahead) {
  Movers m;
  error_terms(
      layer,
      [](int i, const BepPe& pe) { return static_cast<double>(bep_net.targets[i].val) - pe.out; }, m);
  update_weights(layer, m, sums_ahead);
}

// The error sums of layer from the errors and weights of the layer above.
void error_sums(int layer, LaneRow& sums) {
  BepNet& n = bep_net;
  const int above = layer + 1;
  // Row i of the weights of PE k above feeds PE i here.
  const float* rows[kBepRows];
  float coef[kBepRows];
  int count = 0;
  for (int k = 0; k < kBepRows; ++k)
    if (!masked(k, id_col(above))) {
      rows[count] = n.pes[k][above].w.data();
      coef[count++] = n.pes[k][above].err;
    }
  sums.fill(0.0f);
  lane_sums(rows, coef, count, sums);
}

}  // namespace

float bep_sigmoid(float x) { return sigmoid(x, bep_net.sig_gain, bep_net.sig_range); }

void bep_forward_first() {
  ahead.layer = -1;
  forward(0, 0, false);
}

void bep_forward_layer(int layer) {
  ahead.layer = -1;
  if (layer < 1 || layer >= kBepLayers) return;
  forward(layer, 2 * layer + 1, false);
}

void bep_backprop_output(int layer) {
  if (!valid_layer(layer)) return;
  ahead.layer = -1;
  output_step(layer, false);
}

void bep_backprop_hidden(int layer) {
  if (layer < 0 || layer + 1 >= kBepLayers) return;
  ahead.layer = -1;
  LaneRow sums;
  error_sums(layer, sums);
  hidden_step(layer, sums, false);
}

void bep_step(int16_t layer, int16_t dir, int16_t turned, int16_t at_last, int16_t show) {
  (void)at_last;  // kept only so that the stored step state is complete
  // Sums made ahead serve this step only.
  const bool ready = ahead.layer == layer && dir <= 0 && !turned;
  ahead.layer = -1;
  if (!valid_layer(layer)) return;
  if (dir > 0) {
    // The outputs are cleared and then all 22 rewritten, so the sums simply
    // start from 0.0.
    forward(layer, layer == 0 ? 0 : 2 * layer + 1, true);
    return;
  }
  // Normalising after the update changes the weights the sums would use.
  const bool sums_ahead = ahead.run && !show && bep_net.auto_norm != 1;
  if (turned) {
    output_step(layer, sums_ahead);
  } else if (layer + 1 < kBepLayers) {
    if (ready) {
      const LaneRow sums = ahead.sums;  // the update makes the next ones there
      hidden_step(layer, sums, sums_ahead);
    } else {
      LaneRow sums;
      error_sums(layer, sums);
      hidden_step(layer, sums, sums_ahead);
    }
  }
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
  ahead.layer = -1;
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
  ahead.layer = -1;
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

void bep_begin_run() {
  ahead.run = true;
  ahead.layer = -1;
}

void bep_end_run() {
  ahead.run = false;
  ahead.layer = -1;
}
