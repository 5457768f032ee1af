// The Respond, Cycle and Dbase Batch runs of the BEP net, free of drawing:
// the workspace and the command-line trainer both run them and fill in the
// hooks where the screen shows progress or the keyboard is polled.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bep/bep_cells.h"
#include "bep/bep_engine.h"
#include "bep/bep_net.h"
#include "dbase/record_feed.h"
#include "dbase/table_cursor.h"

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
  // ID columns, whose value texts wait for BepBatch::settle_texts until the
  // hook needs them.
  void (*record_done)(void* ctx, int64_t n) = nullptr;
  // After a run that went to its end, once every ID column has been
  // re-committed and the final response computed.
  void (*finished)(void* ctx) = nullptr;
};

// One forward sweep from the inputs to the output layer; no weight changes,
// and the next step starts a new sweep.
void bep_respond_sweep(BepNet& net);
// The same inside run, a run on net that the caller keeps for many sweeps.
void bep_respond_sweep(BepNet& net, BepRun& run);
// batch_cycle sweeps on the net's current pattern, in a run of their own.
// Returns 1 when a poll stopped it, else 0.
int bep_run_cycle(BepNet& net, const BepRunHooks& hooks);

// A Dbase Batch of a net over a table: every record in file order,
// batch_cycle sweeps each, batch_dbase times over, in a run of its own that
// holds the run's loads and cells (BepRunLoads, BepRunCells).
class BepBatch {
 public:
  // The record number of records moves with the batch: 0 before it starts.
  // The records are kept as floats in at most record_cache_bytes
  // (dbase/record_feed.h).
  BepBatch(BepNet& net, TableCursor records, std::size_t record_cache_bytes = kRecordCacheBytes)
      : net_(net), records_(records), cache_bytes_(record_cache_bytes) {}
  // Returns 1 when a poll stopped it, else 0.
  int run(const BepRunHooks& hooks);
  // While the batch runs (from its hooks): the value texts of the cells it
  // has noted formatted, before the cells are drawn.
  void settle_texts();
  // Records stepped to and loaded so far.
  int64_t records_loaded() const { return loaded_; }

 private:
  BepNet& net_;
  TableCursor records_;
  std::size_t cache_bytes_;
  BepRunCells* cells_ = nullptr;  // while the batch runs
  int64_t loaded_ = 0;
};
