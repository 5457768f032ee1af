// Full BEP sweeps (forward and backward with the weight updates) on the
// 4-layer net and on a 1-layer net. Built with -DBREVILON_WITH_FANN (see
// run_bep_bench.sh) it also trains the same shapes with FANN, one pattern
// per fann_train, and prints our time per sweep over FANN's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <optional>
#include <string>

#include "bep/bep_engine.h"
#include "bep/bep_net.h"
#include "core/random_unit.h"
#include "kernels/kernel_set.h"

#ifdef BREVILON_WITH_FANN
#include <fann.h>
#endif

namespace {

std::atomic<long> allocations{0};

double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// The 4-layer and the 1-layer net, each with the fastest of its repetitions.
void shapes(benchmark::internal::Benchmark* b) {
  b->Arg(4)->Arg(1)->ArgName("layers")->ComputeStatistics("min", fastest);
}

constexpr int kPatterns = 8;
std::array<std::array<float, kBepRows>, kPatterns> inputs, targets;

void make_patterns() {
  seed_random(4321);
  for (int p = 0; p < kPatterns; ++p)
    for (int r = 0; r < kBepRows; ++r) {
      inputs[p][r] = random_unit();
      targets[p][r] = 0.5f + 0.5f * random_unit();
    }
}

alignas(64) BepNet net;

void set_up_net(int layers) {
  make_patterns();
  net = BepNet{};
  bep_net_defaults(net);
  for (auto& row : net.pes)
    for (auto& pe : row)
      for (auto& w : pe.w) w = 0.3f * random_unit();
  net.last_layer = static_cast<int16_t>(layers - 1);
  for (int L = layers; L < kBepLayers; ++L) net.layer_off[L] = 1;
}

void load_pattern(BepNet& n, int p) {
  for (int r = 0; r < kBepRows; ++r) {
    n.inputs[r].val = inputs[p][r];
    n.targets[r].val = targets[p][r];
  }
}

// One sweep as Cycle and Batch run it, in run when it is given.
void sweep(BepRun* run) {
  do {
    if (run != nullptr)
      run->next_step(0);
    else
      bep_next_step(net, 0);
  } while (!(net.step_layer == 0 && net.step_dir == -1));
  net.step_layer = -1;
  net.step_dir = 1;
}

void sweep_loop(benchmark::State& state, bool in_run = true) {
  set_up_net(static_cast<int>(state.range(0)));
  // Cycle and Batch run their sweeps inside a run.
  std::optional<BepRun> run;
  if (in_run) run.emplace(net);
  int p = 0;
  const long before = allocations.load();
  for (auto _ : state) {
    if (run)
      run->change([&](BepNet& n) { load_pattern(n, p); });
    else
      load_pattern(net, p);
    sweep(run ? &*run : nullptr);
    p = (p + 1) % kPatterns;
    benchmark::DoNotOptimize(net.pes[0][0].w[0]);
  }
  run.reset();
  state.counters["allocs_per_sweep"] = benchmark::Counter(static_cast<double>(allocations.load() - before) /
                                                          static_cast<double>(state.iterations()));
  state.SetItemsProcessed(state.iterations());
}
// The kernels chosen for this processor at start-up.
void BM_BepSweep(benchmark::State& state) { sweep_loop(state); }
BENCHMARK(BM_BepSweep)->Apply(shapes);

// The same sweeps outside a run, as steps taken one by one.
void BM_BepSweepOutsideRun(benchmark::State& state) { sweep_loop(state, false); }
BENCHMARK(BM_BepSweepOutsideRun)->Apply(shapes);

// The shapes users build, the rows and PEs past them masked as the
// workspace masks them: 2-22-1 (xor), 4-22-3 (iris), 3-22-1, 22-22-1 and
// 8-8-8-1; argument: the shape's index.
struct Shape {
  int layers, inputs, hidden, outputs;
};
constexpr Shape kShapes[] = {{2, 2, 22, 1}, {2, 4, 22, 3}, {2, 3, 22, 1}, {2, 22, 22, 1}, {3, 8, 8, 1}};

void BM_BepSweepShape(benchmark::State& state) {
  const Shape sh = kShapes[state.range(0)];
  set_up_net(sh.layers);
  for (int r = 0; r < kBepRows; ++r) {
    if (r >= sh.inputs) net.cell_mask[r][0] = net.cell_mask[r][1] = 1;
    for (int L = 0; L < sh.layers; ++L) {
      const int width = L == sh.layers - 1 ? sh.outputs : sh.hidden;
      if (r >= width) net.cell_mask[r][weight_col(L)] = net.cell_mask[r][id_col(L)] = 1;
    }
    if (r >= sh.outputs) net.cell_mask[r][10] = net.cell_mask[r][11] = 1;
  }
  BepRun run(net);
  int p = 0;
  for (auto _ : state) {
    run.change([&](BepNet& n) { load_pattern(n, p); });
    sweep(&run);
    p = (p + 1) % kPatterns;
    benchmark::DoNotOptimize(net.pes[0][0].w[0]);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BepSweepShape)->ArgName("shape")->DenseRange(0, 4)->ComputeStatistics("min", fastest);

// Each kernel set the processor runs (0 portable, 1 SSE2, 2 AVX2, 3 AVX-512), whichever
// the start-up chose.
void BM_BepSweepOn(benchmark::State& state) {
  const auto set = static_cast<KernelSet>(state.range(1));
  if (!use_kernel_set(set)) {
    state.SkipWithError("this processor lacks the kernel set");
    return;
  }
  sweep_loop(state);
  use_default_kernels();
}
BENCHMARK(BM_BepSweepOn)
    ->ArgsProduct({{4, 1}, {0, 1, 2, 3}})
    ->ArgNames({"layers", "kernels"})
    ->ComputeStatistics("min", fastest);

#ifdef BREVILON_WITH_FANN
// FANN's training of the same shape; exact_sigmoid: FANN_SIGMOID on the
// hidden and output layers (an exponential per PE, as ours), else FANN's
// default stepwise stand-in; linear_error: FANN_ERRORFUNC_LINEAR, the
// output error t - o our nets learn from, else FANN's default, which
// spreads the error through a tanh.
void fann_train_loop(benchmark::State& state, bool exact_sigmoid, bool linear_error) {
  make_patterns();
  const int layers = static_cast<int>(state.range(0));
  unsigned sizes[kBepLayers + 1];
  for (auto& s : sizes) s = kBepRows;
  fann* ann = fann_create_standard_array(static_cast<unsigned>(layers + 1), sizes);
  if (exact_sigmoid) {
    fann_set_activation_function_hidden(ann, FANN_SIGMOID);
    fann_set_activation_function_output(ann, FANN_SIGMOID);
  }
  if (linear_error) fann_set_train_error_function(ann, FANN_ERRORFUNC_LINEAR);
  fann_set_learning_rate(ann, 0.5f);
  fann_randomize_weights(ann, -0.3f, 0.3f);
  int p = 0;
  for (auto _ : state) {
    fann_train(ann, inputs[p].data(), targets[p].data());
    p = (p + 1) % kPatterns;
  }
  state.SetItemsProcessed(state.iterations());
  fann_destroy(ann);
}

// FANN_SIGMOID and the linear output error: the like-for-like peer.
void BM_FannTrain(benchmark::State& state) { fann_train_loop(state, true, true); }
BENCHMARK(BM_FannTrain)->Apply(shapes);

// The same with FANN's default output error (its tanh).
void BM_FannTrainTanhError(benchmark::State& state) { fann_train_loop(state, true, false); }
BENCHMARK(BM_FannTrainTanhError)->Apply(shapes);

// With FANN's default activation, a piecewise-linear stand-in for the sigmoid.
void BM_FannTrainStepwise(benchmark::State& state) { fann_train_loop(state, false, true); }
BENCHMARK(BM_FannTrainStepwise)->Apply(shapes);
#endif

// Keeps the fastest repetition of each benchmark for the ratios: on a busy
// machine the fastest is the one least disturbed by other work.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      bool fastest = r.run_type == Run::RT_Aggregate && r.aggregate_name == "min";
      bool single = r.run_type == Run::RT_Iteration && r.iterations > 0;
      if (!fastest && !single) continue;
      std::string name = r.run_name.str();
      double t = r.GetAdjustedRealTime();
      if (!ns.count(name) || t < ns[name]) ns[name] = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

// Counts every allocation, so that a sweep can show it makes none.
[[gnu::noinline]] void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
  benchmark::AddCustomContext("kernel_set", kernel_set_name(kernel_set()));
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* kernels : {"BM_BepSweep"})
    for (const char* layers : {"4", "1"}) {
      std::string ours = std::string(kernels) + "/layers:" + layers;
      std::string peer = std::string("BM_FannTrain/layers:") + layers;
      if (!reporter.ns.count(ours) || !reporter.ns.count(peer)) continue;
      std::printf("%s-layer sweep (%s), fastest run: ours %.3f us, FANN %.3f us, ", layers, kernels,
                  reporter.ns[ours] / 1000.0, reporter.ns[peer] / 1000.0);
      std::printf("ours / FANN = %.2f\n", reporter.ns[ours] / reporter.ns[peer]);
    }
  benchmark::Shutdown();
  return 0;
}
