#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bep/bep_engine.h"
#include "bep/bep_net.h"
#include "core/random_unit.h"
#include "fixtures/bep/bep_fixture.h"
#include "support/kernel_sets.h"

using namespace bep_fixture;

namespace {
// The net of these tests: the engine works on the net it is given.
BepNet net;

float from_bits(uint32_t b) { return std::bit_cast<float>(b); }
uint32_t to_bits(float f) { return std::bit_cast<uint32_t>(f); }

// The net's values in the order of the fixture's state vector.
std::vector<float*> state_slots() {
  std::vector<float*> slots;
  for (auto& c : net.inputs) slots.push_back(&c.val);
  for (auto& c : net.targets) slots.push_back(&c.val);
  for (auto& row : net.pes)
    for (auto& pe : row) {
      slots.push_back(&pe.out);
      slots.push_back(&pe.err);
      for (auto& w : pe.w) slots.push_back(&w);
    }
  return slots;
}

void load_case(const FixtureCase& c) {
  net = BepNet{};
  auto slots = state_slots();
  for (int n = 0; n < kStateSize; ++n) *slots[n] = from_bits(kStarts[c.start][n]);
  if (c.zero_weights)
    for (auto& row : net.pes)
      for (auto& pe : row) pe.w.fill(0.0f);
  for (int r = 0; r < kBepRows; ++r)
    for (int col = 0; col < kBepCols; ++col) net.cell_mask[r][col] = c.mask[r * kBepCols + col];
  net.sig_range = c.sig_range;
  net.auto_norm = c.auto_norm;
  net.last_layer = c.last_layer;
  for (int L = 0; L < kBepLayers; ++L) net.layer_off[L] = c.layer_off[L];
  net.step_layer = c.step_layer;
  net.step_dir = c.step_dir;
  net.sig_gain = from_bits(c.sig_gain);
  net.eta = from_bits(c.eta);
  net.rnd_ratio = from_bits(c.rnd_ratio);
}

// The start state with the check's changes applied.
std::vector<uint32_t> expected_state(const FixtureCase& c, const FixtureCheck& check) {
  std::vector<uint32_t> want(kStarts[c.start], kStarts[c.start] + kStateSize);
  // Mirrors the zeroing in load_case. The PEs start at index 44 with 24 values each, so 44 and 45
  // (out and err) are kept, 46 to 67 become 0, and 68 is the next PE's out.
  if (c.zero_weights)
    for (int n = 44; n < kStateSize; ++n)
      if ((n - 44) % 24 >= 2) want[n] = 0;
  // The changes are a string of 11-character records: 3 hex digits of index, then 8 of float bits.
  // "02C3F800000" would set value 44, the first PE's out, to 1.0. Fewer than 11 remaining
  // characters end the loop, and at() throws on an index outside the state.
  const char* p = check.changes;
  for (; std::strlen(p) >= 11; p += 11) {
    unsigned index = 0, value = 0;
    std::sscanf(p, "%3x%8x", &index, &value);
    want.at(index) = value;
  }
  return want;
}

// A net at its defaults, with the settings the defaults leave alone at 0.
void fresh_net() {
  net = BepNet{};
  bep_net_defaults(net);
}

// The op on the net; inside a run, the steps are the run's and the other
// changes its owner's.
void run_op(const FixtureOp& op, BepRun* run) {
  if (op.kind == 0) {
    if (run != nullptr)
      run->next_step(0);
    else
      bep_next_step(net, 0);
    return;
  }
  auto change = [&](BepNet& n) {
    switch (op.kind) {
      case 1: bep_normalize_pe(n, op.a, op.b); break;
      case 2: bep_randomize_pe(n, op.a, op.b, program_random()); break;
      case 3: seed_random(static_cast<uint32_t>(op.a)); break;
    }
  };
  if (run != nullptr)
    run->change(change);
  else
    change(net);
}
}  // namespace

TEST(BepSigmoid, GivesTheWorkedBitsInEveryRangeUpToTheLimits) {
  for (const SigmoidCase& c : kSigmoidCases) {
    net.sig_range = c.sig_range;
    net.sig_gain = from_bits(c.gain);
    float x = from_bits(c.x);
    EXPECT_EQ(to_bits(bep_sigmoid(net, x)), c.result)
        << "range " << c.sig_range << " gain " << net.sig_gain << " x " << x;
  }
}

TEST(BepSigmoid, OverflowAndUnderflowGiveTheRangeLimits) {
  struct Limit {
    int16_t range;
    float low, high;
  };
  for (Limit l : {Limit{0, 0.0f, 1.0f}, Limit{1, -1.0f, 1.0f}, Limit{2, -1.0f, 0.0f}}) {
    net.sig_range = l.range;
    net.sig_gain = 1.0f;
    EXPECT_EQ(bep_sigmoid(net, -1000.0f), l.low);
    EXPECT_EQ(bep_sigmoid(net, 1000.0f), l.high);
    EXPECT_EQ(bep_sigmoid(net, -std::numeric_limits<float>::infinity()), l.low);
    EXPECT_EQ(bep_sigmoid(net, std::numeric_limits<float>::infinity()), l.high);
    EXPECT_LE(bep_sigmoid(net, 3.0f), l.high);
  }
}

using BepEngineCases = OnEachKernelSet;

INSTANTIATE_TEST_SUITE_P(Kernels, BepEngineCases, each_kernel_set(),
                         [](const testing::TestParamInfo<KernelSet>& i) {
                           return kernel_set_label(i.param);
                         });

// Each case step by step, and inside a run as Cycle and Batch take it.
TEST_P(BepEngineCases, EachCaseGivesTheWorkedBits) {
  for (const bool in_run : {false, true})
    for (const FixtureCase& c : kBepCases) {
      SCOPED_TRACE(std::string(c.name) + (in_run ? ", inside a run" : ""));
      load_case(c);
      std::optional<BepRun> run;
      if (in_run) run.emplace(net);
      int check = 0;
      for (int n = 0; n < c.op_count; ++n) {
        run_op(c.ops[n], run ? &*run : nullptr);
        if (check >= c.check_count || c.checks[check].after != n) continue;
        const FixtureCheck& k = c.checks[check++];
        EXPECT_EQ(net.step_layer, k.step[0]);
        EXPECT_EQ(net.step_dir, k.step[1]);
        EXPECT_EQ(net.step_at_last, k.step[2]);
        EXPECT_EQ(net.step_turned, k.step[3]);
        auto want = expected_state(c, k);
        auto slots = state_slots();
        int wrong = 0;
        for (int i = 0; i < kStateSize; ++i)
          if (to_bits(*slots[i]) != want[i] && ++wrong <= 5)
            ADD_FAILURE() << "after op " << n << ", value " << i << ": got " << std::hexfloat << *slots[i]
                          << ", want " << from_bits(want[i]);
        EXPECT_EQ(wrong, 0);
      }
      EXPECT_EQ(check, c.check_count);
    }
}

TEST(BepNextStep, FollowsTheSweepTableForFourLayers) {
  struct Row {
    int16_t layer, dir, at_last, turned;
  };
  const Row table[] = {{0, 1, 0, 0},  {1, 1, 0, 0},  {2, 1, 0, 0},  {3, 1, 1, 0},
                       {3, -1, 0, 1}, {2, -1, 0, 0}, {1, -1, 0, 0}, {0, -1, 0, 0}};
  fresh_net();
  for (const Row& r : table) {
    bep_next_step(net, 0);
    EXPECT_EQ(net.step_layer, r.layer);
    EXPECT_EQ(net.step_dir, r.dir);
    EXPECT_EQ(net.step_at_last, r.at_last);
    EXPECT_EQ(net.step_turned, r.turned);
  }
}

TEST(BepNextStep, OneLayerSweepIsForwardThenOutputUpdate) {
  fresh_net();
  net.last_layer = 0;
  bep_next_step(net, 0);
  EXPECT_EQ(net.step_layer, 0);
  EXPECT_EQ(net.step_dir, 1);
  EXPECT_EQ(net.step_at_last, 1);
  bep_next_step(net, 0);
  EXPECT_EQ(net.step_layer, 0);
  EXPECT_EQ(net.step_dir, -1);
  EXPECT_EQ(net.step_turned, 1);
}

TEST(BepStep, ShowsOnlyBackwardStepsThatAskForIt) {
  static std::vector<int> shown;
  shown.clear();
  Bep_Change_Hook = [](int layer) { shown.push_back(layer); };
  fresh_net();
  for (int n = 0; n < 8; ++n) bep_next_step(net, 1);
  bep_step(net, 1, -1, 0, 0, 0);
  Bep_Change_Hook = nullptr;
  EXPECT_EQ(shown, (std::vector<int>{3, 2, 1, 0}));
}

TEST(BepRandomizePe, ZeroRatioKeepsWeightsButDrawsOnePerFreeWeight) {
  fresh_net();
  net.rnd_ratio = 0.0f;
  net.pes[0][1].w.fill(0.25f);
  net.cell_mask[4][weight_col(1)] = 1;
  seed_random(7);
  bep_randomize_pe(net, 0, 1, program_random());
  int next = random_int15();
  for (float w : net.pes[0][1].w) EXPECT_EQ(w, 0.25f);
  seed_random(7);
  for (int n = 0; n < 21; ++n) random_int15();
  EXPECT_EQ(random_int15(), next);
}

TEST(BepNormalizePe, AllZeroOrNanWeightsAreLeftAlone) {
  fresh_net();
  bep_normalize_pe(net, 2, 2);
  for (float w : net.pes[2][2].w) EXPECT_EQ(to_bits(w), 0u);
  net.pes[3][2].w.fill(1.0f);
  net.pes[3][2].w[5] = std::nanf("");
  bep_normalize_pe(net, 3, 2);
  EXPECT_EQ(net.pes[3][2].w[0], 1.0f);
}

TEST(BepEngine, NonFiniteValuesFlowThroughTheSweep) {
  fresh_net();
  for (auto& row : net.pes)
    for (auto& pe : row) pe.w.fill(0.1f);
  net.inputs[0].val = std::nanf("");
  net.pes[1][0].w[1] = std::numeric_limits<float>::infinity();
  net.inputs[1].val = 1.0f;
  // Row 0's input is masked for the forward pass, so only the infinity acts.
  net.cell_mask[0][0] = 1;
  for (int n = 0; n < 8; ++n) bep_next_step(net, 0);
  EXPECT_EQ(net.pes[1][0].out, 1.0f);  // sigmoid(+inf)
  EXPECT_EQ(net.pes[0][0].out, net.pes[2][0].out);
  // The backward pass reads input 0 (column 1 is free): its NaN reaches the weights.
  EXPECT_TRUE(std::isnan(net.pes[0][0].w[0]));
}

namespace {
// A 4-layer net with every weight, input and target its own.
void four_layer_net() {
  fresh_net();
  seed_random(77);
  for (auto& row : net.pes)
    for (auto& pe : row)
      for (float& w : pe.w) w = static_cast<float>(random_unit() - 0.5);
  for (int r = 0; r < kBepRows; ++r) {
    net.inputs[r].val = static_cast<float>(random_unit());
    net.targets[r].val = static_cast<float>(random_unit());
  }
}

// Four forward steps and the output step, of run when it is given: the sums
// for Layer3's step are then ready.
void into_the_backward_pass(BepRun* run) {
  for (int n = 0; n < 5; ++n)
    if (run != nullptr)
      run->next_step(0);
    else
      bep_next_step(net, 0);
}

void four_layers_into_the_backward_pass() {
  four_layer_net();
  into_the_backward_pass(nullptr);
}

std::vector<uint32_t> pe_bits() {
  std::vector<uint32_t> bits;
  for (const auto& row : net.pes)
    for (const BepPe& pe : row) {
      bits.push_back(to_bits(pe.out));
      bits.push_back(to_bits(pe.err));
      for (float w : pe.w) bits.push_back(to_bits(w));
    }
  return bits;
}
}  // namespace

// Whatever changes the weights between two steps, the next step works from
// them, as a net that never ran in a run does: a run that ends there and a
// weight typed in after it, or a PE randomised or normalised by the run's
// owner inside the run.
TEST(BepRunSums, TheStepAfterAChangeWorksFromTheChangedWeights) {
  struct Case {
    const char* what;
    bool end_run;
    void (*change)(BepNet&);
  };
  const Case cases[] = {
      {"a weight typed in after the run", true, [](BepNet& n) { n.pes[3][3].w[4] += 0.25f; }},
      {"a PE randomised inside the run", false,
       [](BepNet& n) { bep_randomize_pe(n, 2, 3, program_random()); }},
      {"a PE normalised inside the run", false, [](BepNet& n) { bep_normalize_pe(n, 5, 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    four_layers_into_the_backward_pass();
    c.change(net);
    for (int n = 0; n < 3; ++n) bep_next_step(net, 0);
    const std::vector<uint32_t> alone = pe_bits();

    four_layer_net();
    std::optional<BepRun> run;
    run.emplace(net);
    into_the_backward_pass(&*run);
    if (c.end_run) {
      run.reset();
      c.change(net);
      for (int n = 0; n < 3; ++n) bep_next_step(net, 0);
    } else {
      run->change(c.change);
      for (int n = 0; n < 3; ++n) run->next_step(0);
    }
    EXPECT_EQ(pe_bits(), alone);
  }
}

TEST(BepEngine, OutOfRangeStepStateTouchesNothingOutsideTheNet) {
  fresh_net();
  BepNet before = net;
  net.step_layer = 9;
  net.last_layer = 12;
  bep_next_step(net, 0);
  net.step_layer = -3;
  net.step_dir = -1;
  net.last_layer = 3;
  bep_next_step(net, 0);
  bep_step(net, 4, -1, 0, 0, 0);
  bep_step(net, 3, -1, 0, 0, 0);  // no layer above the top one
  bep_backprop_hidden(net, -1);
  bep_forward_layer(net, 0);
  bep_randomize_pe(net, 22, 0, program_random());
  bep_normalize_pe(net, 0, 4);
  for (int r = 0; r < kBepRows; ++r)
    for (int L = 0; L < kBepLayers; ++L) EXPECT_EQ(net.pes[r][L].w, before.pes[r][L].w);
}

namespace {
// The steps of a net's run, one action each: a pattern loaded by the run's
// owner before every sweep, then the sweep's steps one by one.
std::vector<std::function<void()>> sweeps_of(BepRun& run, BepNet& n, int patterns) {
  std::vector<std::function<void()>> plan;
  const int steps = 2 * (n.last_layer + 1);
  for (int p = 0; p < patterns; ++p) {
    plan.push_back([&run, p] {
      run.change([p](BepNet& m) {
        for (int r = 0; r < kBepRows; ++r) {
          m.inputs[r].val = static_cast<float>((r * 7 + p * 3) % 11) / 10.0f - 0.5f;
          m.targets[r].val = static_cast<float>((r + p) % 2);
        }
      });
    });
    for (int s = 0; s < steps; ++s) plan.push_back([&run] { run.next_step(0); });
    // The next sweep starts forward again, as the runs leave it.
    plan.push_back([&n] {
      n.step_layer = -1;
      n.step_dir = 1;
    });
  }
  return plan;
}

// Two shapes: four layers, and two with a masked PE and a masked source.
void two_nets(BepNet& a, BepNet& b) {
  seed_random(5);
  for (BepNet* n : {&a, &b}) {
    *n = BepNet{};
    bep_net_defaults(*n);
    for (auto& row : n->pes)
      for (auto& pe : row)
        for (float& w : pe.w) w = random_unit() * 0.5f;
  }
  b.last_layer = 1;
  b.layer_off = {0, 0, 1, 1};
  b.cell_mask[4][id_col(0)] = b.cell_mask[4][weight_col(1)] = 1;
  b.cell_mask[9][0] = b.cell_mask[9][1] = b.cell_mask[9][2] = 1;
}
}  // namespace

// Two nets whose runs take their steps in turn end in the bits each gives
// with its run alone: nothing a run keeps is another's.
TEST(BepRuns, TwoNetsSteppedInTurnAreThoseSteppedAlone) {
  auto alone_a = std::make_unique<BepNet>(), alone_b = std::make_unique<BepNet>();
  two_nets(*alone_a, *alone_b);
  for (BepNet* n : {alone_a.get(), alone_b.get()}) {
    BepRun run(*n);
    for (auto& act : sweeps_of(run, *n, 6)) act();
  }
  auto a = std::make_unique<BepNet>(), b = std::make_unique<BepNet>();
  two_nets(*a, *b);
  {
    BepRun run_a(*a), run_b(*b);
    auto plan_a = sweeps_of(run_a, *a, 6), plan_b = sweeps_of(run_b, *b, 6);
    for (std::size_t i = 0; i < std::max(plan_a.size(), plan_b.size()); ++i) {
      if (i < plan_a.size()) plan_a[i]();
      if (i < plan_b.size()) plan_b[i]();
    }
  }
  for (int r = 0; r < kBepRows; ++r)
    for (int L = 0; L < kBepLayers; ++L) {
      EXPECT_EQ(a->pes[r][L].w, alone_a->pes[r][L].w) << r << ", " << L;
      EXPECT_EQ(b->pes[r][L].w, alone_b->pes[r][L].w) << r << ", " << L;
      EXPECT_EQ(to_bits(a->pes[r][L].err), to_bits(alone_a->pes[r][L].err));
      EXPECT_EQ(to_bits(b->pes[r][L].err), to_bits(alone_b->pes[r][L].err));
    }
}

// A debug build checks the rule of a run at every step: a net written
// between two steps other than through the run ends the program.
TEST(BepRunDeathTest, ANetWrittenBehindTheRunsBackEndsTheProgram) {
#ifdef NDEBUG
  GTEST_SKIP() << "the check is made in debug builds";
#else
  const std::pair<const char*, void (*)(BepNet&)> writes[] = {
      {"a weight", [](BepNet& n) { n.pes[3][2].w[4] += 0.5f; }},
      {"an error term", [](BepNet& n) { n.pes[0][3].err = 1.0f; }},
      {"an input", [](BepNet& n) { n.inputs[6].val = 2.0f; }},
      {"a mask", [](BepNet& n) { n.cell_mask[1][weight_col(2)] = 1; }},
      {"the rate", [](BepNet& n) { n.eta = 0.25f; }},
  };
  for (const auto& [what, write] : writes) {
    SCOPED_TRACE(what);
    four_layers_into_the_backward_pass();
    BepRun run(net);
    run.next_step(0);
    EXPECT_DEATH(
        {
          write(net);
          run.next_step(0);
        },
        "written between two steps of its run, behind the run's back");
    // The same write by the run's owner is no write behind its back.
    run.change(write);
    run.next_step(0);
  }
#endif
}
