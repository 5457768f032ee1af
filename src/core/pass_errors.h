// The error of every pass of the runs made on a net: summed over the pass's
// items (BEP) or averaged over them (Kohonen), as brevilon-train's --log
// writes it and the simulator's error history shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class PassErrors {
 public:
  explicit PassErrors(bool mean) : mean_(mean) {}
  void add(double error) {
    sum_ += error;
    ++items_;
  }
  // Ends the current pass; a pass without items leaves no entry.
  void end_pass();
  // Forgets the items of the pass under way.
  void drop_pass() { truncate(passes()); }
  // Forgets the passes after the first count, and the pass under way.
  void truncate(std::size_t count);
  void clear() { truncate(0); }
  const std::vector<double>& errors() const { return errors_; }
  std::size_t passes() const { return errors_.size(); }
  bool mean() const { return mean_; }

 private:
  bool mean_;
  double sum_ = 0.0;
  int64_t items_ = 0;
  std::vector<double> errors_;
};

// The passes a history of count passes shows in at most rows rows, in
// order: every pass when they fit, else the first and the last with others
// evenly spaced between them, and always the best one (the first lowest).
std::vector<std::size_t> pass_rows(const std::vector<double>& errors, std::size_t rows);
// The index of the first lowest error; 0 for none.
std::size_t best_pass(const std::vector<double>& errors);
