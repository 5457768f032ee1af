/*
 * Collects one error per finished pass and chooses which passes a short view shows.
 */
#include "core/pass_errors.h"

#include <algorithm>

// Returning on no items also keeps the mean from dividing by zero.
void PassErrors::end_pass() {
  if (items_ == 0) return;
  errors_.push_back(mean_ ? sum_ / static_cast<double>(items_) : sum_);
  sum_ = 0.0;
  items_ = 0;
}

// The running sum is dropped even when no entry is cut; drop_pass relies on this.
void PassErrors::truncate(std::size_t count) {
  if (count < errors_.size()) errors_.resize(count);
  sum_ = 0.0;
  items_ = 0;
}

std::size_t best_pass(const std::vector<double>& errors) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < errors.size(); ++i)
    if (errors[i] < errors[best]) best = i;
  return best;
}

std::vector<std::size_t> pass_rows(const std::vector<double>& errors, std::size_t rows) {
  const std::size_t n = errors.size();
  std::vector<std::size_t> shown;
  if (n == 0 || rows == 0) return shown;
  if (n <= rows) {
    for (std::size_t i = 0; i < n; ++i) shown.push_back(i);
    return shown;
  }
  if (rows == 1) return {n - 1};
  // Rounds to the nearest index: 10 passes in 4 rows give 0, 3, 6, 9. If 4 is the best, it
  // replaces 3. With more passes than rows, no index comes twice.
  for (std::size_t k = 0; k < rows; ++k) shown.push_back((k * (n - 1) + (rows - 1) / 2) / (rows - 1));
  const std::size_t best = best_pass(errors);
  if (std::find(shown.begin(), shown.end(), best) != shown.end()) return shown;
  // The best pass takes the place of the nearest row between the first and
  // the last, which stay.
  std::size_t nearest = 1;
  for (std::size_t k = 1; k + 1 < shown.size(); ++k) {
    const auto distance = [&](std::size_t i) { return i > best ? i - best : best - i; };
    if (distance(shown[k]) < distance(shown[nearest])) nearest = k;
  }
  if (shown.size() > 2) shown[nearest] = best;
  std::sort(shown.begin(), shown.end());
  return shown;
}
