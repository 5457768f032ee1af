// The arithmetic of the Kohonen map: responses and the winner search, the
// neighbourhood update, normalisation, imprinting and the entry clamp.
// Every operation works in place on the map it is given and draws nothing.
//
// Every vector operation skips masked lines. Each single expression is
// evaluated in double and rounded to float32 where it is stored; sums are
// held in float32 and rounded after every addition.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "kernels/koh_kernels.h"
#include "kohonen/koh_net.h"

// Called by koh_update(show) for each PE of the neighbourhood that is neither
// the cursor PE nor a winner, before its weights change. The workspace marks
// the PE on its grid; null draws nothing.
extern void (*Koh_Mark_Hook)(int row, int col);

// The unmasked lines and the input values of the map.
KohLines koh_lines(const KohNet& net);
// Sum over the unmasked lines of weight times input for the PE at (row, col).
float koh_dot(const KohNet& net, int row, int col);
// Responses of every PE of the grid in use and the winner search: the first
// PE in row-major order with the largest response above 0.0, else (0, 0).
void koh_respond(KohNet& net);
// Leading rates above 0.00001 in magnitude, limited by the grid size; 0 when
// no neighbourhood is defined.
int koh_radius(const KohNet& net);
// Moves the weights around the last winner toward the inputs, one rate per
// ring, on a grid that wraps at its edges.
void koh_update(KohNet& net, bool show);
// Scales the lines of weights that net leaves unmasked to unit length; a
// zero vector stays as it is.
void koh_normalize_vector(const KohNet& net, float* weights);
void koh_normalize_vector(const KohNet& net, std::array<IoCell, kKohLines>& inputs);
// The inputs become the weights of the cursor PE (unmasked lines only).
void koh_imprint(KohNet& net);
// Keeps v strictly inside +-|limit| by 0.00001.
void koh_clamp(float limit, float& v);

// A run of learning steps (Cycle, Dbase Batch) on one map, and the only way
// to step it while the run lasts. Between two of its steps nothing writes
// the weights, the responses or the winner marks of the grid, nor its size,
// but the run's owner, who says so (change); that lets the steps keep a
// turned copy of the weights beside them, made at the first step and never
// used outside the run. Inputs and masks may change between steps (records
// are loaded). A debug build checks the rule at every step and aborts when
// the grid was written behind the run's back.
class KohRun {
 public:
  explicit KohRun(KohNet& net);
  ~KohRun();
  KohRun(const KohRun&) = delete;
  KohRun& operator=(const KohRun&) = delete;

  const KohNet& net() const { return net_; }
  // koh_respond and koh_update of the map, on the run's copy.
  void respond();
  void update(bool show);
  // The owner changes the grid between two steps (a PE imprinted or
  // normalised) by change(f), which calls f(net); the next step turns the
  // copy afresh.
  template <class Change>
  void change(Change&& f) {
    check_untouched();
    f(net_);
    forget_copy();
    note_net();
  }

  struct Turned;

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
  void forget_copy();

  KohNet& net_;
  std::unique_ptr<Turned> turned_;
  [[maybe_unused]] uint64_t seen_ = 0;  // the grid as the last step left it (debug builds)
};
