#include "kohonen/koh_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void (*koh_mark_hook)(int row, int col) = nullptr;

namespace {

// A PE's sum keeps its own order of additions; what the groups gain is that
// the sums of several PEs advance side by side instead of one after another.
constexpr int kGroup = 8;
constexpr int kGridCells = kKohGridRows * kKohGridCols;

// The grid in use, never beyond the storage whatever the record holds.
int grid_rows() { return std::clamp<int>(koh_net.rows, 0, kKohGridRows); }
int grid_cols() { return std::clamp<int>(koh_net.cols, 0, kKohGridCols); }

struct Lines {
  std::array<int, kKohLines> index;
  int count = 0;
};

Lines unmasked_lines() {
  Lines l;
  for (int k = 0; k < kKohLines; ++k)
    if (koh_net.masked[k] == 0) l.index[l.count++] = k;
  return l;
}

float add_product(float s, double a, double b) { return static_cast<float>(s + a * b); }

// Dot products of n PEs (n <= kGroup) with the inputs x.
template <int N>
void dots(float* const* w, const Lines& lines, const double* x, float* out) {
  float s[N] = {};
  for (int i = 0; i < lines.count; ++i) {
    const int k = lines.index[i];
    const double xk = x[k];
    for (int j = 0; j < N; ++j) s[j] = add_product(s[j], w[j][k], xk);
  }
  for (int j = 0; j < N; ++j) out[j] = s[j];
}

// Sums of squares of n vectors side by side.
template <int N>
void squares(float* const* v, const Lines& lines, float* out) {
  float s[N] = {};
  for (int i = 0; i < lines.count; ++i) {
    const int k = lines.index[i];
    for (int j = 0; j < N; ++j) s[j] = add_product(s[j], v[j][k], v[j][k]);
  }
  for (int j = 0; j < N; ++j) out[j] = s[j];
}

void scale(float* v, const Lines& lines, float sum) {
  const float n = static_cast<float>(std::sqrt(static_cast<double>(sum)));
  if (!(n > 0.0f)) return;
  for (int i = 0; i < lines.count; ++i) v[lines.index[i]] /= n;
}

// The weight blocks of the grid in use, row-major.
int grid_blocks(std::array<float*, kGridCells>& blocks) {
  const int rows = grid_rows(), cols = grid_cols();
  int n = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) blocks[n++] = koh_net.grid[r][c].weights;
  return n;
}

void normalize_grid() {
  std::array<float*, kGridCells> blocks;
  const int n = grid_blocks(blocks);
  const Lines lines = unmasked_lines();
  float sums[kGroup];
  int f = 0;
  for (; f + kGroup <= n; f += kGroup) {
    squares<kGroup>(&blocks[f], lines, sums);
    for (int j = 0; j < kGroup; ++j) scale(blocks[f + j], lines, sums[j]);
  }
  for (; f < n; ++f) {
    squares<1>(&blocks[f], lines, sums);
    scale(blocks[f], lines, sums[0]);
  }
}

// One wrap is enough: the neighbourhood square is never wider than the grid.
int wrap(int i, int size) { return i < 0 ? i + size : (i >= size ? i - size : i); }

}  // namespace

float koh_dot(int row, int col) {
  if (row < 0 || row >= kKohGridRows || col < 0 || col >= kKohGridCols) return 0.0f;
  double x[kKohLines];
  for (int k = 0; k < kKohLines; ++k) x[k] = koh_net.inputs[k].val;
  float* const w[1] = {koh_net.grid[row][col].weights};
  float out[1];
  dots<1>(w, unmasked_lines(), x, out);
  return out[0];
}

void koh_respond() {
  KohNet& k = koh_net;
  const int cols = grid_cols();
  std::array<float*, kGridCells> blocks;
  const int n = grid_blocks(blocks);
  const Lines lines = unmasked_lines();
  double x[kKohLines];
  for (int i = 0; i < kKohLines; ++i) x[i] = k.inputs[i].val;
  const double alpha = k.alpha;

  float best = 0.0f;
  int win_row = 0, win_col = 0;
  float dot[kGroup];
  for (int f = 0; f < n;) {
    const int m = std::min(kGroup, n - f);
    if (m == kGroup)
      dots<kGroup>(&blocks[f], lines, x, dot);
    else
      for (int j = 0; j < m; ++j) dots<1>(&blocks[f + j], lines, x, &dot[j]);
    for (int j = 0; j < m; ++j, ++f) {
      KohPe& pe = k.grid[f / cols][f % cols];
      pe.winner = 0;
      pe.response = static_cast<float>(dot[j] + alpha * pe.response);
      if (pe.response > best) {
        best = pe.response;
        win_row = f / cols;
        win_col = f % cols;
      }
    }
  }
  k.grid[win_row][win_col].winner = 1;
  k.winner_row = static_cast<int16_t>(win_row);
  k.winner_col = static_cast<int16_t>(win_col);
}

int koh_radius() {
  int k = 0;
  while (k < kKohRates && std::fabs(koh_net.neighborhood[k]) > 0.00001) ++k;
  return std::min({k, (grid_rows() + 1) / 2, (grid_cols() + 1) / 2});
}

void koh_update(bool show) {
  KohNet& k = koh_net;
  const int rows = grid_rows(), cols = grid_cols();
  const int wr = k.winner_row, wc = k.winner_col;
  // A winner outside the grid in use (the grid shrank since the search)
  // would take the square outside the storage.
  if (wr < 0 || wr >= rows || wc < 0 || wc >= cols) return;
  if (k.grid[wr][wc].winner != 1) return;
  const int r = koh_radius();
  const Lines lines = unmasked_lines();
  double x[kKohLines];
  for (int i = 0; i < kKohLines; ++i) x[i] = k.inputs[i].val;

  for (int i = wr - r + 1; i <= wr + r - 1; ++i) {
    const int row = wrap(i, rows);
    for (int j = wc - r + 1; j <= wc + r - 1; ++j) {
      const int col = wrap(j, cols);
      KohPe& pe = k.grid[row][col];
      if (show && koh_mark_hook != nullptr && !(row == k.cursor_row && col == k.cursor_col) &&
          pe.winner != 1)
        koh_mark_hook(row, col);
      // The ring comes from the offsets before the wrap.
      const int d = std::max(std::abs(wr - i), std::abs(wc - j));
      const double rate = k.neighborhood[d];
      float* w = pe.weights;
      for (int l = 0; l < lines.count; ++l) {
        const int line = lines.index[l];
        const double wk = w[line];
        w[line] = static_cast<float>(wk + rate * (x[line] - wk));
      }
    }
  }
  if (k.auto_pe_norm != 0) normalize_grid();
}

void koh_normalize_vector(float* weights) {
  const Lines lines = unmasked_lines();
  float* const v[1] = {weights};
  float sum;
  squares<1>(v, lines, &sum);
  scale(weights, lines, sum);
}

void koh_normalize_vector(std::array<IoCell, kKohLines>& inputs) {
  float v[kKohLines];
  for (int k = 0; k < kKohLines; ++k) v[k] = inputs[k].val;
  koh_normalize_vector(v);
  for (int k = 0; k < kKohLines; ++k) inputs[k].val = v[k];
}

void koh_imprint() {
  KohNet& k = koh_net;
  const int rows = grid_rows(), cols = grid_cols();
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
