#include "kohonen/koh_map_views.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "dbase/dbf_reader.h"
#include "dbase/table_pass.h"
#include "kohonen/koh_engine.h"
#include "kohonen/koh_record_loader.h"

namespace {
double weight_distance(const KohNet& k, const float* a, const float* b) {
  double sum = 0.0;
  for (int line = 0; line < kKohLines; ++line) {
    if (k.masked[line] != 0) continue;
    const double d = static_cast<double>(a[line]) - b[line];
    sum += d * d;
  }
  return std::sqrt(sum);
}

// The first character of a text field that is not a blank, or 0.
char label_letter(const DbfTable& table, int field) {
  char type = 0;
  for (char c : dbf_field_bytes(table, field, type))
    if (c != ' ' && c != '\0') return c;
  return 0;
}

// The letters of the records one PE wins, in the order first seen.
using LetterCounts = std::vector<std::pair<char, long>>;

void count_letter(LetterCounts& counts, char c) {
  for (auto& [letter, n] : counts)
    if (letter == c) {
      ++n;
      return;
    }
  counts.emplace_back(c, 1);
}

char commonest(const LetterCounts& counts) {
  char best = ' ';
  long most = 0;
  for (const auto& [letter, n] : counts)
    if (n > most) best = letter, most = n;
  return best;
}
}  // namespace

double koh_winner_distance(const KohNet& k) {
  const float* weights = k.grid[k.winner_row][k.winner_col].weights;
  double sum = 0.0;
  for (int line = 0; line < kKohLines; ++line) {
    if (k.masked[line] != 0) continue;
    double d = static_cast<double>(k.inputs[line].val) - weights[line];
    sum += d * d;
  }
  return std::sqrt(sum);
}

int KohTestSummary::pes_hit() const {
  return static_cast<int>(std::count_if(hits.begin(), hits.end(), [](long h) { return h > 0; }));
}

long KohTestSummary::most_hits() const {
  return hits.empty() ? 0 : *std::max_element(hits.begin(), hits.end());
}

namespace {
// The second-best PE of the grid by the winner search's rule (the largest
// response, the first in row-major order of equals), the winner aside.
std::pair<int, int> second_best(const KohNet& k) {
  int br = -1, bc = -1;
  float best = 0.0f;
  for (int r = 0; r < k.rows; ++r)
    for (int c = 0; c < k.cols; ++c) {
      if (r == k.winner_row && c == k.winner_col) continue;
      const float v = k.grid[r][c].response;
      if (br < 0 || v > best) best = v, br = r, bc = c;
    }
  return {br, bc};
}

// Whether a PE touches the winner on the grid, which wraps at its edges as
// the neighbourhood does (ring 1: the eight around it).
bool next_to_winner(const KohNet& k, std::pair<int, int> pe) {
  if (pe.first < 0) return true;  // a grid of one PE has no second
  int dr = std::abs(pe.first - k.winner_row), dc = std::abs(pe.second - k.winner_col);
  dr = std::min(dr, k.rows - dr);
  dc = std::min(dc, k.cols - dc);
  return std::max(dr, dc) <= 1;
}
}  // namespace

KohTestSummary koh_test_table(KohNet& k, DbfTable& table, int label_field, KohTestRecordFn fn, void* ctx) {
  KohTestSummary s;
  s.rows = k.rows;
  s.cols = k.cols;
  s.hits.assign(static_cast<std::size_t>(k.rows * k.cols), 0);
  std::vector<LetterCounts> letters(label_field > 0 ? s.hits.size() : 0);
  // Responses in a run of their own, on its turned copy of the weights,
  // and the rows resolved once: a test costs no more than a Batch pass.
  KohRun run(k);
  KohRunLoads loads;
  each_table_record(table, [&](uint32_t r) {
    loads.load(k, table);
    run.respond();
    const double distance = koh_winner_distance(k);
    s.total_distance += distance;
    ++s.presented;
    const auto pe = static_cast<std::size_t>(k.winner_row * k.cols + k.winner_col);
    ++s.hits[pe];
    if (!next_to_winner(k, second_best(k))) ++s.apart;
    if (label_field > 0)
      if (char c = label_letter(table, label_field)) count_letter(letters[pe], c);
    if (fn != nullptr) fn(ctx, r, k, distance);
  });
  if (label_field > 0) {
    s.labels.assign(s.hits.size(), ' ');
    for (std::size_t pe = 0; pe < letters.size(); ++pe) s.labels[pe] = commonest(letters[pe]);
  }
  return s;
}

char koh_hit_symbol(long hits) {
  if (hits <= 0) return ' ';
  return hits <= 9 ? static_cast<char>('0' + hits) : '+';
}

std::vector<double> koh_u_matrix(const KohNet& k) {
  std::vector<double> u(static_cast<std::size_t>(k.rows * k.cols), 0.0);
  for (int r = 0; r < k.rows; ++r)
    for (int c = 0; c < k.cols; ++c) {
      // On a small grid the wrapped ring meets itself: each neighbour once.
      std::vector<std::pair<int, int>> seen;
      double sum = 0.0;
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
          const int nr = (r + dr + k.rows) % k.rows, nc = (c + dc + k.cols) % k.cols;
          if ((nr == r && nc == c) || std::find(seen.begin(), seen.end(), std::pair(nr, nc)) != seen.end())
            continue;
          seen.emplace_back(nr, nc);
          sum += weight_distance(k, k.grid[r][c].weights, k.grid[nr][nc].weights);
        }
      if (!seen.empty()) u[static_cast<std::size_t>(r * k.cols + c)] = sum / static_cast<double>(seen.size());
    }
  return u;
}

int koh_u_level(double value, double lowest, double highest) {
  if (!(highest > lowest)) return 0;
  const int level = static_cast<int>(4.0 * (value - lowest) / (highest - lowest));
  return std::clamp(level, 0, 3);
}
