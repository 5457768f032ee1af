#include "bep/bep_engine.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernels/sigmoid.h"

void (*Bep_Change_Hook)(int layer) = nullptr;

namespace {
static_assert(kBepRows == kKernelRows, "the kernels work on whole layers");

using Sums = BepRun::Sums;

bool valid_layer(int layer) { return layer >= 0 && layer < kBepLayers; }

bool masked(const BepNet& n, int row, int col) { return n.cell_mask[row][col] != 0; }

// The sources of layer L: the inputs for layer 0, else the outputs below.
void gather_sources(const BepNet& n, int layer, LaneRow& x) {
  for (int j = 0; j < kBepRows; ++j) x[j] = layer == 0 ? n.inputs[j].val : n.pes[j][layer - 1].out;
  x[kBepRows] = x[kBepRows + 1] = 0.0f;
}

// The forward pass of a layer whose sources are skipped by src_col. The
// sums start from the outputs, or from 0.0 when a step has just cleared them.
void forward(BepNet& n, int layer, int src_col, bool from_zero) {
  LaneRow x;
  gather_sources(n, layer, x);
  const float* w[kBepRows];
  uint8_t on[kBepRows];
  for (int i = 0; i < kBepRows; ++i) {
    w[i] = n.pes[i][layer].w.data();
    on[i] = masked(n, i, src_col) ? 0 : 1;
  }
  LaneRow sums{};
  if (!from_zero)
    for (int i = 0; i < kBepRows; ++i) sums[i] = n.pes[i][layer].out;
  lane_sums_across(w, on, x.data(), sums);
  LaneRow outs;
  lane_sigmoid(sums, n.sig_gain, n.sig_range, outs);
  for (int i = 0; i < kBepRows; ++i) n.pes[i][layer].out = masked(n, i, id_col(layer)) ? 0.0f : outs[i];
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
void error_terms(BepNet& n, int layer, Factor factor, Movers& m) {
  const double eta = n.eta;
  for (int i = 0; i < kBepRows; ++i) {
    if (masked(n, i, id_col(layer))) continue;
    BepPe& pe = n.pes[i][layer];
    pe.err = error_term(pe.out, factor(i, pe));
    m.rows[m.count] = pe.w.data();
    m.coef[m.count] = pe.err * eta;
    m.errs[m.count++] = pe.err;
  }
}

// Step 2 of both backward passes: every free PE moves its free weights by
// err * eta * source. Given a run's sums, the error sums of the layer below
// (row k of the weights of PE k here feeds PE i below) are made in the same
// pass and kept there for its step.
void update_weights(BepNet& n, int layer, const Movers& m, Sums* ahead) {
  LaneRow x;
  gather_sources(n, layer, x);
  const int src_col = 2 * layer + 1;
  LaneKeep keep;
  LaneCoef lanes;
  for (int j = 0; j < kLaneRows; ++j) {
    keep[j] = j >= kBepRows || masked(n, j, src_col) ? -1 : 0;
    lanes[j] = x[j];
  }
  if (ahead == nullptr || layer == 0) {
    lane_update(m.rows, m.coef, m.count, lanes, keep);
    return;
  }
  ahead->sums.fill(0.0f);
  lane_update_sums(m.rows, m.coef, m.count, lanes, keep, m.errs, ahead->sums);
  ahead->layer = layer - 1;
}

// The error terms of a hidden layer from the error sums over the layer
// above, then its update.
void hidden_step(BepNet& n, int layer, const LaneRow& sums, Sums* ahead) {
  Movers m;
  error_terms(
      n, layer, [&](int i, const BepPe&) { return static_cast<double>(sums[i]); }, m);
  update_weights(n, layer, m, ahead);
}

void output_step(BepNet& n, int layer, Sums* ahead) {
  Movers m;
  error_terms(
      n, layer, [&](int i, const BepPe& pe) { return static_cast<double>(n.targets[i].val) - pe.out; }, m);
  update_weights(n, layer, m, ahead);
}

// The error sums of layer from the errors and weights of the layer above.
void error_sums(const BepNet& n, int layer, LaneRow& sums) {
  const int above = layer + 1;
  // Row i of the weights of PE k above feeds PE i here.
  const float* rows[kBepRows];
  float coef[kBepRows];
  int count = 0;
  for (int k = 0; k < kBepRows; ++k)
    if (!masked(n, k, id_col(above))) {
      rows[count] = n.pes[k][above].w.data();
      coef[count++] = n.pes[k][above].err;
    }
  sums.fill(0.0f);
  lane_sums(rows, coef, count, sums);
}

// One step; run holds the sums of a run, null outside one.
void take_step(BepNet& n, Sums* run, int16_t layer, int16_t dir, int16_t turned, int16_t show) {
  // Sums made ahead serve this step only.
  const bool ready = run != nullptr && run->layer == layer && dir <= 0 && !turned;
  if (run != nullptr) run->layer = -1;
  if (!valid_layer(layer)) return;
  if (dir > 0) {
    // The outputs are cleared and then all 22 rewritten, so the sums simply
    // start from 0.0.
    forward(n, layer, layer == 0 ? 0 : 2 * layer + 1, true);
    return;
  }
  // Normalising after the update changes the weights the sums would use.
  Sums* ahead = run != nullptr && !show && n.auto_norm != 1 ? run : nullptr;
  if (turned) {
    output_step(n, layer, ahead);
  } else if (layer + 1 < kBepLayers) {
    if (ready) {
      const LaneRow sums = run->sums;  // the update makes the next ones there
      hidden_step(n, layer, sums, ahead);
    } else {
      LaneRow sums;
      error_sums(n, layer, sums);
      hidden_step(n, layer, sums, ahead);
    }
  }
  if (show && Bep_Change_Hook) Bep_Change_Hook(layer);
  if (n.auto_norm == 1)
    for (int r = 0; r < kBepRows; ++r) bep_normalize_pe(n, r, layer);
}

// The step state moved on by one step.
void advance(BepNet& n) {
  n.step_layer = static_cast<int16_t>(n.step_dir > 0 ? n.step_layer + 1 : n.step_layer - 1);
  n.step_at_last = n.step_layer == n.last_layer ? 1 : 0;
  if (n.step_layer > n.last_layer) {
    n.step_dir = -1;
    n.step_layer = static_cast<int16_t>(n.step_layer - 1);
    n.step_turned = 1;
  } else {
    n.step_turned = 0;
  }
}

#ifndef NDEBUG
// What the steps of a run read and write, folded into one word: the step
// state and the texts and IDs are left out, since the runs set the one and
// the steps never read the others.
class Fold {
 public:
  // A word at a time: each step is a bijection of the fold, so a change of
  // any one word always changes the result.
  void add(const void* p, std::size_t bytes) {
    const auto* b = static_cast<const unsigned char*>(p);
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
      uint64_t w;
      std::memcpy(&w, b + i, 8);
      mix(w);
    }
    for (; i < bytes; ++i) mix(b[i]);
  }
  template <class T>
  void add(const T& v) {
    add(&v, sizeof v);
  }
  uint64_t value() const { return h_; }

 private:
  void mix(uint64_t w) { h_ = (h_ ^ w) * 1099511628211ull; }
  uint64_t h_ = 1469598103934665603ull;
};

uint64_t fingerprint(const BepNet& n) {
  Fold f;
  for (int i = 0; i < kBepRows; ++i) {
    f.add(n.inputs[i].val);
    f.add(n.targets[i].val);
    for (const BepPe& pe : n.pes[i]) {
      f.add(pe.out);
      f.add(pe.err);
      f.add(pe.w);
    }
  }
  f.add(n.cell_mask);
  f.add(n.layer_off);
  f.add(n.last_layer);
  f.add(n.sig_gain);
  f.add(n.eta);
  f.add(n.sig_range);
  f.add(n.auto_norm);
  return f.value();
}
#endif
}  // namespace

float bep_sigmoid(const BepNet& net, float x) { return sigmoid(x, net.sig_gain, net.sig_range); }

void bep_forward_first(BepNet& net) { forward(net, 0, 0, false); }

void bep_forward_layer(BepNet& net, int layer) {
  if (layer < 1 || layer >= kBepLayers) return;
  forward(net, layer, 2 * layer + 1, false);
}

void bep_backprop_output(BepNet& net, int layer) {
  if (!valid_layer(layer)) return;
  output_step(net, layer, nullptr);
}

void bep_backprop_hidden(BepNet& net, int layer) {
  if (layer < 0 || layer + 1 >= kBepLayers) return;
  LaneRow sums;
  error_sums(net, layer, sums);
  hidden_step(net, layer, sums, nullptr);
}

void bep_step(BepNet& net, int16_t layer, int16_t dir, int16_t turned, int16_t at_last, int16_t show) {
  (void)at_last;  // kept only so that the stored step state is complete
  take_step(net, nullptr, layer, dir, turned, show);
}

void bep_next_step(BepNet& net, int16_t show) {
  advance(net);
  take_step(net, nullptr, net.step_layer, net.step_dir, net.step_turned, show);
}

void bep_randomize_pe(BepNet& n, int row, int layer, RandomState& random) {
  if (row < 0 || row >= kBepRows || !valid_layer(layer)) return;
  auto& w = n.pes[row][layer].w;
  const double ratio = n.rnd_ratio;
  for (int j = 0; j < kBepRows; ++j) {
    if (masked(n, j, weight_col(layer))) continue;
    double q = random_unit(random);
    w[j] = static_cast<float>(q * ratio + w[j] * (1.0 - ratio));
  }
}

void bep_normalize_pe(BepNet& n, int row, int layer) {
  if (row < 0 || row >= kBepRows || !valid_layer(layer)) return;
  auto& w = n.pes[row][layer].w;
  float s = 0.0f;
  for (int j = 0; j < kBepRows; ++j) {
    if (masked(n, j, weight_col(layer))) continue;
    float square = static_cast<float>(static_cast<double>(w[j]) * w[j]);
    s = static_cast<float>(static_cast<double>(s) + square);
  }
  float len = static_cast<float>(std::sqrt(static_cast<double>(s)));
  if (len > 0.0f)
    for (int j = 0; j < kBepRows; ++j)
      if (!masked(n, j, weight_col(layer))) w[j] = static_cast<float>(static_cast<double>(w[j]) / len);
}

BepRun::BepRun(BepNet& net) : net_(net) { note_net(); }

void BepRun::step(int16_t layer, int16_t dir, int16_t turned, int16_t at_last, int16_t show) {
  (void)at_last;
  check_untouched();
  take_step(net_, &ahead_, layer, dir, turned, show);
  note_net();
}

void BepRun::next_step(int16_t show) {
  check_untouched();
  advance(net_);
  take_step(net_, &ahead_, net_.step_layer, net_.step_dir, net_.step_turned, show);
  note_net();
}

void BepRun::check_fingerprint() const {
#ifndef NDEBUG
  if (fingerprint(net_) == seen_) return;
  std::fputs("BEP run: the net was written between two steps of its run, behind the run's back\n", stderr);
  std::abort();
#endif
}

void BepRun::take_fingerprint() {
#ifndef NDEBUG
  seen_ = fingerprint(net_);
#endif
}
