// A sweep's results: one CSV line per finished run, kept in run order, and
// the run judged best.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/brevilon-train/train_files.h"

struct RunResult {
  Paradigm paradigm = Paradigm::Bep;
  int64_t run = 0;
  std::vector<std::string> settings;  // the columns after run, as the run used them
  double first_error = 0.0, last_error = 0.0;
  bool validated = false;
  double validation_error = 0.0;  // mean squared error (BEP), mean distance (Kohonen)
  bool has_accuracy = false;
  double accuracy = 0.0;
  double topographic_error = 0.0;  // Kohonen, validated
  double seconds = 0.0;
};

// results.csv's first line for a net of paradigm.
std::string results_header(Paradigm paradigm);
// The line of one run, numbers in the shortest text that reads back to them.
std::string results_line(const RunResult& r);

// A line of results.csv read back: its run and the value it is judged by.
struct ResultLine {
  int64_t run = 0;
  double judged = 0.0;
  std::string text;
};
// The data lines of a results.csv; BadInput when it is not one for paradigm.
std::vector<ResultLine> read_results(const std::string& csv, Paradigm paradigm, const std::string& where);
ResultLine result_line_of(const RunResult& r);

// Whether a is better than b: a smaller validation error where the runs
// were validated, else a smaller last pass error; a NaN is worst, and of
// equals the earlier run.
bool better(const ResultLine& a, const ResultLine& b);
// The whole file, lines in run order.
std::string results_csv(std::vector<ResultLine> lines, Paradigm paradigm);
