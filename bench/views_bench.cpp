// What undo costs each command that changes many weights: keeping the
// session's net before it (a BEP net, and a Kohonen map with every weight
// block of its storage), against what the cheapest such commands do
// themselves: Randomize All (Alt-R) and the redraw of the BEP workspace
// after each Trace step (F7), into the cells alone, no terminal output.
// And what the error history costs a run: the error measured after each
// sweep (BEP) or presentation (Kohonen), to set beside BM_BepSweep and
// BM_KohStep of the engine benchmarks.
#include <benchmark/benchmark.h>

#include "bep/bep_cells.h"
#include "bep/bep_net_history.h"
#include "bep/bep_operations.h"
#include "bep/bep_pass_error.h"
#include "bep/bep_screen.h"
#include "bep/bep_session.h"
#include "core/pass_errors.h"
#include "core/random_unit.h"
#include "kohonen/koh_map_views.h"
#include "kohonen/koh_net_history.h"
#include "kohonen/koh_operations.h"
#include "kohonen/koh_session.h"

namespace {
void bep_net_in_use() {
  bep_net_defaults(bep_net);
  RandomState random;
  bep_op_randomize_all(bep_net, random);
  bep_rebuild_text(bep_net);
}

void koh_map_in_use() {
  static const bool blocks = alloc_weight_blocks();
  benchmark::DoNotOptimize(blocks);
  koh_net_defaults(koh_net);
  koh_net.rows = 20;
  koh_net.cols = 49;
  RandomState random;
  koh_op_randomize_all(koh_net, random);
}

void BM_BepKeepForUndo(benchmark::State& state) {
  bep_net_in_use();
  for (auto _ : state) {
    bep_keep_for_undo();
    benchmark::ClobberMemory();
  }
}

void BM_KohKeepForUndo(benchmark::State& state) {
  koh_map_in_use();
  for (auto _ : state) {
    koh_keep_for_undo();
    benchmark::ClobberMemory();
  }
}

void BM_BepRandomizeAll(benchmark::State& state) {
  bep_net_in_use();
  RandomState random;
  for (auto _ : state) {
    bep_op_randomize_all(bep_net, random);
    benchmark::ClobberMemory();
  }
}

void BM_KohRandomizeAll(benchmark::State& state) {
  koh_map_in_use();
  RandomState random;
  for (auto _ : state) {
    koh_op_randomize_all(koh_net, random);
    benchmark::ClobberMemory();
  }
}

// After every Trace step the workspace rebuilds and redraws every cell.
void BM_BepRedrawAfterTrace(benchmark::State& state) {
  bep_net_in_use();
  for (auto _ : state) {
    bep_rebuild_text(bep_net);
    bep_draw_cells();
    benchmark::ClobberMemory();
  }
}
// A 4-layer net with every output in use, as the sweep benchmarks have it.
void BM_BepOutputError(benchmark::State& state) {
  bep_net_in_use();
  bep_net.last_layer = 3;
  PassErrors errors(false);
  for (auto _ : state) {
    errors.add(bep_output_error(bep_net));
    benchmark::DoNotOptimize(errors);
  }
}

void BM_KohWinnerDistance(benchmark::State& state) {
  koh_map_in_use();
  koh_net.winner_row = 7;
  koh_net.winner_col = 30;
  PassErrors errors(true);
  for (auto _ : state) {
    errors.add(koh_winner_distance(koh_net));
    benchmark::DoNotOptimize(errors);
  }
}
}  // namespace

BENCHMARK(BM_BepOutputError);
BENCHMARK(BM_KohWinnerDistance);
BENCHMARK(BM_BepKeepForUndo);
BENCHMARK(BM_KohKeepForUndo);
BENCHMARK(BM_BepRandomizeAll);
BENCHMARK(BM_KohRandomizeAll);
BENCHMARK(BM_BepRedrawAfterTrace);
