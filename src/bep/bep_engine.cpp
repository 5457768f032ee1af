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
using Kept = BepRun::Kept;
using Layer = BepRun::Layer;

bool valid_layer(int layer) { return layer >= 0 && layer < kBepLayers; }

bool masked(const BepNet& n, int row, int col) { return n.cell_mask[row][col] != 0; }

// What a step needs of a layer's lanes (outside a run, only that is made).
enum Needs : unsigned { kNeedPes = 1, kNeedFree = 2, kNeedOn = 4, kNeedAll = 7 };

// The PEs of set in order, into list; their count.
int list_of(LaneSet set, std::array<uint8_t, kBepRows>& list) {
  int count = 0;
  for (LaneSet s = set; s != 0; s &= s - 1) list[count++] = static_cast<uint8_t>(__builtin_ctz(s));
  return count;
}

// The lanes of layer L: its PEs in use, the sources its forward sums take
// (column 0 for the inputs of layer 0, else the ID column below) and the
// weights its update moves (column 2L + 1: the In ID column for layer 0).
void plan_layer(const BepNet& n, int layer, Layer& p, unsigned needs) {
  const int cols[3] = {2 * layer + 1, layer == 0 ? 0 : 2 * layer + 1, id_col(layer)};
  LaneSet sets[3];
  lane_unmasked(n.cell_mask, cols, (needs & kNeedPes) != 0 ? 3 : 2, sets);
  p.free = sets[0];
  p.on = sets[1];
  if ((needs & kNeedPes) != 0) {
    p.pes = sets[2];
    p.count = list_of(p.pes, p.list);
  }
}

// The lanes of layer L: the run's, made once for its masks, or made here
// into local outside a run.
const Layer& layer_of(BepNet& n, int layer, Kept* k, Layer& local, unsigned needs) {
  if (k == nullptr) {
    plan_layer(n, layer, local, needs);
    return local;
  }
  if (!k->planned) {
    for (int L = 0; L < kBepLayers; ++L) {
      plan_layer(n, L, k->layers[L], kNeedAll);
      for (int c = 0; c < k->layers[L].count; ++c) k->rows[L][c] = n.pes[k->layers[L].list[c]][L].w.data();
      for (int i = 0; i < kBepRows; ++i) k->outs[L][i] = &n.pes[i][L].out;
    }
    k->plan_masks = n.cell_mask;
    k->planned = true;
  }
  return k->layers[layer];
}

// The sources of layer L: the inputs for layer 0, else the outputs below;
// the run's copy when a step of the run left one.
const LaneRow& sources(const BepNet& n, int layer, Kept* k, LaneRow& local) {
  if (k != nullptr && (k->sources_kept >> layer & 1u) != 0) return k->sources[layer];
  LaneRow& x = k != nullptr ? k->sources[layer] : local;
  if (layer == 0)
    lane_gather(&n.inputs[0].val, sizeof n.inputs[0], x);
  else
    lane_gather(&n.pes[0][layer - 1].out, sizeof n.pes[0], x);
  if (k != nullptr) k->sources_kept |= 1u << layer;
  return x;
}

// The forward pass of layer L over the sources in use, for its PEs in use
// only; a PE not in use outputs 0. The sums start from the outputs, or from
// 0.0 when a step has just cleared them.
void forward(BepNet& n, int layer, bool from_zero, Kept* k) {
  // Outside a run every PE is summed and the masks are read at the outputs,
  // as cheap as reading them first.
  Layer local;
  const Layer& p = layer_of(n, layer, k, local, kNeedOn);
  if (k == nullptr) {
    local.count = kBepRows;
    for (int i = 0; i < kBepRows; ++i) local.list[i] = static_cast<uint8_t>(i);
  }
  LaneRow xs;
  const LaneRow& x = sources(n, layer, k, xs);
  const float* local_w[kBepRows];
  const float* const* w = local_w;
  if (k != nullptr)
    w = k->rows[layer].data();
  else
    for (int c = 0; c < p.count; ++c) local_w[c] = n.pes[p.list[c]][layer].w.data();
  // Whole vectors of zeros: the kernel reads the sums as vectors.
  LaneRow sums{};
  if (!from_zero)
    for (int c = 0; c < p.count; ++c) sums[c] = n.pes[p.list[c]][layer].out;
  lane_sums_across(w, p.count, p.on, x.data(), sums);
  LaneRow outs;
  lane_sigmoid(sums, p.count, n.sig_gain, n.sig_range, outs);
  // The outputs of the PEs in use where they stand, 0.0 for the others; in
  // a run also as the sources of the layer above when it is stepped.
  float* above = k != nullptr && layer < n.last_layer && layer + 1 < kBepLayers ? k->sources[layer + 1].data()
                                                                                : nullptr;
  if (k == nullptr) {
    for (int i = 0; i < kBepRows; ++i) n.pes[i][layer].out = masked(n, i, id_col(layer)) ? 0.0f : outs[i];
  } else if (p.count == kBepRows) {
    for (int i = 0; i < kBepRows; ++i) n.pes[i][layer].out = outs[i];
    if (above != nullptr) {
      std::memcpy(above, outs.data(), kBepRows * sizeof(float));
      above[kBepRows] = above[kBepRows + 1] = 0.0f;
    }
  } else {
    float* const* out = k->outs[layer].data();
    for (LaneSet s = ~p.pes & kEveryLane; s != 0; s &= s - 1) *out[__builtin_ctz(s)] = 0.0f;
    for (int c = 0; c < p.count; ++c) *out[p.list[c]] = outs[c];
    if (above != nullptr) {
      for (int i = 0; i < kLaneRows; ++i) above[i] = 0.0f;
      for (int c = 0; c < p.count; ++c) above[p.list[c]] = outs[c];
    }
  }
  if (above != nullptr) k->sources_kept |= 1u << (layer + 1);
}

// o * (1 - o) * factor, in double.
float error_term(float o, double factor) {
  double od = o;
  return static_cast<float>(od * (1.0 - od) * factor);
}

// The PEs of a layer in use with their new error terms, in one pass: the
// rows the update moves, err * eta for each, and err for the sums below.
struct Movers {
  int count = 0;
  float* rows[kBepRows];
  double coef[kBepRows];
  float errs[kBepRows];
};

template <class Factor>
void error_terms(BepNet& n, int layer, const Layer& p, Factor factor, Movers& m) {
  const double eta = n.eta;
  for (int c = 0; c < p.count; ++c) {
    const int i = p.list[c];
    BepPe& pe = n.pes[i][layer];
    pe.err = error_term(pe.out, factor(i, pe));
    m.rows[c] = pe.w.data();
    m.coef[c] = pe.err * eta;
    m.errs[c] = pe.err;
  }
  m.count = p.count;
}

// The same outside a run, the masks read as the PEs are met.
template <class Factor>
void error_terms_masked(BepNet& n, int layer, Factor factor, Movers& m) {
  const double eta = n.eta;
  m.count = 0;
  for (int i = 0; i < kBepRows; ++i) {
    if (masked(n, i, id_col(layer))) continue;
    BepPe& pe = n.pes[i][layer];
    pe.err = error_term(pe.out, factor(i, pe));
    m.rows[m.count] = pe.w.data();
    m.coef[m.count] = pe.err * eta;
    m.errs[m.count++] = pe.err;
  }
}

// The weights of layer L a step outside a run moves.
Layer free_of(const BepNet& n, int layer) {
  Layer p;
  const int col = 2 * layer + 1;
  lane_unmasked(n.cell_mask, &col, 1, &p.free);
  return p;
}

// Step 2 of both backward passes: every PE in use moves its free weights by
// err * eta * source. Given a run's sums, the error sums of the layer below
// (row k of the weights of PE k here feeds PE i below; its free weights are
// those of the PEs in use below) are made in the same pass and kept there
// for its step.
void update_weights(BepNet& n, int layer, const Layer& p, const Movers& m, Sums* ahead, Kept* k) {
  LaneRow xs;
  const LaneRow& x = sources(n, layer, k, xs);
  if (ahead == nullptr || layer == 0) {
    lane_update(m.rows, m.coef, m.count, x, p.free);
    return;
  }
  ahead->sums.fill(0.0f);
  lane_update_sums(m.rows, m.coef, m.count, x, p.free, m.errs, ahead->sums);
  ahead->layer = layer - 1;
}

// The error terms of a hidden layer from the error sums over the layer
// above, then its update.
void hidden_step(BepNet& n, int layer, const Layer& p, const LaneRow& sums, Sums* ahead, Kept* k) {
  Movers m;
  error_terms(
      n, layer, p, [&](int i, const BepPe&) { return static_cast<double>(sums[i]); }, m);
  update_weights(n, layer, p, m, ahead, k);
}

void output_step(BepNet& n, int layer, Sums* ahead, Kept* k) {
  auto factor = [&](int i, const BepPe& pe) { return static_cast<double>(n.targets[i].val) - pe.out; };
  Movers m;
  if (k == nullptr) {
    error_terms_masked(n, layer, factor, m);
    update_weights(n, layer, free_of(n, layer), m, nullptr, nullptr);
    return;
  }
  Layer local;
  const Layer& p = layer_of(n, layer, k, local, kNeedPes | kNeedFree);
  error_terms(n, layer, p, factor, m);
  update_weights(n, layer, p, m, ahead, k);
}

// The error sums of the PEs in use in layer from the errors and weights of
// the PEs in use above.
void error_sums(const BepNet& n, int layer, const Layer& p, const Layer& above, LaneRow& sums) {
  // Row i of the weights of PE k above feeds PE i here.
  const float* rows[kBepRows];
  float coef[kBepRows];
  for (int c = 0; c < above.count; ++c) {
    const BepPe& pe = n.pes[above.list[c]][layer + 1];
    rows[c] = pe.w.data();
    coef[c] = pe.err;
  }
  sums.fill(0.0f);
  lane_sums(rows, coef, above.count, p.pes, sums);
}

void hidden_backward(BepNet& n, int layer, Kept* k, const LaneRow* ready, Sums* ahead) {
  if (ready != nullptr) {
    Layer local;
    const Layer& p = layer_of(n, layer, k, local, kNeedPes | kNeedFree);
    const LaneRow sums = *ready;  // the update makes the next ones there
    hidden_step(n, layer, p, sums, ahead, k);
    return;
  }
  LaneRow sums;
  if (k != nullptr) {
    Layer unused;
    const Layer& p = layer_of(n, layer, k, unused, kNeedAll);
    error_sums(n, layer, p, k->layers[layer + 1], sums);
    hidden_step(n, layer, p, sums, ahead, k);
  } else {
    // Outside a run every lane is summed, and the masks are read as the PEs
    // are met.
    const float* rows[kBepRows];
    float coef[kBepRows];
    int count = 0;
    for (int i = 0; i < kBepRows; ++i)
      if (!masked(n, i, id_col(layer + 1))) {
        rows[count] = n.pes[i][layer + 1].w.data();
        coef[count++] = n.pes[i][layer + 1].err;
      }
    sums.fill(0.0f);
    lane_sums(rows, coef, count, kEveryLane, sums);
    Movers m;
    error_terms_masked(
        n, layer, [&](int i, const BepPe&) { return static_cast<double>(sums[i]); }, m);
    update_weights(n, layer, free_of(n, layer), m, ahead, k);
  }
}

// One step; k holds what a run keeps, null outside one.
void take_step(BepNet& n, Kept* k, int16_t layer, int16_t dir, int16_t turned, int16_t show) {
  Sums* run = k != nullptr ? &k->ahead : nullptr;
  // Sums made ahead serve this step only.
  const bool ready = run != nullptr && run->layer == layer && dir <= 0 && !turned;
  if (run != nullptr) run->layer = -1;
  if (!valid_layer(layer)) return;
  if (dir > 0) {
    // The outputs are cleared and then all 22 rewritten, so the sums simply
    // start from 0.0.
    forward(n, layer, true, k);
    return;
  }
  // Normalising after the update changes the weights the sums would use.
  Sums* ahead = run != nullptr && !show && n.auto_norm != 1 ? run : nullptr;
  if (turned) {
    output_step(n, layer, ahead, k);
  } else if (layer + 1 < kBepLayers) {
    hidden_backward(n, layer, k, ready ? &run->sums : nullptr, ahead);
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

void bep_forward_first(BepNet& net) { forward(net, 0, false, nullptr); }

void bep_forward_layer(BepNet& net, int layer) {
  if (layer < 1 || layer >= kBepLayers) return;
  forward(net, layer, false, nullptr);
}

void bep_backprop_output(BepNet& net, int layer) {
  if (!valid_layer(layer)) return;
  output_step(net, layer, nullptr, nullptr);
}

void bep_backprop_hidden(BepNet& net, int layer) {
  if (layer < 0 || layer + 1 >= kBepLayers) return;
  hidden_backward(net, layer, nullptr, nullptr, nullptr);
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
  take_step(net_, &kept_, layer, dir, turned, show);
  note_net();
}

void BepRun::next_step(int16_t show) {
  check_untouched();
  advance(net_);
  take_step(net_, &kept_, net_.step_layer, net_.step_dir, net_.step_turned, show);
  note_net();
}

void BepRun::check_masks() const {
#ifndef NDEBUG
  if (!kept_.planned || std::memcmp(&kept_.plan_masks, &net_.cell_mask, sizeof kept_.plan_masks) == 0) return;
  std::fputs("BEP run: a change of values only changed a mask\n", stderr);
  std::abort();
#endif
}

void BepRun::changed() {
  kept_.sources_kept = 0;
  if (kept_.planned && std::memcmp(&kept_.plan_masks, &net_.cell_mask, sizeof kept_.plan_masks) != 0)
    kept_.planned = false;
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
