// The Cycle and Dbase Batch runs of the Kohonen map, free of drawing: the
// workspace and the command-line trainer both run them and fill in the
// hooks where the screen shows progress or the keyboard is polled.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dbase/record_feed.h"
#include "dbase/table_cursor.h"
#include "kohonen/koh_net.h"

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

// One learning step outside a run (the Trace): the winner search, then the
// update around the winner.
void koh_learn(KohNet& net, const KohRunHooks& hooks, bool show);
// cycles presentations of the map's current pattern, in a run of their own.
// Returns 1 when a poll stopped it, else 0. The caller checks koh_radius
// first.
int koh_run_cycle(KohNet& net, const KohRunHooks& hooks);
// Every record of the table, cycles presentations each, dbase_batches
// passes; record 1 first, the cursor's record number moving with them. In
// a run of its own, which holds the run's loads (KohRunLoads). Returns 1
// when a poll stopped it, else 0. The caller checks koh_radius.
// The records are kept as floats in at most record_cache_bytes
// (dbase/record_feed.h).
int koh_run_batch(KohNet& net, TableCursor records, const KohRunHooks& hooks,
                  std::size_t record_cache_bytes = kRecordCacheBytes);
