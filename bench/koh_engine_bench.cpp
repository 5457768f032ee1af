// Kohonen learning steps (winner search and neighbourhood update) on the
// largest map the dialogs allow.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>

#include "core/random_unit.h"
#include "kernels/kernel_set.h"
#include "kernels/koh_kernels.h"
#include "kohonen/koh_engine.h"
#include "kohonen/koh_net.h"

namespace {

std::atomic<long> allocations{0};

constexpr int kPatterns = 16;
std::array<std::array<float, kKohLines>, kPatterns> patterns;

OwnedKohNet storage;
KohNet& koh_net = storage.net();

void set_up_map(int radius, int auto_norm) {
  koh_net_defaults(koh_net);
  seed_random(12345);
  koh_net.rows = 20;
  koh_net.cols = 49;
  koh_net.auto_pe_norm = static_cast<int16_t>(auto_norm);
  for (int r = 0; r < koh_net.rows; ++r)
    for (int c = 0; c < koh_net.cols; ++c) {
      float* w = koh_net.grid[r][c].weights;
      for (int k = 0; k < kKohLines; ++k) w[k] = random_unit();
      koh_normalize_vector(koh_net, w);
    }
  for (auto& p : patterns) {
    for (float& v : p) v = random_unit();
    koh_normalize_vector(koh_net, p.data());
  }
  koh_net.neighborhood.fill(0.0f);
  for (int d = 0; d < radius; ++d) koh_net.neighborhood[d] = 0.5f / static_cast<float>(d + 1);
}

// Steps of a Cycle or a Dbase Batch, inside a run (in_run), or steps each
// alone, as Trace makes them.
void steps(benchmark::State& state, bool in_run) {
  const int radius = static_cast<int>(state.range(0));
  set_up_map(radius, static_cast<int>(state.range(1)));
  // A 20-row map allows a radius of 10 at most: more rates reach no further.
  if (koh_radius(koh_net) != std::min(radius, 10)) state.SkipWithError("radius not reached");
  int p = 0;
  const long before = allocations.load();
  std::optional<KohRun> run;
  if (in_run) run.emplace(koh_net);
  for (auto _ : state) {
    for (int k = 0; k < kKohLines; ++k) koh_net.inputs[k].val = patterns[p][k];
    p = (p + 1) % kPatterns;
    if (run) {
      run->respond();
      run->update(false);
    } else {
      koh_respond(koh_net);
      koh_update(koh_net, false);
    }
    benchmark::DoNotOptimize(koh_net.winner_row);
  }
  run.reset();
  state.counters["allocs_per_step"] = benchmark::Counter(static_cast<double>(allocations.load() - before) /
                                                         static_cast<double>(state.iterations()));
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}

void BM_KohStep(benchmark::State& state) { steps(state, true); }
void BM_KohTraceStep(benchmark::State& state) { steps(state, false); }

void BM_KohRespond(benchmark::State& state) {
  set_up_map(1, 0);
  for (auto _ : state) {
    koh_respond(koh_net);
    benchmark::DoNotOptimize(koh_net.winner_row);
  }
}

// A run of one step: the turned copy made, then the step.
void BM_KohRunOfOne(benchmark::State& state) {
  set_up_map(3, 0);
  for (auto _ : state) {
    KohRun run(koh_net);
    run.respond();
    run.update(false);
    benchmark::DoNotOptimize(koh_net.winner_row);
  }
}

// The update alone, around one winner.
void BM_KohUpdate(benchmark::State& state) {
  set_up_map(static_cast<int>(state.range(0)), 0);
  koh_respond(koh_net);
  for (auto _ : state) {
    koh_update(koh_net, false);
    benchmark::DoNotOptimize(koh_net.grid[0][0].weights[0]);
  }
}

// The dot products alone, the bulk of a step.
void BM_KohSumProducts(benchmark::State& state) {
  set_up_map(1, 0);
  if (!use_kernel_set(static_cast<KernelSet>(state.range(0)))) {
    state.SkipWithError("this processor lacks the kernel set");
    return;
  }
  std::array<float*, 980> blocks;
  std::array<float, 980> out;
  for (int i = 0; i < 980; ++i) blocks[i] = koh_net.grid[i / 49][i % 49].weights;
  const KohLines lines = koh_lines(koh_net);
  for (auto _ : state) {
    koh_sum_products(blocks.data(), 980, lines, out.data());
    benchmark::DoNotOptimize(out);
  }
  use_default_kernels();
}

// The same on the turned copy a run keeps.
void BM_KohSumTurned(benchmark::State& state) {
  set_up_map(1, 0);
  if (!use_kernel_set(static_cast<KernelSet>(state.range(0)))) {
    state.SkipWithError("this processor lacks the kernel set");
    return;
  }
  std::array<float*, 980> blocks;
  static std::array<double, koh_turned_size(980)> turned;
  static std::array<float, koh_turned_size(980) / kKohLines> out;
  for (int i = 0; i < 980; ++i) blocks[i] = koh_net.grid[i / 49][i % 49].weights;
  koh_turn_all(blocks.data(), 980, turned.data());
  const KohLines lines = koh_lines(koh_net);
  for (auto _ : state) {
    koh_sum_turned(turned.data(), 980, lines, out.data());
    benchmark::DoNotOptimize(out);
  }
  use_default_kernels();
}

}  // namespace

// Arguments: the kernel set, 0 portable, 1 SSE2, 2 AVX2, 3 AVX-512.
BENCHMARK(BM_KohSumTurned)->ArgName("kernels")->Arg(0)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK(BM_KohSumProducts)->ArgName("kernels")->Arg(0)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK(BM_KohUpdate)->ArgName("radius")->Arg(3)->Arg(10);
// Arguments: radius, Auto PE Norm.
BENCHMARK(BM_KohStep)
    ->ArgNames({"radius", "auto_norm"})
    ->Args({1, 0})
    ->Args({3, 0})
    ->Args({11, 0})
    ->Args({3, 1});
BENCHMARK(BM_KohTraceStep)->ArgNames({"radius", "auto_norm"})->Args({3, 0});
BENCHMARK(BM_KohRespond);
BENCHMARK(BM_KohRunOfOne);

// Counts every allocation, so that a step can show it makes none.
void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
