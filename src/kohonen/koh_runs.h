// The Cycle and Dbase Batch runs of the Kohonen map, free of drawing: the
// workspace and the command-line trainer both run them and fill in the
// hooks where the screen shows progress or the keyboard is polled.
#pragma once

#include <cstdint>

// Every hook may be null: a null hook draws nothing, and a null poll never
// stops the run.
struct KohRunHooks {
  void* ctx = nullptr;
  // Polled where the runs look for a key; true ends the run there.
  bool (*stop)(void* ctx) = nullptr;
  // Before presentation n (from 1) of a pattern; pass is 0 in a Cycle.
  void (*presenting)(void* ctx, int32_t pass, int n) = nullptr;
  // After the winner search of every learning step, before the update.
  void (*responded)(void* ctx) = nullptr;
  // After the update of the first presentation of a pattern (the workspace
  // redraws its grid there), and after the later ones.
  void (*first_done)(void* ctx) = nullptr;
  void (*presented)(void* ctx) = nullptr;
  // Batch: the record just loaded into the inputs (step i from 0).
  void (*record_loaded)(void* ctx, int64_t i) = nullptr;
  // Batch: after the last presentation of a record.
  void (*record_done)(void* ctx, int64_t i) = nullptr;
  // After a run that went to its end, once the final response is computed.
  void (*finished)(void* ctx) = nullptr;
};

// One learning step: the winner search, then the update around the winner.
void koh_learn(const KohRunHooks& hooks, bool show);
// cycles presentations of the current pattern. Returns 1 when a poll
// stopped it, else 0. The caller checks koh_radius first.
int koh_run_cycle(const KohRunHooks& hooks);
// Every record of the open table, cycles presentations each, dbase_batches
// passes; record 1 first. Returns 1 when a poll stopped it, else 0. The
// caller checks koh_radius and that a table is open.
int koh_run_batch(const KohRunHooks& hooks);
