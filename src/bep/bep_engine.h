// The BEP learning engine: the sigmoid, one forward or backward step of a
// layer, the sweep state machine, and the per-PE randomize and normalize.
// It works in place on bep_net and draws nothing.
#pragma once

#include <cstdint>

// Called after a backward step when that step is to be shown (the Trace's
// change window); null until a screen fills it in.
extern void (*Bep_Change_Hook)(int layer);

// A run of sweeps (Cycle, Dbase Batch). Between bep_begin_run and
// bep_end_run nothing but this engine writes the weights, error terms,
// outputs or masks of the net between two steps of a sweep, which lets a
// backward step make the error sums of the next one in the pass of its own
// update. Outside a run every step starts from the net alone.
void bep_begin_run();
void bep_end_run();

// A run for the length of a scope, however it ends.
struct BepRun {
  BepRun() { bep_begin_run(); }
  ~BepRun() { bep_end_run(); }
  BepRun(const BepRun&) = delete;
  BepRun& operator=(const BepRun&) = delete;
};

// The squashed value of x for the current sig_range and sig_gain.
float bep_sigmoid(float x);

// Outputs of layer 0 from the inputs.
void bep_forward_first();
// Outputs of layer 1..3 from the outputs of the layer below.
void bep_forward_layer(int layer);
// Error terms from the targets, then the weight update of the output layer.
void bep_backprop_output(int layer);
// Error terms from the layer above, then the weight update, for 0..2.
void bep_backprop_hidden(int layer);

// One step of a sweep on a layer: forward when dir > 0, else backward (from
// the targets when turned is set).
void bep_step(int16_t layer, int16_t dir, int16_t turned, int16_t at_last, int16_t show);
// Advances the stored step state by one step and performs it.
void bep_next_step(int16_t show);

// Mixes random values into the unmasked weights of PE row of layer.
void bep_randomize_pe(int row, int layer);
// Scales the unmasked weights of PE row of layer to unit length.
void bep_normalize_pe(int row, int layer);
