// The Kohonen engine against cases worked out apart from it
// (tests/fixtures/kohonen/make_cases.py), compared bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/random_unit.h"
#include "kohonen/koh_engine.h"
#include "kohonen/koh_net.h"
#include "support/kernel_sets.h"

namespace {

// The map of these tests, with weight blocks of its own: the engine works
// on the map it is given.
OwnedKohNet storage;
KohNet& koh_map = storage.net();

// Comparing bit patterns is stricter than comparing floats: 0.0f and -0.0f count as different, and
// a NaN equals a NaN with the same bits.
uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }
// Takes the IEEE bit pattern written in base 16, so "3f800000" gives 1.0f; no decimal rounding
// comes between the fixture and the engine.
float from_hex(const std::string& hex) {
  return std::bit_cast<float>(static_cast<uint32_t>(std::stoul(hex, nullptr, 16)));
}

struct Case {
  std::string name;
  std::vector<std::string> lines;  // everything between "case" and "end"
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Splits each line on white space and skips empty lines and # remarks. A file that can't be opened
// gives an empty list rather than an error, which is why the tests that read it also check how
// many entries they found.
std::vector<std::vector<std::string>> fixture_lines() {
  std::ifstream in(BREVILON_SOURCE_DIR "/tests/fixtures/kohonen/cases.txt");
  std::vector<std::vector<std::string>> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    lines.push_back(w);
  }
  return lines;
}

// A "case" line opens a new entry and later lines go to the latest one, so order in the file
// matters. Radius and clamp lines are left to their own tests. An "end" line is stored too; the
// replay has no branch for it, so there it merely ends an open run.
std::vector<Case> load_cases() {
  std::vector<Case> cases;
  for (auto& w : fixture_lines()) {
    if (w[0] == "case")
      cases.push_back({w[1], {}});
    else if (!cases.empty() && w[0] != "radius" && w[0] != "clamp")
      cases.back().lines.push_back([&] {
        std::string s;
        for (auto& x : w) s += x + " ";
        return s;
      }());
  }
  return cases;
}

// Collects what the mark hook reports, in call order. Only fresh_map empties it, so expect_marks
// compares everything shown since the case began, not just the last update.
std::vector<std::pair<int, int>> marks;
void record_mark(int row, int col) { marks.emplace_back(row, col); }

// Puts the shared map back to a known start, since the tests write to the same object. Rates are
// zeroed and normalising is turned off after the defaults are set, so a test turns on just what it
// needs.
void fresh_map() {
  koh_net_defaults(koh_map);
  koh_map.neighborhood.fill(0.0f);
  koh_map.auto_pe_norm = 0;
  marks.clear();
}

// Each case runs on every kernel set, with its steps alone and inside runs
// (consecutive steps share a run; anything else written ends it).
class KohCases : public testing::TestWithParam<std::tuple<Case, KernelSet, bool>> {
 protected:
  void SetUp() override {
    select_kernel_set(std::get<1>(GetParam()));
    fresh_map();
    Koh_Mark_Hook = record_mark;
  }
  // The kernel choice and the hook are global, so both are put back; otherwise a later test could
  // run on this case's kernels and keep recording marks.
  void TearDown() override {
    Koh_Mark_Hook = nullptr;
    use_default_kernels();
  }
};

void read_vector(std::istringstream& in, float* v, int n) {
  for (int i = 0; i < n; ++i) {
    std::string h;
    in >> h;
    v[i] = from_hex(h);
  }
}

void expect_vector(std::istringstream& in, const float* v, const std::string& what) {
  for (int k = 0; k < kKohLines; ++k) {
    std::string h;
    in >> h;
    EXPECT_EQ(bits(v[k]), bits(from_hex(h)))
        << what << " line " << k << ": " << v[k] << " vs " << from_hex(h);
  }
}

// Replays a case as a small script: the first word of a line picks the branch, and the rest is
// read from the same stream. Setting words write the map, "do" runs a step, and "expect_" words
// only compare.
TEST_P(KohCases, MatchesWorkedCase) {
  KohNet& k = koh_map;
  std::optional<KohRun> run;
  for (const std::string& line : std::get<0>(GetParam()).lines) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "do") {
      // The run opens at the first step and survives expect_ lines, as these write nothing to the
      // map. Any other word closes it before its branch writes, because a run keeps a copy of the
      // weights. So respond, expect_winner, update share one run, while respond, w, respond use
      // two.
      if (std::get<2>(GetParam()) && !run) run.emplace(k);
    } else if (word.rfind("expect_", 0) != 0) {
      run.reset();
    }
    // Inside a run the steps are the run's, and the other changes its owner's.
    auto change = [&](auto f) {
      if (run)
        run->change(f);
      else
        f(k);
    };
    if (word == "rows") {
      in >> k.rows;
    } else if (word == "cols") {
      in >> k.cols;
    } else if (word == "cursor") {
      in >> k.cursor_row >> k.cursor_col;
    } else if (word == "alpha") {
      read_vector(in, &k.alpha, 1);
    } else if (word == "auto") {
      in >> k.auto_pe_norm;
    } else if (word == "rates") {
      read_vector(in, k.neighborhood.data(), kKohRates);
    } else if (word == "masked") {
      for (auto& m : k.masked) in >> m;
    } else if (word == "inputs") {
      for (auto& cell : k.inputs) read_vector(in, &cell.val, 1);
    } else if (word == "w") {
      int r, c;
      in >> r >> c;
      read_vector(in, k.grid[r][c].weights, kKohLines);
    } else if (word == "response") {
      int r, c;
      in >> r >> c;
      read_vector(in, &k.grid[r][c].response, 1);
    } else if (word == "do") {
      std::string what;
      in >> what;
      if (what == "respond") {
        run ? run->respond() : koh_respond(k);
      } else if (what == "update") {
        run ? run->update(false) : koh_update(k, false);
      } else if (what == "update_show") {
        run ? run->update(true) : koh_update(k, true);
      } else if (what == "normalize_inputs") {
        change([](KohNet& m) { koh_normalize_vector(m, m.inputs); });
      } else if (what == "normalize_pe") {
        int r, c;
        in >> r >> c;
        change([r, c](KohNet& m) { koh_normalize_vector(m, m.grid[r][c].weights); });
      } else {
        FAIL() << "unknown action " << what;
      }
    } else if (word == "expect_winner") {
      int r, c;
      in >> r >> c;
      EXPECT_EQ(k.winner_row, r);
      EXPECT_EQ(k.winner_col, c);
      // Counting the marks over the whole grid shows that a search also takes the mark off the
      // earlier winner, not just that it sets the new one.
      int winners = 0;
      for (int row = 0; row < k.rows; ++row)
        for (int col = 0; col < k.cols; ++col) winners += k.grid[row][col].winner;
      EXPECT_EQ(winners, 1);
      EXPECT_EQ(k.grid[r][c].winner, 1);
    } else if (word == "expect_inputs") {
      float v[kKohLines];
      for (int i = 0; i < kKohLines; ++i) v[i] = k.inputs[i].val;
      expect_vector(in, v, "input");
    } else if (word == "expect_w") {
      int r, c;
      in >> r >> c;
      expect_vector(in, k.grid[r][c].weights, "PE " + std::to_string(r) + "," + std::to_string(c));
    } else if (word == "expect_response") {
      int r, c;
      std::string h;
      in >> r >> c >> h;
      EXPECT_EQ(bits(k.grid[r][c].response), bits(from_hex(h))) << "response of " << r << "," << c;
    } else if (word == "expect_marks") {
      std::vector<std::pair<int, int>> want;
      for (std::string rc; in >> rc;) {
        auto comma = rc.find(',');
        want.emplace_back(std::stoi(rc.substr(0, comma)), std::stoi(rc.substr(comma + 1)));
      }
      EXPECT_EQ(marks, want);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Worked, KohCases,
                         testing::Combine(testing::ValuesIn(load_cases()), each_kernel_set(),
                                          testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<Case, KernelSet, bool>>& info) {
                           return std::get<0>(info.param).name + "_" +
                                  kernel_set_label(std::get<1>(info.param)) +
                                  (std::get<2>(info.param) ? "_InRun" : "");
                         });

// Without this, a missing fixture file would leave the worked suite with no case that could fail.
TEST(KohCasesFile, IsThere) { EXPECT_GE(load_cases().size(), 10u); }

TEST(KohRadius, FollowsLeadingRatesAndGridSize) {
  int checked = 0;
  for (auto& w : fixture_lines()) {
    if (w[0] != "radius") continue;
    fresh_map();
    koh_map.rows = static_cast<int16_t>(std::stoi(w[1]));
    koh_map.cols = static_cast<int16_t>(std::stoi(w[2]));
    for (int i = 0; i < kKohRates; ++i) koh_map.neighborhood[i] = from_hex(w[4 + i]);
    EXPECT_EQ(koh_radius(koh_map), std::stoi(w[3])) << w[1] << " x " << w[2];
    ++checked;
  }
  EXPECT_GE(checked, 10);
}

TEST(KohClamp, KeepsEntriesInsideTheLimit) {
  int checked = 0;
  for (auto& w : fixture_lines()) {
    if (w[0] != "clamp") continue;
    float v = from_hex(w[2]);
    koh_clamp(from_hex(w[1]), v);
    EXPECT_EQ(bits(v), bits(from_hex(w[3]))) << "limit " << from_hex(w[1]) << " value " << from_hex(w[2]);
    ++checked;
  }
  EXPECT_GE(checked, 10);
}

TEST(KohClamp, NamedValues) {
  struct Row {
    float limit, typed, stored;
  } rows[] = {
      {10.0f, 12.0f, 9.99999f},   {10.0f, -12.0f, -9.99999f},       {1.0f, 2.0f, 0.99999f},
      {0.99999f, 1.0f, 0.99998f}, {0.99999f, 0.000001f, 0.000001f},
  };
  for (auto& r : rows) {
    float v = r.typed;
    // The stored value stops 0.00001 short of the limit and keeps its sign: 12 with limit 10 gives
    // 9.99999, and -12 gives -9.99999. A value already inside, such as 0.000001, is unchanged.
    koh_clamp(r.limit, v);
    EXPECT_EQ(bits(v), bits(r.stored)) << r.typed;
  }
}

TEST(KohRespond, AllMaskedWithoutAlphaPicksFirstPe) {
  fresh_map();
  koh_map.masked.fill(1);
  koh_map.inputs[0].val = 1.0f;
  koh_map.grid[3][3].weights[0] = 1.0f;
  // With every line masked no product enters a sum, so the responses tie and the first PE wins. PE
  // (3, 3) would otherwise score 1 * 1 = 1, yet its dot product is 0.
  koh_respond(koh_map);
  EXPECT_EQ(koh_map.winner_row, 0);
  EXPECT_EQ(koh_map.winner_col, 0);
  EXPECT_EQ(koh_dot(koh_map, 3, 3), 0.0f);
}

TEST(KohUpdate, NeedsAFreshWinner) {
  fresh_map();
  koh_map.inputs[0].val = 1.0f;
  koh_map.neighborhood[0] = 0.5f;
  // The update goes by the winner mark on the PE, not by winner_row and winner_col alone: with the
  // mark at 0, the rate of 0.5 must leave the weight at 0.
  koh_map.grid[0][0].winner = 0;  // no search since start-up
  koh_update(koh_map, false);
  EXPECT_EQ(koh_map.grid[0][0].weights[0], 0.0f);
  // A winner left outside a grid that has since shrunk is not followed.
  koh_map.rows = 20;
  koh_map.cols = 49;
  koh_map.grid[19][48].winner = 1;
  koh_map.winner_row = 19;
  koh_map.winner_col = 48;
  koh_map.rows = 1;
  koh_map.cols = 1;
  koh_map.neighborhood.fill(0.5f);
  koh_update(koh_map, false);
  EXPECT_EQ(koh_map.grid[19][48].weights[0], 0.0f);
}

TEST(KohImprint, CopiesUnmaskedInputsIntoCursorPe) {
  fresh_map();
  for (int i = 0; i < kKohLines; ++i) {
    koh_map.inputs[i].val = static_cast<float>(i) + 0.5f;
    koh_map.grid[2][2].weights[i] = -1.0f;
  }
  koh_map.masked[4] = 1;
  koh_imprint(koh_map);
  for (int i = 0; i < kKohLines; ++i)
    EXPECT_EQ(koh_map.grid[2][2].weights[i], i == 4 ? -1.0f : static_cast<float>(i) + 0.5f);
  EXPECT_EQ(koh_map.grid[2][1].weights[0], 0.0f);
}

TEST(KohImprint, CursorOutsideGridUsesTheNearestPe) {
  fresh_map();
  koh_map.inputs[0].val = 0.25f;
  koh_map.cursor_row = 30;
  koh_map.cursor_col = -3;
  // On the default 5 x 5 grid, row 30 is brought to 4 and column -3 to 0, so the write stays
  // inside the map.
  koh_imprint(koh_map);
  EXPECT_EQ(koh_map.grid[4][0].weights[0], 0.25f);
}

TEST(KohBadInput, NonFiniteValuesFlowWithoutHarm) {
  fresh_map();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  koh_map.rows = 20;
  koh_map.cols = 49;
  koh_map.inputs[0].val = 1.0f;
  koh_map.grid[0][0].weights[0] = nan;
  koh_map.grid[0][1].weights[0] = inf;
  koh_map.grid[0][2].weights[0] = 2.0f;
  koh_map.neighborhood.fill(inf);
  koh_map.neighborhood[3] = nan;  // ends the count of leading rates
  koh_map.alpha = nan;
  koh_map.auto_pe_norm = 1;
  koh_respond(koh_map);
  EXPECT_TRUE(std::isnan(koh_map.grid[0][0].response));
  koh_update(koh_map, true);
  // Rates 0, 1 and 2 are infinite and still count, and the NaN at 3 stops the count, giving a
  // radius of 3.
  EXPECT_EQ(koh_radius(koh_map), 3);
  koh_normalize_vector(koh_map, koh_map.inputs);
  // A masked line holding NaN stays out of every sum.
  fresh_map();
  koh_map.inputs[0].val = 1.0f;
  koh_map.inputs[1].val = nan;
  koh_map.masked[1] = 1;
  koh_map.grid[1][1].weights[0] = 0.5f;
  koh_map.grid[1][1].weights[1] = inf;
  koh_respond(koh_map);
  EXPECT_EQ(koh_map.grid[1][1].response, 0.5f);
  EXPECT_EQ(koh_map.winner_row, 1);
  float v = nan;
  koh_clamp(10.0f, v);
  EXPECT_TRUE(std::isnan(v));
  v = -inf;
  koh_clamp(10.0f, v);
  EXPECT_EQ(v, -9.99999f);
}

TEST(KohBadInput, GridSizesOutsideStorageStayInside) {
  fresh_map();
  // The sizes here are negative, zero or far larger than the grid, so the engine has to limit them
  // itself before indexing. Apart from the radius nothing is compared: the test passes by
  // finishing.
  koh_map.rows = 32767;
  koh_map.cols = -5;
  koh_respond(koh_map);
  koh_map.cols = 32767;
  koh_map.neighborhood.fill(0.5f);
  koh_respond(koh_map);
  koh_update(koh_map, true);
  EXPECT_EQ(koh_radius(koh_map), 11);
  koh_imprint(koh_map);
  koh_map.rows = 0;
  koh_map.cols = 0;
  koh_respond(koh_map);
  koh_update(koh_map, false);
  koh_imprint(koh_map);
  EXPECT_EQ(koh_radius(koh_map), 0);
}

// ---- Runs: the turned copy of the weights a run keeps gives every step the
// bits of the same step alone, and is never used once the weights changed
// behind it.

struct MapState {
  // Copying the record copies pointers to the weights, not the weights, so a later step would
  // change them under the saved state. That is why their bits are kept apart in the vector below.
  KohNet net;  // the rest of the record, the weight blocks shared
  std::vector<uint32_t> weights, responses;
  std::vector<int16_t> winners;
  int winner_row = 0, winner_col = 0;
};

MapState map_state() {
  MapState s;
  s.net = koh_map;
  // Walks the whole stored grid, not just rows x cols, so a write outside the active grid also
  // shows up as a difference. The order is row, column, line, and set_map_state reads back in the
  // same order.
  for (const auto& row : koh_map.grid)
    for (const KohPe& pe : row) {
      for (int k = 0; k < kKohLines; ++k) s.weights.push_back(bits(pe.weights[k]));
      s.responses.push_back(bits(pe.response));
      s.winners.push_back(pe.winner);
    }
  s.winner_row = koh_map.winner_row;
  s.winner_col = koh_map.winner_col;
  return s;
}

void set_map_state(const MapState& s) {
  // The saved record must come from koh_map itself: its pointers then lead to the same blocks,
  // which the loop refills from the saved bits.
  koh_map = s.net;
  size_t w = 0, i = 0;
  for (auto& row : koh_map.grid)
    for (KohPe& pe : row) {
      for (int k = 0; k < kKohLines; ++k) pe.weights[k] = std::bit_cast<float>(s.weights[w++]);
      pe.response = std::bit_cast<float>(s.responses[i]);
      pe.winner = s.winners[i++];
    }
  koh_map.winner_row = static_cast<int16_t>(s.winner_row);
  koh_map.winner_col = static_cast<int16_t>(s.winner_col);
}

// A random map with inputs drawn from patterns that share some values, so
// that ties for the winner come up.
void random_map(int rows, int cols, uint32_t seed) {
  fresh_map();
  seed_random(seed);
  koh_map.rows = static_cast<int16_t>(rows);
  koh_map.cols = static_cast<int16_t>(cols);
  for (auto& row : koh_map.grid)
    for (KohPe& pe : row)
      for (int k = 0; k < kKohLines; ++k) pe.weights[k] = random_unit() - 0.25f;
  koh_map.neighborhood[0] = 0.5f;
  koh_map.neighborhood[1] = 0.25f;
  koh_map.neighborhood[2] = 0.125f;
}

void next_inputs(int step) {
  for (int k = 0; k < kKohLines; ++k)
    koh_map.inputs[k].val = static_cast<float>((step * 7 + k * 3) % 5) / 4.0f - 0.25f;
}

// n steps of run, or each alone when run is null; show marks every third.
void learn_in(KohRun* run, int n, int first) {
  for (int s = first; s < first + n; ++s) {
    next_inputs(s);
    if (run != nullptr) {
      run->respond();
      run->update(s % 3 == 0);
    } else {
      koh_respond(koh_map);
      koh_update(koh_map, s % 3 == 0);
    }
  }
}

// n steps, inside a run of their own or each alone.
void learn(int n, bool in_run, int first = 0) {
  std::optional<KohRun> run;
  if (in_run) run.emplace(koh_map);
  learn_in(run ? &*run : nullptr, n, first);
}

using KohRuns = OnEachKernelSet;

// The same steps in a run and alone, from the same map, end in the same bits.
void expect_run_matches_alone(const std::function<void()>& between, int steps) {
  // Both passes begin from the same saved map. The step numbers go on after between, so with 12
  // steps a pass uses 0 to 11 and then 12 to 23. Each learn call ends its run on return, so
  // between writes the map with no run open.
  const MapState start = map_state();
  learn(steps, false);
  between();
  learn(steps, false, steps);
  const MapState alone = map_state();
  set_map_state(start);
  learn(steps, true);
  between();
  learn(steps, true, steps);
  const MapState in_run = map_state();
  EXPECT_EQ(in_run.weights, alone.weights);
  EXPECT_EQ(in_run.responses, alone.responses);
  EXPECT_EQ(in_run.winners, alone.winners);
  EXPECT_EQ(in_run.winner_row, alone.winner_row);
  EXPECT_EQ(in_run.winner_col, alone.winner_col);
}

TEST_P(KohRuns, StepsInARunMatchStepsAlone) {
  // The masked member is the index of the one line to mask, or -1 for none. The shapes range from
  // a single PE to 22 x 50 and mix alpha, a mask and Auto PE Norm.
  struct Shape {
    int rows, cols;
    float alpha;
    int16_t auto_norm;
    int masked;
  } shapes[] = {{20, 49, 0.0f, 0, -1}, {22, 50, 0.0f, 0, 3},  {3, 3, 0.5f, 0, -1},
                {1, 1, 0.0f, 1, -1},   {7, 13, -0.25f, 1, 0}, {20, 49, 0.0f, 1, 21}};
  Koh_Mark_Hook = record_mark;
  for (const Shape& sh : shapes) {
    random_map(sh.rows, sh.cols, 11u + static_cast<uint32_t>(sh.rows));
    koh_map.alpha = sh.alpha;
    koh_map.auto_pe_norm = sh.auto_norm;
    if (sh.masked >= 0) koh_map.masked[sh.masked] = 1;
    SCOPED_TRACE(std::to_string(sh.rows) + " x " + std::to_string(sh.cols));
    expect_run_matches_alone([] {}, 12);
  }
  Koh_Mark_Hook = nullptr;
}

// Auto PE Norm in a run normalises only the PEs it may change: over many
// steps (PEs that settle at unit length, PEs that keep changing) and a line
// masked and unmasked between two steps of the run, the bits of every PE
// normalised after every step.
TEST_P(KohRuns, AutoPeNormInARunOverManyStepsIsThatOfEveryPe) {
  random_map(20, 49, 77);
  koh_map.auto_pe_norm = 1;
  for (auto& row : koh_map.grid)
    for (KohPe& pe : row) koh_normalize_vector(koh_map, pe.weights);
  auto steps = [](KohRun* run) {
    for (int s = 0; s < 240; ++s) {
      // The mask is written straight to the map while the run is open. PEs at unit length over the
      // old set of lines may no longer be so over the new one, so the run has to consider them
      // again at steps 80 and 160.
      if (s == 80) koh_map.masked[5] = 1;
      if (s == 160) koh_map.masked[5] = 0;
      next_inputs(s);
      if (run != nullptr) {
        run->respond();
        run->update(false);
      } else {
        koh_respond(koh_map);
        koh_update(koh_map, false);
      }
    }
  };
  const MapState start = map_state();
  steps(nullptr);
  const MapState alone = map_state();
  set_map_state(start);
  {
    KohRun run(koh_map);
    steps(&run);
  }
  const MapState in_run = map_state();
  EXPECT_EQ(in_run.weights, alone.weights);
  EXPECT_EQ(in_run.responses, alone.responses);
}

// Between runs anything may write the weights; the next run sees it.
TEST_P(KohRuns, ARunSeesWhatChangedSinceTheLast) {
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"one weight edited", [] { koh_map.grid[4][7].weights[5] = 3.0f; }},
      {"a PE imprinted",
       [] {
         koh_map.cursor_row = 2;
         koh_map.cursor_col = 9;
         koh_imprint(koh_map);
       }},
      {"every PE normalised",
       [] {
         for (auto& row : koh_map.grid)
           for (KohPe& pe : row) koh_normalize_vector(koh_map, pe.weights);
       }},
      {"a net loaded over it",
       [] {
         // Shifts and negates in place, so the last line reads the first one's new value. The
         // exact result does not matter, just that both passes get the same change.
         for (auto& row : koh_map.grid)
           for (KohPe& pe : row)
             for (int k = 0; k < kKohLines; ++k) pe.weights[k] = -pe.weights[(k + 1) % kKohLines];
       }},
      {"the net cleared",
       [] {
         koh_clear_net(koh_map);
         koh_map.rows = 20;
         koh_map.cols = 49;
       }},
      {"the grid resized", [] { koh_map.cols = 31; }},
      {"a response made infinite",
       [] { koh_map.grid[0][0].response = std::numeric_limits<float>::infinity(); }},
      {"a weight made NaN", [] { koh_map.grid[6][6].weights[0] = std::numeric_limits<float>::quiet_NaN(); }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    random_map(20, 49, 5);
    expect_run_matches_alone(change, 6);
  }
}

// Inside a run the owner's changes keep the copy out of use.
TEST_P(KohRuns, ImprintAndNormaliseInsideARun) {
  random_map(20, 49, 9);
  const MapState start = map_state();
  auto steps = [](bool in_run) {
    std::optional<KohRun> run;
    if (in_run) run.emplace(koh_map);
    KohRun* r = run ? &*run : nullptr;
    auto change = [&](auto f) {
      if (r != nullptr)
        r->change(f);
      else
        f(koh_map);
    };
    learn_in(r, 3, 0);
    change([](KohNet& k) {
      k.cursor_row = k.winner_row;
      // Puts the cursor on the winner's row, 20 columns on and wrapped at 49: from column 35, 55 %
      // 49 = 6. The imprinted input of 40 is far above the usual range, so a search that still
      // used the old weights would give other responses.
      k.cursor_col = static_cast<int16_t>((k.winner_col + 20) % 49);
      k.inputs[0].val = 40.0f;
      koh_imprint(k);
    });
    learn_in(r, 3, 3);
    change([](KohNet& k) { koh_normalize_vector(k, k.grid[k.winner_row][k.winner_col].weights); });
    learn_in(r, 3, 6);
  };
  steps(false);
  const MapState alone = map_state();
  set_map_state(start);
  steps(true);
  const MapState in_run = map_state();
  EXPECT_EQ(in_run.weights, alone.weights);
  EXPECT_EQ(in_run.responses, alone.responses);
}

// Two maps whose runs take their steps in turn end in the bits each gives
// with its run alone: nothing a run keeps is another's.
TEST_P(KohRuns, TwoMapsSteppedInTurnAreThoseSteppedAlone) {
  auto other = std::make_unique<OwnedKohNet>();
  // The second map 7 x 13, a copy with weight blocks of its own; the first
  // 20 x 49 with Auto PE Norm.
  auto start = [&] {
    // The second map is built in koh_map first and copied out, and then koh_map is overwritten
    // with the first. The check makes sure the copy has its own weight blocks; shared ones would
    // be overwritten too.
    random_map(7, 13, 3);
    *other = storage;
    ASSERT_NE(other->net().grid[0][0].weights, koh_map.grid[0][0].weights);
    random_map(20, 49, 4);
    koh_map.auto_pe_norm = 1;
  };
  auto step = [](KohRun& run, KohNet& k, int s) {
    for (int i = 0; i < kKohLines; ++i) k.inputs[i].val = static_cast<float>((s * 5 + i) % 7) / 6.0f - 0.4f;
    run.respond();
    run.update(false);
  };
  start();
  {
    KohRun run(koh_map);
    for (int s = 0; s < 10; ++s) step(run, koh_map, s);
  }
  {
    KohRun run(other->net());
    for (int s = 0; s < 10; ++s) step(run, other->net(), s + 100);
  }
  const MapState first_alone = map_state();
  const OwnedKohNet second_alone = *other;
  start();
  {
    KohRun run_a(koh_map), run_b(other->net());
    for (int s = 0; s < 10; ++s) {
      step(run_a, koh_map, s);
      step(run_b, other->net(), s + 100);
    }
  }
  EXPECT_EQ(map_state().weights, first_alone.weights);
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 13; ++c)
      for (int k = 0; k < kKohLines; ++k)
        ASSERT_EQ(bits(other->net().grid[r][c].weights[k]), bits(second_alone.net().grid[r][c].weights[k]))
            << r << ", " << c << " line " << k;
  EXPECT_EQ(other->net().winner_row, second_alone.net().winner_row);
  EXPECT_EQ(other->net().winner_col, second_alone.net().winner_col);
}

// A debug build checks the rule of a run at every step: a grid written
// between two steps other than through the run ends the program.
TEST(KohRunDeathTest, AGridWrittenBehindTheRunsBackEndsTheProgram) {
#ifdef NDEBUG
  GTEST_SKIP() << "the check is made in debug builds";
#else
  const std::pair<const char*, void (*)(KohNet&)> writes[] = {
      {"a weight", [](KohNet& k) { k.grid[2][3].weights[4] += 0.5f; }},
      {"a winner mark", [](KohNet& k) { k.grid[0][0].winner = 1; }},
      {"a response", [](KohNet& k) { k.grid[1][1].response = 2.0f; }},
      {"the grid's size", [](KohNet& k) { k.cols = 3; }},
  };
  for (const auto& [what, write] : writes) {
    SCOPED_TRACE(what);
    random_map(5, 5, 8);
    next_inputs(1);
    KohRun run(koh_map);
    run.respond();
    // The death test runs the block in a child process, so the write there does not reach this
    // process's map or run. The same write is then made below through change, after which respond
    // has to carry on.
    EXPECT_DEATH(
        {
          write(koh_map);
          run.update(false);
        },
        "written between two steps of its run, behind the run's back");
    // Inputs change between steps (records are loaded), and the owner's
    // change is no write behind the run's back.
    next_inputs(2);
    run.change(write);
    run.respond();
  }
#endif
}

INSTANTIATE_TEST_SUITE_P(Kernels, KohRuns, each_kernel_set(), [](const testing::TestParamInfo<KernelSet>& i) {
  return kernel_set_label(i.param);
});

}  // namespace
