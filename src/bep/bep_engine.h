// The BEP learning engine: the sigmoid, one forward or backward step of a
// layer, the sweep state machine, and the per-PE randomize and normalize.
// Every operation works in place on the net it is given and draws nothing.
#pragma once

#include <array>
#include <cstdint>

#include "bep/bep_net.h"
#include "core/random_unit.h"
#include "kernels/bep_kernels.h"

// Called after a backward step when that step is to be shown (the Trace's
// change window); null until a screen fills it in.
extern void (*Bep_Change_Hook)(int layer);

// The squashed value of x for the net's sig_range and sig_gain.
float bep_sigmoid(const BepNet& net, float x);

// Outputs of layer 0 from the inputs.
void bep_forward_first(BepNet& net);
// Outputs of layer 1..3 from the outputs of the layer below.
void bep_forward_layer(BepNet& net, int layer);
// Error terms from the targets, then the weight update of the output layer.
void bep_backprop_output(BepNet& net, int layer);
// Error terms from the layer above, then the weight update, for 0..2.
void bep_backprop_hidden(BepNet& net, int layer);

// One step of a sweep on a layer: forward when dir > 0, else backward (from
// the targets when turned is set).
void bep_step(BepNet& net, int16_t layer, int16_t dir, int16_t turned, int16_t at_last, int16_t show);
// Advances the net's step state by one step and performs it.
void bep_next_step(BepNet& net, int16_t show);

// Mixes values of random into the unmasked weights of PE row of layer.
void bep_randomize_pe(BepNet& net, int row, int layer, RandomState& random);
// Scales the unmasked weights of PE row of layer to unit length.
void bep_normalize_pe(BepNet& net, int row, int layer);

// A run of sweeps (Cycle, Dbase Batch) on one net, and the only way to step
// it while the run lasts. Between two of its steps nothing writes the
// weights, error terms, outputs, inputs, targets, masks or parameters of
// the net but the run's owner, who says so (change); that lets a
// backward step make the error sums of the next one in the pass of its own
// update, and the steps keep what the masks make of the layers (the lanes
// in use) and the sources of each layer beside the net. A debug build
// checks the rule at every step and aborts when the net was written behind
// the run's back.
class BepRun {
 public:
  explicit BepRun(BepNet& net);
  BepRun(const BepRun&) = delete;
  BepRun& operator=(const BepRun&) = delete;

  const BepNet& net() const { return net_; }
  void step(int16_t layer, int16_t dir, int16_t turned, int16_t at_last, int16_t show);
  void next_step(int16_t show);
  // The owner changes the net between two steps (a record loaded, its
  // cells re-committed) by change(f), which calls f(net); the next step
  // starts from the net alone.
  template <class Change>
  void change(Change&& f) {
    check_untouched();
    kept_.ahead.layer = -1;
    f(net_);
    changed();
    note_net();
  }
  // The same for a change of values only (inputs, targets, outputs, cell
  // texts), never of a mask, a weight or a parameter: the run keeps the
  // lanes of its layers. A debug build aborts when a mask changed.
  template <class Change>
  void change_values(Change&& f) {
    check_untouched();
    kept_.ahead.layer = -1;
    f(net_);
    kept_.sources_kept = 0;
    check_masks_kept();
    note_net();
  }

  // The error sums of the layer below, made by a backward step for the step
  // right after it; layer -1 while there are none.
  struct Sums {
    int layer = -1;
    LaneRow sums;
  };

  // The lanes of a layer as its masks leave them.
  struct Layer {
    LaneSet pes = 0;  // the PEs in use: unmasked in the layer's ID column
    int count = 0;
    std::array<uint8_t, kBepRows> list{};  // their rows, in order
    LaneSet on = 0;                        // the sources its forward sums take
    LaneSet free = 0;                      // the weights of a row its update moves
  };

  // What the run keeps between its steps.
  struct Kept {
    Sums ahead;
    // The layers, made from the masks as plan_masks holds them.
    bool planned = false;
    std::array<Layer, kBepLayers> layers{};
    // The weights of each layer's PEs in use, in the order of their list,
    // and the outputs of all its PEs.
    std::array<std::array<const float*, kBepRows>, kBepLayers> rows{};
    std::array<std::array<float*, kBepRows>, kBepLayers> outs{};
    std::array<std::array<int16_t, kBepCols>, kBepRows> plan_masks{};
    // The sources of each layer (the inputs, the outputs below) as the last
    // step that wrote them left them; bit L for layer L.
    unsigned sources_kept = 0;
    std::array<LaneRow, kBepLayers> sources{};
  };

 private:
  // The debug build's check; nothing at all in a release build.
  void check_untouched() const {
#ifndef NDEBUG
    check_fingerprint();
#endif
  }
  void note_net() {
#ifndef NDEBUG
    take_fingerprint();
#endif
  }
  void check_fingerprint() const;
  void take_fingerprint();
  // After the owner's change: the sources go, the layers when the masks moved.
  void changed();
  void check_masks_kept() const {
#ifndef NDEBUG
    check_masks();
#endif
  }
  void check_masks() const;

  BepNet& net_;
  Kept kept_;
  [[maybe_unused]] uint64_t seen_ = 0;  // the net as the last step left it (debug builds)
};
