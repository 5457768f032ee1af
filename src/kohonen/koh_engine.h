// The arithmetic of the Kohonen map: responses and the winner search, the
// neighbourhood update, normalisation, imprinting and the entry clamp.
//
// Every vector operation skips masked lines. Each single expression is
// evaluated in double and rounded to float32 where it is stored; sums are
// held in float32 and rounded after every addition.
#pragma once

#include <array>

#include "kernels/koh_kernels.h"
#include "kohonen/koh_net.h"

// Called by koh_update(show) for each PE of the neighbourhood that is neither
// the cursor PE nor a winner, before its weights change. The workspace marks
// the PE on its grid; null draws nothing.
extern void (*Koh_Mark_Hook)(int row, int col);

// A run of learning steps (Cycle, Dbase Batch). Between koh_begin_run and
// koh_end_run nothing but this engine writes the weights, the responses or
// the winner marks of the grid, which lets the steps keep a turned copy of
// the weights beside them; the copy is made at the first step and never used outside the run.
// Outside a run every step works from the weights alone.
void koh_begin_run();
void koh_end_run();

// A run for the length of a scope, however it ends.
struct KohRun {
  KohRun() { koh_begin_run(); }
  ~KohRun() { koh_end_run(); }
  KohRun(const KohRun&) = delete;
  KohRun& operator=(const KohRun&) = delete;
};

// The unmasked lines and the input values of koh_net.
KohLines koh_lines();
// Sum over the unmasked lines of weight times input for the PE at (row, col).
float koh_dot(int row, int col);
// Responses of every PE of the grid in use and the winner search: the first
// PE in row-major order with the largest response above 0.0, else (0, 0).
void koh_respond();
// Leading rates above 0.00001 in magnitude, limited by the grid size; 0 when
// no neighbourhood is defined.
int koh_radius();
// Moves the weights around the last winner toward the inputs, one rate per
// ring, on a grid that wraps at its edges.
void koh_update(bool show);
// Scales the unmasked lines to unit length; a zero vector stays as it is.
void koh_normalize_vector(float* weights);
void koh_normalize_vector(std::array<IoCell, kKohLines>& inputs);
// The inputs become the weights of the cursor PE (unmasked lines only).
void koh_imprint();
// Keeps v strictly inside +-|limit| by 0.00001.
void koh_clamp(float limit, float& v);
