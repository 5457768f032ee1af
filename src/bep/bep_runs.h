// The Respond, Cycle and Dbase Batch runs of the BEP net, free of drawing:
// the workspace and the command-line trainer both run them and fill in the
// hooks where the screen shows progress or the keyboard is polled.
#pragma once

#include <cstdint>

// Every hook may be null: a null hook draws nothing, and a null poll never
// stops the run.
struct BepRunHooks {
  void* ctx = nullptr;
  // Polled after every engine step; true ends the run after that step.
  bool (*stop)(void* ctx) = nullptr;
  // After every engine step (the step state says which one it was).
  void (*step_done)(void* ctx) = nullptr;
  // After the forward step of each sweep that reached the output layer,
  // before the stop poll: where the output error is measured.
  void (*output_done)(void* ctx) = nullptr;
  // Cycle: after each sweep, numbered from 1.
  void (*sweep_done)(void* ctx, int sweep) = nullptr;
  // Batch: before record n (0-based over the whole run) is stepped to.
  void (*record_start)(void* ctx, int64_t n) = nullptr;
  // Batch: after the sweeps of record n and the re-commit of the In and Out
  // ID columns, whose value texts wait for bep_settle_texts (bep_cells.h)
  // until the hook needs them.
  void (*record_done)(void* ctx, int64_t n) = nullptr;
  // After a run that went to its end, once every ID column has been
  // re-committed and the final response computed.
  void (*finished)(void* ctx) = nullptr;
};

// One forward sweep from the inputs to the output layer; no weight changes,
// and the next step starts a new sweep.
void bep_respond_sweep();
// batch_cycle sweeps on the current pattern. Returns 1 when a poll stopped
// it, else 0. Sets need_rebuild either way.
int bep_run_cycle(const BepRunHooks& hooks);
// Every record of the open table in file order, batch_cycle sweeps each,
// batch_dbase times over. Returns 1 when a poll stopped it, else 0. Sets
// need_rebuild either way. The caller checks that a table is open.
int bep_run_batch(const BepRunHooks& hooks);
