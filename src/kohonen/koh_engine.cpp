#include "kohonen/koh_engine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "kernels/koh_kernels.h"

void (*Koh_Mark_Hook)(int row, int col) = nullptr;

namespace {

static_assert(kKohLines == kKernelRows, "the kernels work on whole vectors");

constexpr int kGridCells = kKohGridRows * kKohGridCols;
// Every PE of the copy's groups, the tail included.
constexpr int kTurnedPes = koh_turned_size(kGridCells) / kKohLines;

}  // namespace

// The turned copy of the weights during a run, for the grid it was made of.
struct KohRun::Turned {
  bool current = false;  // the copy holds the weights of the grid in use
  int rows = 0, cols = 0;
  bool responses_finite = false;  // every response of that grid is finite
  int winner = -1;                // the only winner in it, -1 when not known
  // Auto PE Norm: the PEs that normalising would leave as they are (their
  // last normalisation divided by 1.0, or not at all), for the lines
  // norm_lines leaves unmasked; a PE moved since is not.
  std::array<uint8_t, kTurnedPes> normal{};
  std::array<uint8_t, kKohLines> norm_lines{};
  alignas(64) std::array<double, koh_turned_size(kGridCells)> weights;
};

namespace {
using Turned = KohRun::Turned;

// The grid in use, never beyond the storage whatever the record holds.
int grid_rows(const KohNet& k) { return std::clamp<int>(k.rows, 0, kKohGridRows); }
int grid_cols(const KohNet& k) { return std::clamp<int>(k.cols, 0, kKohGridCols); }

void scale(float* v, const KohLines& lines, float sum) {
  const float n = static_cast<float>(std::sqrt(static_cast<double>(sum)));
  if (!(n > 0.0f)) return;
  // Four divisions at a time; each lane is the same division as alone.
  using F4 = float __attribute__((vector_size(16)));
  int k = 0;
  for (; k + 4 <= kKohLines; k += 4) {
    F4 q;
    std::memcpy(&q, v + k, sizeof q);
    q = q / n;
    for (int j = 0; j < 4; ++j)
      if (lines.on[k + j]) v[k + j] = q[j];
  }
  for (; k < kKohLines; ++k)
    if (lines.on[k]) v[k] /= n;
}

// The dot product plus alpha times the previous response. With alpha 0 that
// is the dot product itself, unless the previous response is not finite.
float response(float dot, double alpha, float previous) {
  if (alpha == 0.0 && std::isfinite(previous)) return dot;
  return static_cast<float>(dot + alpha * previous);
}

// The weight blocks of the grid in use, row-major.
int grid_blocks(const KohNet& k, std::array<float*, kGridCells>& blocks) {
  const int rows = grid_rows(k), cols = grid_cols(k);
  int n = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) blocks[n++] = k.grid[r][c].weights;
  return n;
}

// Whether a run's copy holds the weights of the grid in use; never outside
// a run (t null).
bool copy_current(const KohNet& k, const Turned* t) {
  return t != nullptr && t->current && t->rows == grid_rows(k) && t->cols == grid_cols(k);
}

// The copy for the grid in use, made afresh when it is not current; null
// outside a run.
const double* turned_weights(const KohNet& k, Turned* t) {
  if (t == nullptr) return nullptr;
  const int rows = grid_rows(k), cols = grid_cols(k);
  if (!copy_current(k, t)) {
    std::array<float*, kGridCells> blocks{};
    const int n = grid_blocks(k, blocks);
    koh_turn_all(blocks.data(), n, t->weights.data());
    bool finite = true;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) finite &= std::isfinite(k.grid[r][c].response);
    t->responses_finite = finite;
    t->winner = -1;
    t->normal.fill(0);
    t->rows = rows;
    t->cols = cols;
    t->current = true;
  }
  return t->weights.data();
}

// The PEs whose weights moved, turned into the copy a block at a time: add
// them in any order, then flush.
struct Moved {
  Moved(const KohNet& net, Turned* copy) : k(net), t(copy), on(copy_current(net, copy)) {}
  const KohNet& k;
  Turned* t;
  bool on;
  int block = -1;
  const float* w[kKohTurnedWidth] = {};
  void add(int row, int col) {
    if (!on) return;
    const int i = row * t->cols + col;
    if (i / kKohTurnedWidth != block) {
      flush();
      block = i / kKohTurnedWidth;
    }
    w[i % kKohTurnedWidth] = k.grid[row][col].weights;
    t->normal[static_cast<std::size_t>(i)] = 0;
  }
  void flush() {
    if (block < 0) return;
    koh_turn_block(w, block, t->weights.data());
    for (auto& p : w) p = nullptr;
    block = -1;
  }
};

// Whether normalising with the sum of squares sum leaves a vector as it is:
// no length, or a length of exactly 1.0 (v / 1.0 is v for every finite v;
// a vector with a NaN or an infinity has no positive finite length).
bool leaves_as_is(float sum) {
  const float n = static_cast<float>(std::sqrt(static_cast<double>(sum)));
  return !(n > 0.0f) || n == 1.0f;
}

// Every PE of the grid in use normalised. In a run, from the copy: only the
// PEs that normalising may change (moved since, or changed by their last
// normalisation) are summed and scaled; the others would come out as they
// are. The scaled PEs are turned into the copy.
void normalize_grid(KohNet& k, Turned* t) {
  std::array<float*, kGridCells> blocks;
  const int n = grid_blocks(k, blocks);
  const KohLines lines = koh_lines(k);
  if (!copy_current(k, t)) {
    std::array<float, kTurnedPes> sums;
    koh_sum_squares(blocks.data(), n, lines, sums.data());
    for (int i = 0; i < n; ++i) scale(blocks[i], lines, sums[i]);
    return;
  }
  if (t->norm_lines != lines.on) {
    t->normal.fill(0);
    t->norm_lines = lines.on;
  }
  // The blocks of eight that hold a PE to normalise.
  std::array<int, kTurnedPes / kKohTurnedWidth> todo;
  int count = 0;
  for (int b = 0; b * kKohTurnedWidth < n; ++b) {
    bool any = false;
    for (int j = 0; j < kKohTurnedWidth && b * kKohTurnedWidth + j < n; ++j)
      any = any || t->normal[static_cast<std::size_t>(b * kKohTurnedWidth + j)] == 0;
    if (any) todo[static_cast<std::size_t>(count++)] = b;
  }
  std::array<float, kTurnedPes> sums;
  koh_sum_turned_squares_of(t->weights.data(), todo.data(), count, lines, sums.data());
  for (int c = 0; c < count; ++c) {
    const int b = todo[static_cast<std::size_t>(c)];
    const float* w[kKohTurnedWidth] = {};
    bool moved = false;
    for (int j = 0; j < kKohTurnedWidth && b * kKohTurnedWidth + j < n; ++j) {
      const int i = b * kKohTurnedWidth + j;
      if (t->normal[static_cast<std::size_t>(i)] != 0) continue;
      const float sum = sums[static_cast<std::size_t>(c * kKohTurnedWidth + j)];
      if (leaves_as_is(sum)) {
        t->normal[static_cast<std::size_t>(i)] = 1;
        continue;
      }
      scale(blocks[static_cast<std::size_t>(i)], lines, sum);
      w[j] = blocks[static_cast<std::size_t>(i)];
      moved = true;
    }
    if (moved) koh_turn_block(w, b, t->weights.data());
  }
}

// One wrap is enough: the neighbourhood square is never wider than the grid.
int wrap(int i, int size) { return i < 0 ? i + size : (i >= size ? i - size : i); }

// The ring of (i, j) around the winner comes from the offsets before the wrap.
int ring(int wr, int wc, int i, int j) { return std::max(std::abs(wr - i), std::abs(wc - j)); }

// koh_respond, on a run's copy t when it is given.
void respond(KohNet& k, Turned* t) {
  const int rows = grid_rows(k), cols = grid_cols(k);
  std::array<float*, kGridCells> blocks;
  std::array<float, kTurnedPes> responses;
  // Whether every previous response is finite: with alpha 0 the previous
  // responses then leave the dot products as they are.
  bool finite = true;
  int n = rows * cols;
  if (const double* w = turned_weights(k, t)) {
    koh_sum_turned(w, n, koh_lines(k), responses.data());
    finite = t->responses_finite;
  } else {
    // The weight blocks and the previous responses in one pass over the grid.
    n = 0;
    for (int r = 0; r < rows; ++r)
      for (const KohPe* pe = k.grid[r].data(); pe != k.grid[r].data() + cols; ++pe) {
        blocks[n++] = pe->weights;
        finite &= std::isfinite(pe->response);
      }
    koh_sum_products(blocks.data(), n, koh_lines(k), responses.data());
  }
  const double alpha = k.alpha;
  // In a run the one winner the last search left is known; else every PE
  // is cleared.
  const bool copy = copy_current(k, t);
  if (copy && t->winner >= 0) {
    k.grid[t->winner / cols][t->winner % cols].winner = 0;
  } else {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) k.grid[r][c].winner = 0;
  }
  float* out = responses.data();
  static_assert(std::is_trivially_copyable_v<KohPe>);
  for (int r = 0; r < rows; ++r, out += cols) {
    KohPe* pe = k.grid[r].data();
    if (alpha == 0.0 && finite) {
      koh_store_strided(out, cols, reinterpret_cast<unsigned char*>(pe), sizeof(KohPe),
                        offsetof(KohPe, response));
    } else {
      for (int c = 0; c < cols; ++c) pe[c].response = out[c] = response(out[c], alpha, pe[c].response);
    }
  }
  if (copy) t->responses_finite = koh_all_finite(responses.data(), n);
  // The first PE in row-major order with the largest response above 0.0.
  const int f = koh_first_max(responses.data(), n);
  const int win_row = f < 0 ? 0 : f / cols, win_col = f < 0 ? 0 : f % cols;
  if (copy) t->winner = n == 0 ? -1 : (f < 0 ? 0 : f);
  k.grid[win_row][win_col].winner = 1;
  k.winner_row = static_cast<int16_t>(win_row);
  k.winner_col = static_cast<int16_t>(win_col);
}

// koh_update, keeping a run's copy t in step when it is given.
void update(KohNet& k, Turned* t, bool show) {
  const int rows = grid_rows(k), cols = grid_cols(k);
  const int wr = k.winner_row, wc = k.winner_col;
  // A winner outside the grid in use (the grid shrank since the search)
  // would take the square outside the storage.
  if (wr < 0 || wr >= rows || wc < 0 || wc >= cols) return;
  if (k.grid[wr][wc].winner != 1) return;
  const int r = koh_radius(k);
  const KohLines lines = koh_lines(k);

  Moved moved(k, t);
  if (show && Koh_Mark_Hook != nullptr) {
    // One PE after another, each marked before its weights change.
    for (int i = wr - r + 1; i <= wr + r - 1; ++i) {
      const int row = wrap(i, rows);
      for (int j = wc - r + 1; j <= wc + r - 1; ++j) {
        const int col = wrap(j, cols);
        KohPe& pe = k.grid[row][col];
        if (!(row == k.cursor_row && col == k.cursor_col) && pe.winner != 1) Koh_Mark_Hook(row, col);
        koh_move_weights(pe.weights, lines, k.neighborhood[ring(wr, wc, i, j)]);
        moved.add(row, col);
      }
    }
  } else {
    // The whole square at once, row by row: no PE is in it twice, since the
    // square is never wider than the grid.
    constexpr int kMostSide = kKohGridRows;
    std::array<float*, kMostSide * kMostSide> blocks;
    std::array<double, kMostSide * kMostSide> rates;
    int n = 0;
    for (int i = wr - r + 1; i <= wr + r - 1; ++i) {
      auto& row = k.grid[wrap(i, rows)];
      for (int j = wc - r + 1; j <= wc + r - 1; ++j, ++n) {
        blocks[n] = row[wrap(j, cols)].weights;
        rates[n] = k.neighborhood[ring(wr, wc, i, j)];
      }
    }
    if (n > 0) koh_move_blocks(blocks.data(), rates.data(), n, lines);
    if (moved.on)
      for (int i = wr - r + 1; i <= wr + r - 1; ++i)
        for (int j = wc - r + 1; j <= wc + r - 1; ++j) moved.add(wrap(i, rows), wrap(j, cols));
  }
  moved.flush();
  if (k.auto_pe_norm != 0) normalize_grid(k, t);
}

void normalize(const KohNet& k, float* v) {
  const KohLines lines = koh_lines(k);
  float* const blocks[1] = {v};
  float sum;
  koh_sum_squares(blocks, 1, lines, &sum);
  scale(v, lines, sum);
}

#ifndef NDEBUG
// The grid in use as the steps of a run leave it, folded into one word a
// word at a time (each step a bijection, so any one change shows).
uint64_t fingerprint(const KohNet& k) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t w) { h = (h ^ w) * 1099511628211ull; };
  auto bits = [](float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
  };
  mix(static_cast<uint16_t>(k.rows) | static_cast<uint64_t>(static_cast<uint16_t>(k.cols)) << 16 |
      static_cast<uint64_t>(static_cast<uint16_t>(k.winner_row)) << 32 |
      static_cast<uint64_t>(static_cast<uint16_t>(k.winner_col)) << 48);
  const int rows = grid_rows(k), cols = grid_cols(k);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const KohPe& pe = k.grid[r][c];
      mix(static_cast<uint16_t>(pe.winner) | static_cast<uint64_t>(bits(pe.response)) << 16);
      for (int i = 0; i + 1 < kKohLines; i += 2)
        mix(bits(pe.weights[i]) | static_cast<uint64_t>(bits(pe.weights[i + 1])) << 32);
    }
  return h;
}
#endif

}  // namespace

float koh_dot(const KohNet& net, int row, int col) {
  if (row < 0 || row >= kKohGridRows || col < 0 || col >= kKohGridCols) return 0.0f;
  float* const w[1] = {net.grid[row][col].weights};
  float dot;
  koh_sum_products(w, 1, koh_lines(net), &dot);
  return dot;
}

void koh_respond(KohNet& net) { respond(net, nullptr); }

int koh_radius(const KohNet& net) {
  int k = 0;
  while (k < kKohRates && std::fabs(net.neighborhood[k]) > 0.00001) ++k;
  return std::min({k, (grid_rows(net) + 1) / 2, (grid_cols(net) + 1) / 2});
}

void koh_update(KohNet& net, bool show) { update(net, nullptr, show); }

KohLines koh_lines(const KohNet& net) {
  KohLines l;
  l.none_masked = true;
  for (int k = 0; k < kKohLines; ++k) {
    l.on[k] = net.masked[k] == 0 ? 1 : 0;
    l.x[k] = net.inputs[k].val;
    l.none_masked = l.none_masked && l.on[k];
  }
  return l;
}

void koh_normalize_vector(const KohNet& net, float* weights) { normalize(net, weights); }

void koh_normalize_vector(const KohNet& net, std::array<IoCell, kKohLines>& inputs) {
  float v[kKohLines];
  for (int k = 0; k < kKohLines; ++k) v[k] = inputs[k].val;
  normalize(net, v);
  for (int k = 0; k < kKohLines; ++k) inputs[k].val = v[k];
}

void koh_imprint(KohNet& k) {
  const int rows = grid_rows(k), cols = grid_cols(k);
  if (rows == 0 || cols == 0) return;
  // The PE the workspace shows: the cursor forced into the grid in use.
  const int row = std::clamp<int>(k.cursor_row, 0, rows - 1);
  const int col = std::clamp<int>(k.cursor_col, 0, cols - 1);
  float* w = k.grid[row][col].weights;
  for (int line = 0; line < kKohLines; ++line)
    if (k.masked[line] == 0) w[line] = k.inputs[line].val;
}

void koh_clamp(float limit, float& v) {
  const float l = std::fabs(limit);
  if (v - 0.00001 < -l)
    v = static_cast<float>(-l + 0.00001);
  else if (v + 0.00001 > l)
    v = static_cast<float>(l - 0.00001);
}

KohRun::KohRun(KohNet& net) : net_(net), turned_(new Turned) { note_net(); }

KohRun::~KohRun() = default;

void KohRun::respond() {
  check_untouched();
  ::respond(net_, turned_.get());
  note_net();
}

void KohRun::update(bool show) {
  check_untouched();
  ::update(net_, turned_.get(), show);
  note_net();
}

void KohRun::forget_copy() { turned_->current = false; }

void KohRun::check_fingerprint() const {
#ifndef NDEBUG
  if (fingerprint(net_) == seen_) return;
  std::fputs("Kohonen run: the grid was written between two steps of its run, behind the run's back\n",
             stderr);
  std::abort();
#endif
}

void KohRun::take_fingerprint() {
#ifndef NDEBUG
  seen_ = fingerprint(net_);
#endif
}
